target_sources(labdesk_lib PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/viewer/Unit1.cpp)

target_sources(labdesk_lib PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/about/Unit2.cpp)

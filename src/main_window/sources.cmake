target_sources(labdesk_lib PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/main_window/Main.cpp)

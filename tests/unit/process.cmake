# The built program as a process: no display, termination requests, a memory limit.
labdesk_test(process_test unit SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProcessTest.cpp LIBS Qt6::Core
  labdesk_jpeg_fixtures)
add_dependencies(process_test labdesk)

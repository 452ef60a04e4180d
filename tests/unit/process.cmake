# The built program as a process: no display, termination requests.
labdesk_test(process_test unit SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProcessTest.cpp LIBS Qt6::Core)
add_dependencies(process_test labdesk)

# labdesk-check: course folders made by the tests, checked in-process and by the executable.
labdesk_test(check_test unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CourseCheckTest.cpp
  LIBS labdesk_check)
target_compile_definitions(check_test PRIVATE
  LABDESK_CHECK_EXE="$<TARGET_FILE:labdesk-check>")
add_dependencies(check_test labdesk-check)

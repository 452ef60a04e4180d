# The course-wide search's index and worker, on course folders made by the test.
labdesk_test(course_search_test unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CourseSearchTest.cpp
  LIBS labdesk_course_search labdesk_course labdesk_reading labdesk_richtext labdesk_base Qt6::Gui)

# The course search window over the main window and the viewer.
labdesk_test(search_window_test widgets
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SearchWindowTest.cpp
  LIBS labdesk_course_support labdesk_search_window)

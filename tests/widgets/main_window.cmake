labdesk_test(main_window_test widgets SOURCES ${CMAKE_CURRENT_LIST_DIR}/MainWindowTest.cpp
  LIBS labdesk_shell labdesk_viewer labdesk_about)

labdesk_test(main_window_test widgets SOURCES ${CMAKE_CURRENT_LIST_DIR}/MainWindowTest.cpp
  LIBS labdesk_shell labdesk_viewer labdesk_about)
labdesk_test(menu_keys_test widgets SOURCES ${CMAKE_CURRENT_LIST_DIR}/MenuKeysTest.cpp
  LIBS labdesk_toolkit)
labdesk_test(accessibility_test widgets SOURCES ${CMAKE_CURRENT_LIST_DIR}/AccessibilityTest.cpp
  LIBS labdesk_toolkit)

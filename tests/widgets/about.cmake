# The About box, the push button and memo it relies on, and start-up with its failures.
labdesk_test(about_box_test widgets
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AboutBoxTest.cpp
  LIBS labdesk_shell labdesk_viewer labdesk_about labdesk_jpeg_fixtures)
labdesk_test(about_keys_test widgets SOURCES ${CMAKE_CURRENT_LIST_DIR}/AboutKeysTest.cpp
  LIBS labdesk_toolkit)
# Runs the whole start-up once; the run's end cannot be undone, so it is a program of its own.
labdesk_test(about_startup_test widgets SOURCES ${CMAKE_CURRENT_LIST_DIR}/AboutStartupTest.cpp
  LIBS labdesk_shell labdesk_about)

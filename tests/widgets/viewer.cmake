# The document viewer: its window, the drag, the text area, and opening documents from
# the main window.
labdesk_test(viewer_window_test widgets
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ViewerWindowTest.cpp LIBS labdesk_course_support)
labdesk_test(viewer_open_test widgets
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ViewerOpenTest.cpp
  LIBS labdesk_course_support labdesk_richtext labdesk_base)
labdesk_test(viewer_terminate_test widgets
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ViewerTerminateTest.cpp LIBS labdesk_course_support)

# First-show centring, once per screen size: the platform reads its screens when the
# application starts, so each size is a run of its own.
add_executable(viewer_centring_test ${CMAKE_CURRENT_LIST_DIR}/ViewerCentringTest.cpp)
set_target_properties(viewer_centring_test PROPERTIES AUTOMOC ON)
target_link_libraries(viewer_centring_test PRIVATE labdesk_course_support)
foreach(size 1024x768 800x600 640x480)
  string(REPLACE "x" ";" wh ${size})
  list(GET wh 0 w)
  list(GET wh 1 h)
  set(config ${CMAKE_CURRENT_BINARY_DIR}/screen_${size}.json)
  file(WRITE ${config} "{\"screens\":[{\"name\":\"s\",\"x\":0,\"y\":0,\"width\":${w},\"height\":${h},\"logicalDpi\":96}]}\n")
  add_test(NAME viewer_centring_${size} COMMAND viewer_centring_test)
  set_tests_properties(viewer_centring_${size} PROPERTIES LABELS widgets
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${config}")
endforeach()
labdesk_test(viewer_reading_test widgets
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ViewerReadingTest.cpp LIBS labdesk_course_support labdesk_richtext)
# Printing to PDF, read back with poppler-utils (skipped without them).
labdesk_test(viewer_print_test widgets
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ViewerPrintTest.cpp
  LIBS labdesk_course_support Qt6::PrintSupport)

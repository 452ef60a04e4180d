# The document viewer: its window, the drag, the text area, and opening documents from
# the main window.
set(viewer_support ${CMAKE_CURRENT_LIST_DIR}/ViewerSupport.cpp)
set(viewer_libs labdesk_shell labdesk_viewer labdesk_course labdesk_toolkit)
labdesk_test(viewer_window_test widgets
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ViewerWindowTest.cpp ${viewer_support}
  LIBS ${viewer_libs})
labdesk_test(viewer_open_test widgets
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ViewerOpenTest.cpp ${viewer_support}
  LIBS ${viewer_libs} labdesk_richtext labdesk_base)
labdesk_test(viewer_terminate_test widgets
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ViewerTerminateTest.cpp ${viewer_support}
  LIBS ${viewer_libs})

# First-show centring, once per screen size: the platform reads its screens when the
# application starts, so each size is a run of its own.
add_executable(viewer_centring_test ${CMAKE_CURRENT_LIST_DIR}/ViewerCentringTest.cpp
  ${viewer_support} ${CMAKE_CURRENT_LIST_DIR}/WidgetTestMain.cpp)
set_target_properties(viewer_centring_test PROPERTIES AUTOMOC ON)
target_include_directories(viewer_centring_test PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(viewer_centring_test PRIVATE GTest::gtest Qt6::Test ${viewer_libs})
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
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ViewerReadingTest.cpp ${viewer_support}
  LIBS ${viewer_libs})

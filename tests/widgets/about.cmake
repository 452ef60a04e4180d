# The About box, the push button and memo it relies on, and start-up with its failures.
labdesk_test(about_box_test widgets
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AboutBoxTest.cpp
  LIBS labdesk_shell labdesk_viewer labdesk_about labdesk_jpeg_fixtures)
labdesk_test(about_keys_test widgets SOURCES ${CMAKE_CURRENT_LIST_DIR}/AboutKeysTest.cpp
  LIBS labdesk_toolkit)
# Runs the whole start-up once; the run's end cannot be undone, so it is a program of its own.
labdesk_test(about_startup_test widgets SOURCES ${CMAKE_CURRENT_LIST_DIR}/AboutStartupTest.cpp
  LIBS labdesk_shell labdesk_about)
# The windows on high-density screens: the same cases at two scale factors.
add_executable(high_density_test ${CMAKE_CURRENT_LIST_DIR}/HighDensityTest.cpp
                                  ${CMAKE_SOURCE_DIR}/tests/widgets/WidgetTestMain.cpp)
target_include_directories(high_density_test PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(high_density_test PRIVATE GTest::gtest Qt6::Test Qt6::Widgets labdesk_shell
                      labdesk_viewer labdesk_about labdesk_jpeg_fixtures)
foreach(scale 1.5 2)
  gtest_discover_tests(high_density_test DISCOVERY_MODE PRE_TEST TEST_PREFIX "scale${scale}."
                       PROPERTIES LABELS widgets
                       ENVIRONMENT "QT_SCALE_FACTOR=${scale}") # offscreen: WidgetTestMain
endforeach()

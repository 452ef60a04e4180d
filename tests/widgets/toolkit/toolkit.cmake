# The toolkit's own controls, each on its own, without any of the program's windows.
labdesk_test(toolkit_test widgets
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ConnectHandlerTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/DesignTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/FontTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/KeyRoutingTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/TFormTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/TJPEGImageTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/TLabelTest.cpp
  LIBS labdesk_toolkit labdesk_jpeg_fixtures)
# The designs are written with designated initialisers, as in forms/.
target_compile_features(toolkit_test PRIVATE cxx_std_20)
labdesk_test(menu_keys_test widgets SOURCES ${CMAKE_CURRENT_LIST_DIR}/MenuKeysTest.cpp
  LIBS labdesk_toolkit)
labdesk_test(accessibility_test widgets SOURCES ${CMAKE_CURRENT_LIST_DIR}/AccessibilityTest.cpp
  LIBS labdesk_toolkit)

labdesk_test(jpeg_image widgets
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TJPEGImageTest.cpp
  LIBS labdesk_toolkit labdesk_jpeg_fixtures)

# Fixture makers over libjpeg's compressor, shared by the decoder's tests and benchmark.
add_library(labdesk_jpeg_fixtures STATIC ${CMAKE_CURRENT_LIST_DIR}/JpegFixtures.cpp)
target_include_directories(labdesk_jpeg_fixtures PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(labdesk_jpeg_fixtures PUBLIC Qt6::Gui PRIVATE JPEG::JPEG)

labdesk_test(jpeg_decoder unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/JpegDecoderTest.cpp
  LIBS labdesk_jpeg labdesk_jpeg_fixtures)

labdesk_test(picture_prefetch unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PicturePrefetchTest.cpp
  LIBS labdesk_about labdesk_jpeg_fixtures)

# The picture control lives in the widgets library; the decoder stays in labdesk_jpeg.
target_sources(labdesk_lib PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/jpeg/TJPEGImage.cpp)

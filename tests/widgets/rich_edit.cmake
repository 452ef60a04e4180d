# The text area's drawing of a document's pictures.
labdesk_test(rich_edit_pictures_test widgets
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RichEditPicturesTest.cpp
  LIBS labdesk_toolkit)

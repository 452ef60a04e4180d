# The metafile and bitmap player, rendering our own small fixtures.
labdesk_test(metafile_renderer_test unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MetafileRendererTest.cpp
  LIBS labdesk_metafile)


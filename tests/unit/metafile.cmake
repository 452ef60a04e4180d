# The metafile and bitmap player, rendering our own small fixtures.
labdesk_test(metafile_renderer_test unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MetafileRendererTest.cpp
  LIBS labdesk_metafile)

# The player's fuzzer, built beside the reader's with clang and run for a bounded time.
add_test(NAME metafile_fuzz
         COMMAND ${CMAKE_SOURCE_DIR}/fuzz/run.sh ${CMAKE_BINARY_DIR}/fuzz 60 metafile)
set_tests_properties(metafile_fuzz PROPERTIES LABELS fuzz TIMEOUT 900 SKIP_RETURN_CODE 77)

# The RTF reader and document loading, without a display.
labdesk_test(richtext_reader_test unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RichTextReaderTest.cpp
  LIBS labdesk_richtext)
labdesk_test(richtext_table_placement_test unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RichTextTablePlacementTest.cpp
  LIBS labdesk_richtext)
labdesk_test(richtext_document_test unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RichTextDocumentTest.cpp
  LIBS labdesk_richtext)

# The reader's fuzzer, built with clang in its own tree and run for a bounded time.
add_test(NAME richtext_fuzz
         COMMAND ${CMAKE_SOURCE_DIR}/fuzz/run.sh ${CMAKE_BINARY_DIR}/fuzz 60)
set_tests_properties(richtext_fuzz PROPERTIES LABELS fuzz TIMEOUT 900 SKIP_RETURN_CODE 77)

# The RTF reader and document loading, without a display.
labdesk_test(richtext_reader_test unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RichTextReaderTest.cpp
  LIBS labdesk_richtext)
labdesk_test(richtext_table_placement_test unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RichTextTablePlacementTest.cpp
  LIBS labdesk_richtext)
labdesk_test(richtext_document_test unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RichTextDocumentTest.cpp
  LIBS labdesk_richtext labdesk_reading)

labdesk_test(richtext_format_mapping_test unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RichTextFormatMappingTest.cpp
  LIBS labdesk_richtext)

# The matching rule of the viewer's find and the course search.
labdesk_test(text_match_test unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextMatchTest.cpp
  LIBS labdesk_reading)

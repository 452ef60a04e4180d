labdesk_test(shell_test unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CatalogueTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ShellTest.cpp
  LIBS labdesk_shell labdesk_course labdesk_toolkit)

labdesk_test(main_window_test widgets SOURCES ${CMAKE_CURRENT_LIST_DIR}/MainWindowTest.cpp)
labdesk_test(menu_keys_test widgets SOURCES ${CMAKE_CURRENT_LIST_DIR}/MenuKeysTest.cpp)

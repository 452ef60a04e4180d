# The built executables in a course folder that holds a qt.conf and plug-in folders of its
# own: Qt must read none of them (the system-call trace of each run shows it).
labdesk_test(qt_plugin_search_test unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/QtPluginSearchTest.cpp LIBS Qt6::Core)
target_compile_definitions(qt_plugin_search_test PRIVATE
  LABDESK_CHECK_EXE="$<TARGET_FILE:labdesk-check>")
add_dependencies(qt_plugin_search_test labdesk labdesk-check)

target_sources(labdesk_lib PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/ReportFailure.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/Startup.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/ProgramWindows.cpp)

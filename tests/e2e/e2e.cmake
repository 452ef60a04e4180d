# End-to-end cases: the built executable in a private Xvfb with openbox, driven by
# xdotool. Screenshots and logs of each case: <build>/tests/e2e-artefacts/<Suite>.<Case>/.

# Cases of features still being built elsewhere stay skipped until these are ON
# (here once the feature is on main, or with -D for a trial on a branch).
if(NOT DEFINED LABDESK_E2E_VIEWER)
  set(LABDESK_E2E_VIEWER ON)
endif()
if(NOT DEFINED LABDESK_E2E_ABOUT)
  set(LABDESK_E2E_ABOUT ON)
endif()

set(LABDESK_E2E_ARTEFACTS ${CMAKE_BINARY_DIR}/tests/e2e-artefacts)

add_library(labdesk_e2e_harness STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Harness.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProgramCase.cpp)
target_include_directories(labdesk_e2e_harness PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(labdesk_e2e_harness PUBLIC Qt6::Gui GTest::gtest)
target_compile_definitions(labdesk_e2e_harness PUBLIC
  LABDESK_COURSE_DIR="${LABDESK_COURSE_DIR}"
  LABDESK_E2E_ARTEFACTS="${LABDESK_E2E_ARTEFACTS}"
  LABDESK_E2E_VIEWER=$<BOOL:${LABDESK_E2E_VIEWER}>
  LABDESK_E2E_ABOUT=$<BOOL:${LABDESK_E2E_ABOUT}>)

labdesk_test(e2e_test e2e
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MainWindowE2E.cpp
          ${CMAKE_CURRENT_LIST_DIR}/StartupE2E.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ViewerE2E.cpp
          ${CMAKE_CURRENT_LIST_DIR}/AboutE2E.cpp
          ${CMAKE_CURRENT_LIST_DIR}/DesktopE2E.cpp
          ${CMAKE_CURRENT_LIST_DIR}/WindowManagerE2E.cpp
  LIBS labdesk_e2e_harness)
add_dependencies(e2e_test labdesk)
target_compile_definitions(e2e_test PRIVATE
  LABDESK_DESKTOP_ENTRY="${LABDESK_DESKTOP_DIR}/${LABDESK_APP_ID}.desktop"
  LABDESK_ATSPI_TREE="${CMAKE_CURRENT_LIST_DIR}/atspi_tree.py")

# The README's pictures, taken by the same harness from the sample course
# (scripts/screenshots.sh); not a test.
add_executable(labdesk_screenshots ${CMAKE_CURRENT_LIST_DIR}/Screenshots.cpp)
target_link_libraries(labdesk_screenshots PRIVATE labdesk_e2e_harness)
add_dependencies(labdesk_screenshots labdesk)

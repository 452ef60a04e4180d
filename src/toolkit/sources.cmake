target_sources(labdesk_lib PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/toolkit/Application.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/toolkit/Font.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/toolkit/TForm.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/toolkit/TListBox.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/toolkit/TGroupBox.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/toolkit/TBitBtn.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/toolkit/TButton.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/toolkit/TMemo.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/toolkit/TMainMenu.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/toolkit/FrameExtents.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/toolkit/TLabel.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/toolkit/TRichEdit.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/toolkit/DocumentScale.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/toolkit/DocumentSearch.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/toolkit/FindField.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/toolkit/MouseTypes.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/toolkit/TPanel.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/toolkit/TSpeedButton.cpp)
find_package(PkgConfig REQUIRED)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
target_link_libraries(labdesk_lib PRIVATE PkgConfig::XCB)

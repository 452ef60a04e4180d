# Installing and packaging.
#
# `cmake --install build --prefix DIR` lays out a portable course folder in DIR: the
# stripped executables beside the course's files, nothing anywhere else (component
# "course"). The desktop integration -- menu entries, icons, metainfo, manual pages --
# is component "system", installed under LABDESK_SYSTEM_DATADIR only when asked for
# (`cmake --install build --component system`) and always in the .deb.
#
# `cpack` (in build/) makes labdesk-<version>-Linux.tar.gz of the course folder and
# labdesk_<version>_<arch>.deb with the folder in /opt/labdesk and the desktop
# integration in /usr/share.

include(GNUInstallDirs)
set(LABDESK_SYSTEM_DATADIR /usr/share CACHE PATH "Where the desktop integration goes")

# An executable of the course folder, installed stripped.
function(labdesk_install_program target)
  install(TARGETS ${target} RUNTIME DESTINATION . COMPONENT course)
  install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-all
                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/$<TARGET_FILE_NAME:${target}>\"
                  COMMAND_ERROR_IS_FATAL ANY)"
          COMPONENT course)
endfunction()

# A manual page of one of the executables (section 1), into the system's manual.
function(labdesk_install_man_page file)
  install(FILES ${file} DESTINATION ${LABDESK_SYSTEM_DATADIR}/man/man1
          COMPONENT system EXCLUDE_FROM_ALL)
endfunction()

# --- the course folder ---
labdesk_install_program(labdesk)
labdesk_install_program(labdesk-check)
labdesk_install_man_page(${CMAKE_SOURCE_DIR}/src/check/labdesk-check.1)
# Further executables of the folder (a course checker, say) go here, each with
# labdesk_install_program(<target>) and, if it has one, labdesk_install_man_page(<file>).

install(DIRECTORY ${CMAKE_SOURCE_DIR}/course/ DESTINATION . COMPONENT course)

# --- the desktop integration ---
install(FILES ${LABDESK_DESKTOP_ENTRIES} DESTINATION ${LABDESK_SYSTEM_DATADIR}/applications
        COMPONENT system EXCLUDE_FROM_ALL)
install(FILES ${LABDESK_METAINFO} DESTINATION ${LABDESK_SYSTEM_DATADIR}/metainfo
        COMPONENT system EXCLUDE_FROM_ALL)
foreach(size 32 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/desktop/icons/labdesk-${size}.png
          DESTINATION ${LABDESK_SYSTEM_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${LABDESK_APP_ID}.png COMPONENT system EXCLUDE_FROM_ALL)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/desktop/icons/labdesk.svg
        DESTINATION ${LABDESK_SYSTEM_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${LABDESK_APP_ID}.svg COMPONENT system EXCLUDE_FROM_ALL)

# --- packages ---
set(CPACK_PACKAGE_NAME labdesk)
set(CPACK_PACKAGE_VENDOR "labdesk")
set(CPACK_PACKAGE_CONTACT "labdesk developers <labdesk@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Browse the laboratory works of a university course")
set(CPACK_PACKAGE_DESCRIPTION
    "labdesk lists the laboratory works of a course and opens their theory, assignments\n"
    "and review questions in a read-only viewer. The program and the course materials\n"
    "live together in one folder, /opt/labdesk.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_STRIP_FILES OFF) # the install rules strip

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
# The shared libraries the executable links (libqt6core6, libqt6gui6, libqt6widgets6,
# libjpeg62-turbo, the C++ runtime) come from dpkg-shlibdeps; what Qt loads at run time
# -- the X11 platform plugin and the layouts' substitute fonts -- is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation, fonts-urw-base35")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")

# Which components each generator packs, and where: the archive holds the course folder
# alone; the .deb holds it in LABDESK_PACKAGE_PREFIX plus the desktop integration.
set(LABDESK_CPACK_BINARY_DIR ${CMAKE_BINARY_DIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/CPackProjectConfig.cmake.in
               ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake)
include(CPack)

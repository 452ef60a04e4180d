# Installing and packaging.
#
# `cmake --install build --prefix DIR` lays out a portable course folder in DIR: the
# stripped executables beside the course's files, nothing anywhere else (component
# "course"). The desktop integration -- the commands on the PATH, menu entries, icons,
# metainfo, manual pages -- is component "system": installed only when asked for
# (`cmake --install build --prefix DIR --component system`), under LABDESK_SYSTEM_DATADIR
# and LABDESK_SYSTEM_BINDIR, pointing at the course folder DIR. Component "deb" holds what
# only the Debian package carries: its copyright, changelog and lintian overrides.
#
# `cpack` (in build/) makes labdesk-<version>-Linux.tar.gz of the course folder and
# labdesk_<version>-<release>_<arch>.deb with the folder in /opt/labdesk and the rest under
# /usr.

include(GNUInstallDirs)
set(LABDESK_SYSTEM_DATADIR /usr/share CACHE PATH "Where the desktop integration goes")
set(LABDESK_SYSTEM_BINDIR /usr/bin CACHE PATH "Where the commands' links go")
set(LABDESK_DEB_RELEASE 1 CACHE STRING "The Debian revision of the package")

# An executable of the course folder, installed stripped, without the compiler's notes
# (as Debian strips).
function(labdesk_install_program target)
  install(TARGETS ${target} RUNTIME DESTINATION . COMPONENT course)
  install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-all
                  --remove-section=.comment --remove-section=.note
                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/$<TARGET_FILE_NAME:${target}>\"
                  COMMAND_ERROR_IS_FATAL ANY)"
          COMPONENT course)
endfunction()

# A file gzipped as Debian wants it (best compression, no name or time stamp inside).
function(labdesk_gzip input output)
  add_custom_command(OUTPUT ${output} COMMAND gzip -9nc ${input} > ${output}
                     DEPENDS ${input} VERBATIM)
  get_filename_component(name ${output} NAME)
  add_custom_target(gzip_${name} ALL DEPENDS ${output})
endfunction()

# A manual page of one of the executables (section 1), gzipped, into the system's manual.
function(labdesk_install_man_page file)
  get_filename_component(name ${file} NAME)
  set(gz ${CMAKE_BINARY_DIR}/man/${name}.gz)
  labdesk_gzip(${file} ${gz})
  install(FILES ${gz} DESTINATION ${LABDESK_SYSTEM_DATADIR}/man/man1
          COMPONENT system EXCLUDE_FROM_ALL)
endfunction()

# --- the course folder ---
labdesk_install_program(labdesk)
labdesk_install_program(labdesk-check)
# Further executables of the folder go here, each with labdesk_install_program(<target>)
# and, if it has one, labdesk_install_man_page(<file>); LABDESK_PATH_PROGRAMS
# (desktop/CMakeLists.txt) names those that go on the PATH.

install(DIRECTORY ${CMAKE_SOURCE_DIR}/course/ DESTINATION . COMPONENT course)

# --- the desktop integration ---
labdesk_install_man_page(${CMAKE_SOURCE_DIR}/docs/labdesk.1)
labdesk_install_man_page(${CMAKE_SOURCE_DIR}/src/check/labdesk-check.1)

# The commands: links to the course folder's executables. The program finds its folder
# through /proc/self/exe, which names the link's target, so started by the link it reads
# the course beside the executable as ever.
foreach(program ${LABDESK_PATH_PROGRAMS})
  install(CODE "file(MAKE_DIRECTORY \"\$ENV{DESTDIR}${LABDESK_SYSTEM_BINDIR}\")
                file(CREATE_LINK \"\${CMAKE_INSTALL_PREFIX}/${program}\"
                     \"\$ENV{DESTDIR}${LABDESK_SYSTEM_BINDIR}/${program}\" SYMBOLIC)
                message(STATUS \"Installing: \$ENV{DESTDIR}${LABDESK_SYSTEM_BINDIR}/${program}\")"
          COMPONENT system EXCLUDE_FROM_ALL)
endforeach()

# The menu entries, filled with the prefix they are installed for.
foreach(entry ${LABDESK_DESKTOP_ENTRY_NAMES})
  install(CODE "set(LABDESK_INSTALL_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
                configure_file(\"${LABDESK_DESKTOP_DIR}/templates/${entry}\"
                               \"\$ENV{DESTDIR}${LABDESK_SYSTEM_DATADIR}/applications/${entry}\" @ONLY)
                message(STATUS \"Installing: \$ENV{DESTDIR}${LABDESK_SYSTEM_DATADIR}/applications/${entry}\")"
          COMPONENT system EXCLUDE_FROM_ALL)
endforeach()
install(FILES ${LABDESK_METAINFO} DESTINATION ${LABDESK_SYSTEM_DATADIR}/metainfo
        COMPONENT system EXCLUDE_FROM_ALL)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/desktop/icons/labdesk-${size}.png
          DESTINATION ${LABDESK_SYSTEM_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${LABDESK_APP_ID}.png COMPONENT system EXCLUDE_FROM_ALL)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/desktop/icons/labdesk.svg
        DESTINATION ${LABDESK_SYSTEM_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${LABDESK_APP_ID}.svg COMPONENT system EXCLUDE_FROM_ALL)

# --- what only the Debian package carries ---
set(LABDESK_DEB_VERSION ${PROJECT_VERSION}-${LABDESK_DEB_RELEASE})
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/copyright.in ${CMAKE_BINARY_DIR}/debian/copyright
               @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog
               @ONLY)
labdesk_gzip(${CMAKE_BINARY_DIR}/debian/changelog ${CMAKE_BINARY_DIR}/debian/changelog.Debian.gz)
install(FILES ${CMAKE_BINARY_DIR}/debian/copyright ${CMAKE_BINARY_DIR}/debian/changelog.Debian.gz
        DESTINATION ${LABDESK_SYSTEM_DATADIR}/doc/labdesk COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/lintian-overrides
        DESTINATION ${LABDESK_SYSTEM_DATADIR}/lintian/overrides RENAME labdesk
        COMPONENT deb EXCLUDE_FROM_ALL)

# --- packages ---
set(CPACK_PACKAGE_NAME labdesk)
set(CPACK_PACKAGE_VENDOR "${LABDESK_DEVELOPER}")
set(CPACK_PACKAGE_CONTACT "${LABDESK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "browse the laboratory works of a university course")
# Lines of at most 72 characters, as Debian's tools show them.
set(CPACK_PACKAGE_DESCRIPTION
    "labdesk lists the laboratory works of a course and opens their theory,\n"
    "assignments and review questions in a read-only viewer. Its checker,\n"
    "labdesk-check, reports what a student will meet in a course folder.\n"
    "The program and the course materials live together in one folder,\n"
    "/opt/labdesk.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_STRIP_FILES OFF) # the install rules strip

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${LABDESK_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LABDESK_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${LABDESK_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
# The shared libraries the executable links (libqt6core6, libqt6gui6, libqt6widgets6,
# libjpeg62-turbo, the C++ runtime) come from dpkg-shlibdeps; what Qt loads at run time
# -- the X11 platform plugin and the layouts' substitute fonts -- is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, fonts-liberation, fonts-urw-base35, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")

# Which components each generator packs, and where: the archive holds the course folder
# alone; the .deb holds it in LABDESK_PACKAGE_PREFIX plus the desktop integration.
set(LABDESK_CPACK_BINARY_DIR ${CMAKE_BINARY_DIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/CPackProjectConfig.cmake.in
               ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake)
include(CPack)

# The installed form and the packages, checked without a display: the menu entries and
# metainfo validated, the course folder and the desktop integration installed into a
# scratch DESTDIR, the .tar.gz and .deb built by cpack into a scratch folder, taken apart
# and checked by lintian where it is installed.
set(check ${CMAKE_CURRENT_LIST_DIR}/check-package.sh)
foreach(part desktop-files install system packages)
  add_test(NAME package.${part}
           COMMAND bash ${check} ${part} ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
  # Installing from the build tree writes its install manifest there: one at a time.
  set_tests_properties(package.${part} PROPERTIES LABELS unit RESOURCE_LOCK labdesk_install
                       ENVIRONMENT "LABDESK_VERSION=${PROJECT_VERSION};LABDESK_RELEASE_DATE=${LABDESK_RELEASE_DATE}")
endforeach()

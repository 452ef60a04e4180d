# The release, in one place: the version is the project's (project() in CMakeLists.txt),
# its date is set here. The AppStream metainfo's release entry and the package's
# changelog take both from here; the package's maintainer and the project's homepage are
# set here too, and may be given when configuring:
#   cmake -S . -B build -DLABDESK_MAINTAINER="Name <address>" -DLABDESK_HOMEPAGE=https://...
set(LABDESK_RELEASE_DATE 2026-12-18)

# The maintainer defaults to the one Debian's tools take from the environment (DEBFULLNAME
# and DEBEMAIL, as dch does), else the project's own address.
if(DEFINED ENV{DEBFULLNAME} AND DEFINED ENV{DEBEMAIL})
  set(labdesk_maintainer_default "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
  set(labdesk_maintainer_default "labdesk developers <maintainers@labdesk.example.org>")
endif()
set(LABDESK_MAINTAINER "${labdesk_maintainer_default}" CACHE STRING
    "The package's maintainer, \"Name <address>\"")
set(LABDESK_DEVELOPER "labdesk developers" CACHE STRING "Who makes labdesk, as AppStream names it")
set(LABDESK_HOMEPAGE "https://labdesk.example.org/" CACHE STRING
    "The project's homepage; the metainfo's screenshots are under its docs/screenshots/")
if(NOT LABDESK_HOMEPAGE MATCHES "/$")
  string(APPEND LABDESK_HOMEPAGE "/")
endif()

# The release date as the changelog writes it (RFC 2822), in English whatever the locale.
execute_process(COMMAND env LC_ALL=C date -u -R -d "${LABDESK_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE LABDESK_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)

# Debian's hardening flags, the ones dpkg-buildflags gives with DEB_BUILD_MAINT_OPTIONS=
# hardening=+all on Debian 12 (position-independent executables are the compiler's default
# there): stack protector, checked string and memory functions, format checks, and a
# read-only relocation table bound at start-up.
option(LABDESK_HARDENING "Build with Debian's hardening flags" ON)
if(NOT LABDESK_HARDENING)
  return()
endif()
add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
add_link_options(-Wl,-z,relro -Wl,-z,now)
# The checked functions need the optimiser, and they hide calls from the sanitizers, which
# check the same and more.
if(NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
endif()

# The hardening flags Debian builds its packages with (what dpkg-buildflags
# gives with DEB_BUILD_MAINT_OPTIONS=hardening=+all): position-independent
# executables, a relocation table made read-only and bound at start (full
# RELRO with BIND_NOW), the checked libc calls of _FORTIFY_SOURCE, the stack
# protector, and format strings that cannot come from data. Every build but
# the sanitizer and fuzzing ones takes them, so the tests run the code that
# ships.
#
# Debian's compiler makes position-independent executables by default, so
# dpkg-buildflags adds no flag for them and neither is one added here (CMake's
# POSITION_INDEPENDENT_CODE would build the static libraries with -fPIC,
# slower than -fPIE). packaging/hardening_check.sh checks the result.
include(CheckCXXCompilerFlag)

add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
foreach(flag -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "quotio_has${flag}" has_flag)
  check_cxx_compiler_flag(${flag} ${has_flag})
  if(${has_flag})
    add_compile_options(${flag})
  endif()
endforeach()
# The fortified calls need the optimizer; a Debug build would only warn.
add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
add_link_options(LINKER:-z,relro LINKER:-z,now)

# The protections Debian's own packages are built with (dpkg-buildflags' hardening=+all) and the
# flags that keep a build reproducible; the top CMakeLists.txt includes this before any target.

# DC_HARDENED: whether the programs get all of it (the package test asks hardening-check then).
set(DC_HARDENED OFF)

# No build folder in the binaries: a clone in another folder builds the same bytes.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)
# Folders that an install makes are rwxr-xr-x whatever the umask of the one who packs.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
  # The PE header's link time stamp would make every build differ. (DYNAMIC_BASE, NX_COMPAT and
  # HIGH_ENTROPY_VA are binutils' defaults for x86-64 Windows; packaging/windows/ checks them.)
  add_link_options(LINKER:--no-insert-timestamp)
  return()
endif()

# Sanitizer and fuzz builds keep their own instrumentation: _FORTIFY_SOURCE's checked calls hide
# accesses from AddressSanitizer, and neither build is shipped.
if(DC_SANITIZE OR DC_FUZZ)
  return()
endif()

include(CheckCXXCompilerFlag)
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-fstack-protector-strong -fstack-clash-protection)
check_cxx_compiler_flag(-fcf-protection _dc_have_cf_protection)
if(_dc_have_cf_protection)
  add_compile_options(-fcf-protection)
endif()
# _FORTIFY_SOURCE works through the optimiser (and warns without it); a level that a compiler
# defines itself is replaced, not redefined.
add_compile_options($<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE>
                    $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=3>)
# Full RELRO: relocations resolved at start (BIND_NOW), then their table read-only.
add_link_options(LINKER:-z,relro LINKER:-z,now)
if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(DC_HARDENED ON)
endif()

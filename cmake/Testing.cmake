# GoogleTest: the system's package where the toolchain has one; otherwise (mingw-w64) built from
# its source tree, found where Debian's googletest package puts it or given as
# DC_GOOGLETEST_SOURCE_DIR.
find_package(GTest QUIET)
if(NOT GTest_FOUND)
  find_path(DC_GOOGLETEST_SOURCE_DIR NAMES googletest/CMakeLists.txt
            PATHS /usr/src/googletest /usr/src/gtest
            NO_CMAKE_FIND_ROOT_PATH
            DOC "GoogleTest's source tree, built for a toolchain that has no GoogleTest of its own")
  if(NOT DC_GOOGLETEST_SOURCE_DIR)
    message(FATAL_ERROR "no GoogleTest for this toolchain and no source tree of it: run "
                        "scripts/install-deps (googletest) or set DC_GOOGLETEST_SOURCE_DIR")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${DC_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Not our code: its warnings are not ours to stop the build for.
  set_target_properties(gtest gtest_main gmock gmock_main PROPERTIES
                        COMPILE_WARNING_AS_ERROR OFF)
endif()
include(GoogleTest)

# dc_add_gtest(<target> [gtest_discover_tests options...]): registers a GoogleTest program with
# ctest, a ctest test per GoogleTest test; under an emulator (Wine) one ctest test for the program,
# since starting the emulator costs more than the tests inside it.
function(dc_add_gtest target)
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    add_test(NAME ${target} COMMAND ${target})
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 ${ARGN})
  endif()
endfunction()

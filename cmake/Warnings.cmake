# dc_warnings: the warnings our own targets are compiled with (the top CMakeLists.txt links it into
# every target it defines after GoogleTest). They are errors with CMAKE_COMPILE_WARNING_AS_ERROR,
# which CI turns on (the CI environment variable set, as .ci/run does), or -D on the command line.
add_library(dc_warnings INTERFACE)
target_compile_options(dc_warnings INTERFACE -Wall -Wextra -Wpedantic)

if(DEFINED ENV{CI} AND NOT "$ENV{CI}" MATCHES "^(|0|false)$")
  set(CMAKE_COMPILE_WARNING_AS_ERROR ON CACHE BOOL "Treat compiler warnings as errors")
endif()

# Fails when a name in the public headers of forms/, skin/ or app/ is one of the macros that
# <windows.h> defines: the backend includes both, and such a name would be rewritten (or break
# the build) depending on which header comes first.
# cmake -DCXX=<compiler> -DROOT=<source tree> -DWORK=<scratch folder> -P macro_names.cmake
file(WRITE ${WORK}/macro_names_probe.cpp
     "#define WIN32_LEAN_AND_MEAN\n#define NOMINMAX\n#include <windows.h>\n#include <usp10.h>\n")
execute_process(COMMAND ${CXX} -DUNICODE -D_UNICODE -dM -E ${WORK}/macro_names_probe.cpp
                OUTPUT_VARIABLE defines RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the compiler could not list the macros of windows.h")
endif()
string(REGEX MATCHALL "#define [A-Za-z_][A-Za-z0-9_]*" macros "${defines}")
list(TRANSFORM macros REPLACE "^#define " "")

file(GLOB headers ${ROOT}/forms/*.h ${ROOT}/skin/*.h ${ROOT}/app/*.h)
set(clashes "")
foreach(header IN LISTS headers)
  file(READ ${header} text)
  string(REGEX REPLACE "//[^\n]*" "" text "${text}")
  string(REGEX REPLACE "\"([^\"\\\\]|\\\\.)*\"" "" text "${text}")
  string(REGEX REPLACE "#[ \t]*(include|pragma)[^\n]*" "" text "${text}")
  string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" names "${text}")
  list(REMOVE_DUPLICATES names)
  foreach(name IN LISTS names)
    list(FIND macros ${name} at)
    if(at GREATER -1)
      file(RELATIVE_PATH where ${ROOT} ${header})
      list(APPEND clashes "${where}: ${name}")
    endif()
  endforeach()
endforeach()
list(LENGTH macros count)
if(clashes)
  list(JOIN clashes "\n  " shown)
  message(FATAL_ERROR "names that windows.h defines as macros:\n  ${shown}")
endif()
message(STATUS "no name of the headers is one of windows.h's ${count} macros")

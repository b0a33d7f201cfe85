# The form description reader and writer; included by forms/CMakeLists.txt.
add_library(forms_formtext STATIC ${CMAKE_CURRENT_LIST_DIR}/formtext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/formtext_syntax.cpp ${CMAKE_CURRENT_LIST_DIR}/formtext_parser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/formtext_writer.cpp)
target_include_directories(forms_formtext PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_compile_features(forms_formtext PUBLIC cxx_std_20)

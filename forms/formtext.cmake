# The form description reader and writer; included by forms/CMakeLists.txt.
add_library(forms_formtext STATIC ${CMAKE_CURRENT_LIST_DIR}/formtext.cpp)
target_include_directories(forms_formtext PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_compile_features(forms_formtext PUBLIC cxx_std_20)

# Platform-neutral: the Linux build runs them; the Windows build has no GoogleMock.
if(DC_BUILD_TESTS AND NOT WIN32)
  add_executable(formtext_tests ${CMAKE_CURRENT_LIST_DIR}/tests/formtext_test.cpp)
  target_link_libraries(formtext_tests PRIVATE forms_formtext GTest::gtest_main)
  gtest_discover_tests(formtext_tests DISCOVERY_TIMEOUT 60)
endif()

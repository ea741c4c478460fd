# pc_add_gtest(NAME SOURCES... LIBS libs...): one GoogleTest executable, its tests in CTest.
# End-to-end tests find the build's programs through PC_BIN_DIR and the sources through
# PC_SOURCE_DIR. THREADS marks a test that runs threads in one process: its tests carry the
# label `threads`, and the target threaded_tests builds it (the ThreadSanitizer build runs
# only these).
function(pc_add_gtest name)
  cmake_parse_arguments(T "THREADS" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} pc_model GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    PC_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}"
    PC_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PC_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(T_THREADS)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS threads)
    set_property(GLOBAL APPEND PROPERTY PC_THREADED_TESTS ${name})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
  endif()
endfunction()

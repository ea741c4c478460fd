# pc_add_gtest(NAME SOURCES... LIBS libs...): one GoogleTest executable, its tests in CTest.
# End-to-end tests find the build's programs through PC_BIN_DIR and the sources through
# PC_SOURCE_DIR. THREADS marks a test that runs threads in one process: its tests carry the
# label `threads`, and the target threaded_tests builds it (the ThreadSanitizer build runs
# only these). ONE_AT_A_TIME: the executable's tests run one after the other (a CTest resource
# lock), beside the rest of the suite, for tests that time what a machine shows under load.
function(pc_add_gtest name)
  cmake_parse_arguments(T "THREADS;ONE_AT_A_TIME" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} pc_model GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    PC_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}"
    PC_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PC_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(properties TIMEOUT 300)
  if(T_ONE_AT_A_TIME)
    list(APPEND properties RESOURCE_LOCK ${name})
  endif()
  if(T_THREADS)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties} LABELS threads)
    set_property(GLOBAL APPEND PROPERTY PC_THREADED_TESTS ${name})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
  endif()
endfunction()

# pc_add_program(NAME SOURCES... [LIBS libs...]): a program of the PC in one line: its sources
# and libraries, the program library pc, and the front end that shows it (the choice among the
# window, the terminal and none that this build has: PC_PROGRAM_FRONT_END).
#
# The edge between the two: pc calls pc::open_front_end and close_front_end
# (pc/model/front_end.h), which a front-end library defines. pc states it in its link
# interface: every target that links pc links the library its PC_FRONT_END property names, and
# host_none (no display, keys from the tests only) when it names none, as in tests and
# benchmarks.
set(PC_PROGRAM_FRONT_END host_front_end_choice CACHE STRING
    "The front-end library of the programs (pc_add_program)")

function(pc_add_program name)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${P_SOURCES} ${P_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${P_LIBS} pc)
  set_target_properties(${name} PROPERTIES PC_FRONT_END ${PC_PROGRAM_FRONT_END})
endfunction()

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

#
# It records the program in the list of programs (the global property PC_PROGRAMS, in the order
# they were added), which everything else that names the programs reads: installing and the
# package, the man pages and desktop entries, the page's modules and its program list, the
# tests that run them: the top CMakeLists.txt reads it once the tree's folders are in
# (pc_programs below) into PC_PROGRAMS, before the tests add programs of their own.
function(pc_add_program name)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${P_SOURCES} ${P_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${P_LIBS} pc)
  set_target_properties(${name} PROPERTIES PC_FRONT_END ${PC_PROGRAM_FRONT_END})
  set_property(GLOBAL APPEND PROPERTY PC_PROGRAMS ${name})
endfunction()

# pc_programs(VAR): the programs added so far with pc_add_program.
function(pc_programs var)
  get_property(programs GLOBAL PROPERTY PC_PROGRAMS)
  set(${var} ${programs} PARENT_SCOPE)
endfunction()

# The folders of the tree that both builds take, the native one and the page's: the platform,
# the host and the four programs with their data.
set(PC_TREE_FOLDERS pc host explorer meshview viewer menu data)

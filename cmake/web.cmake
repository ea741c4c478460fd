# The four programs as modules of one browser page, in build-web/site/ with the page, the
# topic files and the sample meshes: `./run web` makes it (emcmake), any static web server
# serves it. Single-threaded: the page needs no special headers.
# A native build of the same tree: its make_font makes the glyph tables, its pcrun and
# programs give the pictures the page's tests compare with.
set(PC_NATIVE_BUILD "" CACHE PATH "A native build folder of this tree")
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/site)
set(CMAKE_EXECUTABLE_SUFFIX ".js")

# kalderon with threads, for a page that is cross-origin isolated: the whole tree compiled
# again with -pthread (shared memory needs every object built for it) in threads/ of the
# page's build, which writes only kalderon_threads.{js,wasm,worker.js} into the site and the
# threaded page benchmark into bench/. The page chooses between it and kalderon.js.
option(PC_PAGE_THREADS "The threaded kalderon of the page (a build inside the page's build)" OFF)
set(PC_PAGE_SITE "" CACHE PATH "The site the threaded kalderon is written into")
# The programs show on the page (host/web). Threads::Threads links nothing: in one thread
# the engine's helper threads are not started, and the threaded build has -pthread everywhere.
set(PC_PROGRAM_FRONT_END host_page)
add_library(Threads::Threads INTERFACE IMPORTED)
if(PC_PAGE_THREADS)
  add_compile_options(-pthread)
  add_link_options(-pthread)
  set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PC_PAGE_SITE})
  add_subdirectory(pc)
  add_subdirectory(host)
  add_subdirectory(explorer)
  add_subdirectory(bench/web)
  pc_page_program(kalderon THREADS)
  return()
endif()
include(ExternalProject)
ExternalProject_Add(kalderon_threads
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${CMAKE_BINARY_DIR}/threads
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE} -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
             -DPC_PAGE_THREADS=ON -DPC_PAGE_SITE=${CMAKE_BINARY_DIR}/site -DPC_NATIVE_BUILD=${PC_NATIVE_BUILD}
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target kalderon page_bench
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  USES_TERMINAL_BUILD ON)

foreach(folder ${PC_TREE_FOLDERS})
  add_subdirectory(${folder})
endforeach()
add_subdirectory(bench/web)
pc_programs(PC_PAGE_PROGRAMS)
foreach(program ${PC_PAGE_PROGRAMS})
  pc_page_program(${program})
endforeach()

# The page itself, and the list of the files of its DOS folder.
get_directory_property(PC_DOS_FILES DIRECTORY ${PROJECT_SOURCE_DIR}/data DEFINITION TOPIC_FILES)
list(JOIN PC_DOS_FILES "\", \"" PC_DOS_FILE_LIST)
file(WRITE ${CMAKE_BINARY_DIR}/dos_files.json.in "[\"${PC_DOS_FILE_LIST}\"]\n")
configure_file(${CMAKE_BINARY_DIR}/dos_files.json.in ${CMAKE_BINARY_DIR}/site/dos_files.json COPYONLY)
# The build's list of programs for the page: a module of the site, and the chooser's options
# in index.html.
list(JOIN PC_PAGE_PROGRAMS "\", \"" PC_PAGE_PROGRAM_LIST)
file(WRITE ${CMAKE_BINARY_DIR}/page_program_list.js.in
  "// The page's programs, from the build's list (pc_add_program).\n"
  "export const PROGRAMS = [\"${PC_PAGE_PROGRAM_LIST}\"];\n")
configure_file(${CMAKE_BINARY_DIR}/page_program_list.js.in ${CMAKE_BINARY_DIR}/site/page_program_list.js COPYONLY)
set(PC_PAGE_PROGRAM_OPTIONS)
foreach(program ${PC_PAGE_PROGRAMS})
  string(APPEND PC_PAGE_PROGRAM_OPTIONS "      <option value=\"${program}\">${program}</option>\n")
endforeach()
string(STRIP "${PC_PAGE_PROGRAM_OPTIONS}" PC_PAGE_PROGRAM_OPTIONS)
set(PC_PAGE_PROGRAM_OPTIONS "      ${PC_PAGE_PROGRAM_OPTIONS}")
configure_file(${PROJECT_SOURCE_DIR}/host/web/page/index.html ${CMAKE_BINARY_DIR}/site/index.html @ONLY)
file(GLOB PC_PAGE_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/host/web/page/*)
list(REMOVE_ITEM PC_PAGE_FILES ${PROJECT_SOURCE_DIR}/host/web/page/index.html)
set(PC_PAGE_OUTPUTS)
foreach(file ${PC_PAGE_FILES})
  get_filename_component(name ${file} NAME)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/site/${name}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${file} ${CMAKE_BINARY_DIR}/site/${name}
    DEPENDS ${file}
    COMMENT "Copying ${name}")
  list(APPEND PC_PAGE_OUTPUTS ${CMAKE_BINARY_DIR}/site/${name})
endforeach()
# The GIF encoder of the page's recordings: the npm package gifenc at the version its lock file
# names (host/web/npm), installed into the build folder by `npm ci` when the page is built
# (configuring needs no network), with its licence beside it.
set(PC_NPM_DIR ${CMAKE_BINARY_DIR}/npm)
set(PC_GIFENC_DIR ${PC_NPM_DIR}/node_modules/gifenc)
configure_file(${PROJECT_SOURCE_DIR}/host/web/npm/package.json ${PC_NPM_DIR}/package.json COPYONLY)
configure_file(${PROJECT_SOURCE_DIR}/host/web/npm/package-lock.json ${PC_NPM_DIR}/package-lock.json COPYONLY)
find_program(PC_NPM npm REQUIRED)
add_custom_command(OUTPUT ${PC_GIFENC_DIR}/dist/gifenc.esm.js ${PC_GIFENC_DIR}/LICENSE.md
  COMMAND ${PC_NPM} ci --no-audit --no-fund --ignore-scripts
  COMMAND ${CMAKE_COMMAND} -E touch ${PC_GIFENC_DIR}/dist/gifenc.esm.js ${PC_GIFENC_DIR}/LICENSE.md
  WORKING_DIRECTORY ${PC_NPM_DIR}
  DEPENDS ${PC_NPM_DIR}/package.json ${PC_NPM_DIR}/package-lock.json
  COMMENT "Installing the page's GIF encoder (npm ci)"
  VERBATIM)
foreach(pair "dist/gifenc.esm.js=gifenc.esm.js" "LICENSE.md=gifenc.LICENSE.md")
  string(REPLACE "=" ";" pair ${pair})
  list(GET pair 0 from)
  list(GET pair 1 to)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/site/${to}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PC_GIFENC_DIR}/${from} ${CMAKE_BINARY_DIR}/site/${to}
    DEPENDS ${PC_GIFENC_DIR}/${from})
  list(APPEND PC_PAGE_OUTPUTS ${CMAKE_BINARY_DIR}/site/${to})
endforeach()
# The project's icons, for the page's manifest.
foreach(program ${PC_PAGE_PROGRAMS})
  set(icon pcrevival-${program}.svg)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/site/icons/${icon}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/packaging/icons/${icon}
            ${CMAKE_BINARY_DIR}/site/icons/${icon}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/icons/${icon})
  list(APPEND PC_PAGE_OUTPUTS ${CMAKE_BINARY_DIR}/site/icons/${icon})
endforeach()
add_custom_target(page ALL DEPENDS ${PC_PAGE_OUTPUTS})

# Installing and offline (host/web/offline): once every file of the site is built, the
# service worker sw.js that keeps them as one set, and pc_version.js, the set's version.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_target(offline_set ALL
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/host/web/offline/make_offline_set.py
          ${CMAKE_BINARY_DIR}/site ${PROJECT_SOURCE_DIR}/host/web/offline/service_worker.js
  COMMENT "Listing the site's files for its service worker"
  VERBATIM)
add_dependencies(offline_set page topic_files kalderon_threads ${PC_PAGE_PROGRAMS})

# The page in headless Chromium against pcrun's pictures (tests/web/page_test.py), in groups
# that run side by side. Each runs with a HOME of its own and fails if it changed anything
# there (tests/web/home_unchanged.py): the browser keeps all it writes in its own folder.
enable_testing()
set(PC_PAGE_HOME_CHECK /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tests/web/home_unchanged.py)
set(PC_PAGE_TEST ${PROJECT_SOURCE_DIR}/tests/web/page_test.py ${CMAKE_BINARY_DIR}/site ${PC_NATIVE_BUILD}/bin)
function(pc_page_test name)
  set(selection)
  foreach(pattern ${ARGN})
    list(APPEND selection -k ${pattern})
  endforeach()
  add_test(NAME page_${name} COMMAND ${PC_PAGE_HOME_CHECK} /usr/bin/python3 ${PC_PAGE_TEST} ${selection})
  set_tests_properties(page_${name} PROPERTIES TIMEOUT 240)
endfunction()
pc_page_test(kalderon kalderon kernels)
pc_page_test(meshview meshview)
pc_page_test(texts lektor tutormenu json_and_pgm)
pc_page_test(input typed key_bar browser_keys program_end title recording screenshot bad_link held_keys dropped)
pc_page_test(loading reasons fails_to_load slow_link)
pc_page_test(picture scaling keyboard_goes_back landing)
pc_page_test(capture named_and_counted bell_sounds)
pc_page_test(files own_files long_file_name)

# The page installed and offline, on phones, and its links (tests/web/*_test.py of their own).
function(pc_web_test name script)
  add_test(NAME page_${name} COMMAND ${PC_PAGE_HOME_CHECK} /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tests/web/${script}
           ${CMAKE_BINARY_DIR}/site ${PC_NATIVE_BUILD}/bin)
  set_tests_properties(page_${name} PROPERTIES TIMEOUT 240)
endfunction()
pc_web_test(offline offline_test.py)
pc_web_test(text_layer text_layer_test.py)
# kalderon with threads, cross-origin isolated by the test's own server.
pc_web_test(threads threads_test.py)
pc_web_test(links link_test.py)
pc_web_test(phone phone_test.py)

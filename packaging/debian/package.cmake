# The Debian package (cpack -G DEB) and the files every Debian package carries in its doc
# folder: a machine-readable copyright file and a changelog, installed by `cmake --install`
# too. The maintainer is PC_PACKAGE_MAINTAINER ("Name <address>"); it defaults to Debian's own
# DEBFULLNAME and DEBEMAIL when they are set where the build is configured.
if(DEFINED ENV{DEBEMAIL} AND NOT "$ENV{DEBEMAIL}" STREQUAL "")
  if(DEFINED ENV{DEBFULLNAME} AND NOT "$ENV{DEBFULLNAME}" STREQUAL "")
    set(pc_maintainer_default "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
  else()
    set(pc_maintainer_default "${PROJECT_NAME} developers <$ENV{DEBEMAIL}>")
  endif()
else()
  set(pc_maintainer_default "${PROJECT_NAME} developers <${PROJECT_NAME}@example.org>")
endif()
set(PC_PACKAGE_MAINTAINER "${pc_maintainer_default}" CACHE STRING
    "The Debian package's maintainer, as \"Name <address>\"")

set(pc_doc_out ${CMAKE_CURRENT_BINARY_DIR}/doc)
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${pc_doc_out}/copyright @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${pc_doc_out}/changelog @ONLY)
# Compressed as Debian compresses it: gzip -9n, no name or time in the header.
execute_process(COMMAND gzip -9n -c ${pc_doc_out}/changelog OUTPUT_FILE ${pc_doc_out}/changelog.gz
                COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${pc_doc_out}/copyright ${pc_doc_out}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/copyright.in ${CMAKE_CURRENT_LIST_DIR}/changelog.in)

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${PC_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Four PC programs of the late 1980s, with the PC they expect")
# Lines of at most 80 characters, as the package's description is shown.
set(CPACK_PACKAGE_DESCRIPTION "\
kalderon explores the Mandelbrot set, meshview turns a wire-frame mesh,
lektor shows a text file and tutormenu is a menu of Pascal tutorials that
starts lektor. They run on a small PC of their own, shown in a window or a
terminal; pcrun drives them from key scripts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)

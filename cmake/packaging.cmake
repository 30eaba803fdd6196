# What an install puts in place, and CPack's package of it: the Windows zip
# or the Debian package.

set(CPACK_PACKAGE_NAME rececho)
set(CPACK_PACKAGE_VENDOR "the rececho authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "echo records of a character and a number in a fixed text form")
set(CPACK_PACKAGE_DESCRIPTION [=[
rececho reads records from standard input, each one character and a signed
32-bit decimal number, and writes each back on a line of its own: the
character, two spaces, then the number. A malformed record stops it with a
diagnostic that gives the line and column of the byte at fault.]=])
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
if(WIN32)
  # The zip a Windows user unpacks: the exe, and the README (with the
  # project's version) and the licence as text files with CR LF line ends.
  set(RECECHO_TITLE "rececho ${PROJECT_VERSION} for Windows")
  string(LENGTH "${RECECHO_TITLE}" length)
  string(REPEAT "=" ${length} RECECHO_TITLE_RULE)
  foreach(pair "README.txt;windows/README.txt.in" "LICENSE.txt;LICENSE")
    list(GET pair 0 name)
    list(GET pair 1 from)
    file(READ ${from} text)
    if(from MATCHES "[.]in$")
      string(CONFIGURE "${text}" text @ONLY)
    endif()
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name} "${text}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${from})
  endforeach()
  install(PROGRAMS ${RECECHO_SHIPPED} DESTINATION .)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt
    ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win32)
  # Everything in one folder, rececho-VERSION-win32, so that unpacking it
  # beside other files overwrites none of them.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  # Dated from the commit, not from the build: two zips of a commit are the
  # same bytes (with Python; without it, the zip is as CPack makes it).
  find_package(Python3 COMPONENTS Interpreter)
  if(Python3_Interpreter_FOUND)
    set(CPACK_RECECHO_PYTHON ${Python3_EXECUTABLE})
    set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/reproducible-zip.cmake)
  endif()
else()
  include(GNUInstallDirs)
  install(TARGETS rececho RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The manual page and the changelog, compressed as Debian keeps them:
  # best compression, and no name or time stamp, so that two builds of one
  # source give the same bytes.
  # A native package's changelog is in Debian's form, made from CHANGELOG.md.
  include(packaging/debian_changelog.cmake)
  rececho_debian_changelog(${PROJECT_SOURCE_DIR}/CHANGELOG.md
    ${CMAKE_CURRENT_BINARY_DIR}/changelog rececho "the rececho authors <>"
    ${PROJECT_VERSION})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS CHANGELOG.md)
  # The manual page, with the project's version in its footer.
  configure_file(rececho.1.in rececho.1 @ONLY)
  find_program(RECECHO_GZIP gzip REQUIRED)
  foreach(from ${CMAKE_CURRENT_BINARY_DIR}/rececho.1
      ${CMAKE_CURRENT_BINARY_DIR}/changelog)
    get_filename_component(name ${from} NAME)
    execute_process(COMMAND ${RECECHO_GZIP} -9n -c ${from}
      OUTPUT_FILE ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz
      COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/rececho.1.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # README.md and docs/ speak of the sources, their build and tests: an
  # installed program's user has the manual page.
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
  # lintian's overrides belong to the package alone: a component of their
  # own, left out of a plain install and put in by CPack.
  install(FILES packaging/rececho.lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME rececho
    COMPONENT deb EXCLUDE_FROM_ALL)
  # A Debian package: rececho_VERSION_ARCH.deb, with its library
  # dependencies found by dpkg-shlibdeps.
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  # No address yet: lintian's complaint about it is overridden, with that
  # reason, in the package itself.
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "the rececho authors")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  # One package of everything, the overrides' component with the rest.
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENTS_ALL Unspecified deb)
endif()
# Either package dated from the commit, when SOURCE_DATE_EPOCH is not set.
set(CPACK_RECECHO_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/source-date.cmake)
include(CPack)

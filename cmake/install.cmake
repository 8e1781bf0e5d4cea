# What `cmake --install` puts where (GNUInstallDirs, so CMAKE_INSTALL_PREFIX and DESTDIR
# apply), and the package CPack makes of the same files: a Debian package, or for the
# Windows build a ZIP.
include(GNUInstallDirs)

set(CPACK_PACKAGE_NAME zelkora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "setup program for the VELTRANE inter-BBS door games")

if(WIN32)
  include(${PROJECT_SOURCE_DIR}/cmake/windows_package.cmake)
  include(${PROJECT_SOURCE_DIR}/cmake/uninstall.cmake)
  include(CPack)
  return()
endif()

set(ZELKORA_PACKAGE_MAINTAINER "The ZELKORA authors <zelkora@example.org>" CACHE STRING
    "Maintainer of the Debian package, and where the manual page sends bug reports")

configure_file(${PROJECT_SOURCE_DIR}/docs/zelkora.1.in ${PROJECT_BINARY_DIR}/zelkora.1 @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/docs/veltrane.ini.5.in ${PROJECT_BINARY_DIR}/veltrane.ini.5
               @ONLY)

install(TARGETS zelkora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
# What the binary carries only for the toolchain (its versions in .comment) goes with the
# symbols when the install strips (--strip, and the package).
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/zelkora\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()" COMPONENT program)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md
        ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT manual)
install(FILES ${PROJECT_BINARY_DIR}/zelkora.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT manual)
install(FILES ${PROJECT_BINARY_DIR}/veltrane.ini.5 DESTINATION ${CMAKE_INSTALL_MANDIR}/man5
        COMPONENT manual)

# The package's own forms of the same documents, as Debian ships them: the licence as a
# machine-readable copyright file, the changelog in Debian's format, and the README, the
# changelog and the pages compressed (-n leaves the name and time out, so the same text
# gives the same bytes).
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX REPLACE "^.*\n(Permission is hereby granted)" "\\1" licence "${licence}")
string(REGEX REPLACE "\n+$" "" licence "${licence}")
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
file(WRITE ${PROJECT_BINARY_DIR}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: zelkora
Upstream-Contact: ${ZELKORA_PACKAGE_MAINTAINER}

Files: *
Copyright: 2026 The ZELKORA authors
License: Expat

License: Expat
 ${licence}
")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/changelog
                   COMMAND ${CMAKE_COMMAND} -DCHANGELOG=${PROJECT_SOURCE_DIR}/CHANGELOG.md
                           -DOUTPUT=${PROJECT_BINARY_DIR}/changelog -DPACKAGE=zelkora
                           -DMAINTAINER=${ZELKORA_PACKAGE_MAINTAINER}
                           -P ${PROJECT_SOURCE_DIR}/cmake/debian_changelog.cmake
                   DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md
                           ${PROJECT_SOURCE_DIR}/cmake/debian_changelog.cmake
                   COMMENT "Writing the Debian changelog from CHANGELOG.md" VERBATIM)
configure_file(${PROJECT_SOURCE_DIR}/README.md ${PROJECT_BINARY_DIR}/README.md COPYONLY)
find_program(ZELKORA_GZIP gzip)
if(ZELKORA_GZIP)
  set(ZELKORA_PACKAGED_DOCS)
  foreach(file zelkora.1 veltrane.ini.5 changelog README.md)
    add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/${file}.gz
                       COMMAND ${ZELKORA_GZIP} -9nkf ${PROJECT_BINARY_DIR}/${file}
                       DEPENDS ${PROJECT_BINARY_DIR}/${file} VERBATIM)
    list(APPEND ZELKORA_PACKAGED_DOCS ${PROJECT_BINARY_DIR}/${file}.gz)
  endforeach()
  add_custom_target(zelkora_packaged_docs ALL DEPENDS ${ZELKORA_PACKAGED_DOCS})
  install(FILES ${PROJECT_BINARY_DIR}/zelkora.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT packaged EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_BINARY_DIR}/veltrane.ini.5.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man5 COMPONENT packaged EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_BINARY_DIR}/changelog.gz ${PROJECT_BINARY_DIR}/README.md.gz
          ${PROJECT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR}
          COMPONENT packaged EXCLUDE_FROM_ALL)
endif()
# What lintian reports that is the program's own and stays (each with its reason).
install(FILES ${PROJECT_SOURCE_DIR}/cmake/lintian-overrides DESTINATION
        ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME zelkora
        COMPONENT packaged EXCLUDE_FROM_ALL)

include(${PROJECT_SOURCE_DIR}/cmake/uninstall.cmake)

set(CPACK_PACKAGE_CONTACT ${ZELKORA_PACKAGE_MAINTAINER})
# One package of the components listed, so that it takes the package's forms of the docs.
set(CPACK_COMPONENTS_ALL program packaged)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ZELKORA_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "ZELKORA shows four full screens on an 80 x 25 text terminal and writes\n\
the network settings and the doors that take part into VELTRANE.INI in\n\
the current directory.")
# dpkg-shlibdeps finds the libraries the binary needs; a hand-written list would go stale.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_GENERATOR DEB)
# The same sources give the same package: its times are the last commit's unless
# SOURCE_DATE_EPOCH says otherwise.
set(CPACK_ZELKORA_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_options.cmake)
include(CPack)

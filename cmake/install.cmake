# What `cmake --install` puts where (GNUInstallDirs, so CMAKE_INSTALL_PREFIX and DESTDIR
# apply), and the package CPack makes of the same files: a Debian package, or for the
# Windows build a ZIP.
include(GNUInstallDirs)

set(CPACK_PACKAGE_NAME zelkora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "setup program for the VELTRANE inter-BBS door games")

# The source release is the dist target's (cmake/dist.cmake), of the committed tree; CPack's
# own source package, which would take the working tree as it is with the build directories,
# refuses (cpack_options.cmake).
include(${PROJECT_SOURCE_DIR}/cmake/dist.cmake)

if(WIN32)
  set(ZELKORA_INSTALL_DIRECTORIES .)
  include(${PROJECT_SOURCE_DIR}/cmake/uninstall.cmake)
  include(${PROJECT_SOURCE_DIR}/cmake/windows_package.cmake)
  zelkora_install_record()
  include(CPack)
  return()
endif()

set(ZELKORA_PACKAGE_MAINTAINER "The ZELKORA authors <zelkora@example.org>" CACHE STRING
    "Maintainer of the Debian package, and where the manual page sends bug reports")

# Directories are 0755 whatever the umask. CMake's own mode for the directories it makes
# still passes through the umask, so the first install rule makes them (uninstall.cmake).
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(ZELKORA_INSTALL_DIRECTORIES ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_MANDIR}/man1
    ${CMAKE_INSTALL_MANDIR}/man5 ${CMAKE_INSTALL_DOCDIR}
    ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions)
include(${PROJECT_SOURCE_DIR}/cmake/uninstall.cmake)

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
# bash-completion looks here for a command's completion, also under ~/.local/share.
install(FILES ${PROJECT_SOURCE_DIR}/completion/zelkora.bash
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions RENAME zelkora
        COMPONENT program)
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
                           -DVERSION=${PROJECT_VERSION}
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

zelkora_install_record(OWN ${CMAKE_INSTALL_DOCDIR})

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
# The package's version is its changelog's first: an Unreleased entry's is marked so.
include(${PROJECT_SOURCE_DIR}/cmake/debian_changelog.cmake)
zelkora_debian_changelog(${PROJECT_SOURCE_DIR}/CHANGELOG.md zelkora "${ZELKORA_PACKAGE_MAINTAINER}"
                         ${PROJECT_VERSION} VERSION CPACK_DEBIAN_PACKAGE_VERSION)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
# The same sources give the same package, wherever they are built and whatever the umask:
# its time and its modes are set in cpack_options.cmake.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_ZELKORA_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_ZELKORA_AR ${CMAKE_AR})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_options.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/cpack_modes.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/cpack_modes.cmake)
include(CPack)

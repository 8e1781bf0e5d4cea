# What `cmake --install` puts where (GNUInstallDirs, so CMAKE_INSTALL_PREFIX and DESTDIR
# apply), and the package CPack makes of the same files: a Debian package, or for the
# Windows build a ZIP.
include(GNUInstallDirs)

set(CPACK_PACKAGE_NAME zelkora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "setup program for the VELTRANE inter-BBS door games")

if(WIN32)
  # A Windows sysop unpacks one folder: zelkora.exe and the README as a text file with CR LF
  # line ends, which every Windows editor shows as lines.
  file(READ ${PROJECT_SOURCE_DIR}/README.md readme)
  string(REPLACE "\n" "\r\n" readme "${readme}")
  file(WRITE ${PROJECT_BINARY_DIR}/README.txt "${readme}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/README.md)
  install(TARGETS zelkora RUNTIME DESTINATION . COMPONENT program)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION . COMPONENT program)
  set(CPACK_PACKAGE_FILE_NAME zelkora-${PROJECT_VERSION}-windows-x86_64)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_GENERATOR ZIP)
  include(CPack)
  return()
endif()

set(ZELKORA_PACKAGE_MAINTAINER "ZELKORA packagers <packagers@example.org>" CACHE STRING
    "Maintainer field of the Debian package: the packager's name and e-mail address")

configure_file(${PROJECT_SOURCE_DIR}/docs/zelkora.1.in ${PROJECT_BINARY_DIR}/zelkora.1 @ONLY)

install(TARGETS zelkora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT program)
install(FILES ${PROJECT_BINARY_DIR}/zelkora.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT manual)

# Debian ships manual pages compressed; -n leaves the name and time out, so the same page
# gives the same bytes. Only the package takes this copy.
find_program(ZELKORA_GZIP gzip)
if(ZELKORA_GZIP)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/zelkora.1.gz
                     COMMAND ${ZELKORA_GZIP} -9nkf ${PROJECT_BINARY_DIR}/zelkora.1
                     DEPENDS ${PROJECT_BINARY_DIR}/zelkora.1 VERBATIM)
  add_custom_target(zelkora_manual_gz ALL DEPENDS ${PROJECT_BINARY_DIR}/zelkora.1.gz)
  install(FILES ${PROJECT_BINARY_DIR}/zelkora.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT packaged_manual EXCLUDE_FROM_ALL)
endif()

set(CPACK_PACKAGE_CONTACT ${ZELKORA_PACKAGE_MAINTAINER})
# One package of the components listed, so that it takes the compressed page.
set(CPACK_COMPONENTS_ALL program packaged_manual)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ZELKORA_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "ZELKORA shows four full screens on an 80 x 25 text terminal and writes the network\n\
settings and the doors that take part into VELTRANE.INI in the current directory.")
# dpkg-shlibdeps finds the libraries the binary needs; a hand-written list would go stale.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_GENERATOR DEB)
include(CPack)

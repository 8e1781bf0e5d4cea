# What `cmake --install` puts where (GNUInstallDirs, so CMAKE_INSTALL_PREFIX and DESTDIR
# apply).
include(GNUInstallDirs)

configure_file(${PROJECT_SOURCE_DIR}/docs/zelkora.1.in ${PROJECT_BINARY_DIR}/zelkora.1 @ONLY)

install(TARGETS zelkora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT program)
install(FILES ${PROJECT_BINARY_DIR}/zelkora.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT manual)

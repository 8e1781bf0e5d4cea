# Uninstalling: included by install.cmake, it records the files of every full
# `cmake --install` where that install put them, DESTDIR included (install_manifest.txt has
# the paths without DESTDIR, and CPack rewrites it with its staging paths); the uninstall
# target removes the files of that list, and only files, never a directory.
# Run with -P (by the target), it does the removing.
if(CMAKE_SCRIPT_MODE_FILE)
  if(NOT EXISTS "${LIST}")
    message(FATAL_ERROR "Nothing to uninstall: ${LIST} is missing (run cmake --install first)")
  endif()
  file(STRINGS "${LIST}" files)
  foreach(file IN LISTS files)
    if(IS_SYMLINK "${file}" OR (EXISTS "${file}" AND NOT IS_DIRECTORY "${file}"))
      message(STATUS "Removing ${file}")
      file(REMOVE "${file}")
    else()
      message(STATUS "Not there: ${file}")
    endif()
  endforeach()
  file(REMOVE "${LIST}")
  return()
endif()

set(ZELKORA_INSTALLED_LIST ${PROJECT_BINARY_DIR}/installed_files.txt)
# No component, so that the Debian package's component install skips it; CPack's other
# installs are told by their staging directory. This must stay the last install rule, as it
# reads the files installed before it.
install(CODE "
  string(FIND \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\" \"${PROJECT_BINARY_DIR}/_CPack_Packages/\"
         zelkora_staging)
  if(NOT zelkora_staging EQUAL 0)
    set(zelkora_installed \"\")
    foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
      string(APPEND zelkora_installed \"\$ENV{DESTDIR}\${file}\\n\")
    endforeach()
    file(WRITE \"${ZELKORA_INSTALLED_LIST}\" \"\${zelkora_installed}\")
  endif()")
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DLIST=${ZELKORA_INSTALLED_LIST}
          -P ${PROJECT_SOURCE_DIR}/cmake/uninstall.cmake
  COMMENT "Removing the files of the last cmake --install" VERBATIM)

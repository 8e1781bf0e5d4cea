# Uninstalling: included by install.cmake, it records where every full `cmake --install`
# put its files, DESTDIR included (install_manifest.txt has the paths without DESTDIR, and
# CPack rewrites it with its staging paths), and which directories it made, since
# install_manifest.txt lists files only. The uninstall target removes the files of that
# list, then each directory the installs made once it is empty, and the project's own doc
# directory once it is empty even where it was there before; any other directory that was
# there before stays.
#
# Included, it adds the first install rule: it makes the missing directories of
# ZELKORA_INSTALL_DIRECTORIES (under the prefix) one by one with mode 0755, as CMake's own
# directories would have the umask's. zelkora_install_record() adds the last, which writes
# the lists. Run with -P (by the target), it does the removing.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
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
  set(directories "")
  if(EXISTS "${DIRECTORIES}")
    file(STRINGS "${DIRECTORIES}" directories)
  endif()
  # Deepest first: a directory sorts after its parent.
  list(SORT directories)
  list(REVERSE directories)
  foreach(directory IN LISTS directories)
    if(IS_DIRECTORY "${directory}" AND NOT IS_SYMLINK "${directory}")
      file(GLOB children LIST_DIRECTORIES true "${directory}/*")
      if(children STREQUAL "")
        message(STATUS "Removing ${directory}/")
        file(REMOVE_RECURSE "${directory}")
      else()
        message(STATUS "Not empty, kept: ${directory}/")
      endif()
    endif()
  endforeach()
  file(REMOVE "${LIST}" "${DIRECTORIES}")
  return()
endif()

set(ZELKORA_INSTALLED_LIST ${PROJECT_BINARY_DIR}/installed_files.txt)
set(ZELKORA_INSTALLED_DIRECTORIES ${PROJECT_BINARY_DIR}/installed_directories.txt)
install(CODE "
  set(zelkora_root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  get_filename_component(zelkora_root \"\${zelkora_root}\" ABSOLUTE)
  set(zelkora_made_directories \"\")
  foreach(directory ${ZELKORA_INSTALL_DIRECTORIES})
    if(IS_ABSOLUTE \"\${directory}\")
      set(directory \"\$ENV{DESTDIR}\${directory}\")
    else()
      set(directory \"\${zelkora_root}/\${directory}\")
    endif()
    get_filename_component(directory \"\${directory}\" ABSOLUTE)
    set(missing \"\")
    while(NOT EXISTS \"\${directory}\" AND NOT IS_SYMLINK \"\${directory}\")
      list(PREPEND missing \"\${directory}\")
      get_filename_component(directory \"\${directory}\" DIRECTORY)
    endwhile()
    foreach(directory IN LISTS missing)
      file(MAKE_DIRECTORY \"\${directory}\")
      file(CHMOD \"\${directory}\" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
           GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
      list(APPEND zelkora_made_directories \"\${directory}\")
    endforeach()
  endforeach()" COMPONENT program)

# The last install rule (it reads the files installed before it), with no component, so that
# the Debian package's component install skips it; CPack's other installs are told by their
# staging directory. OWN names the project's own directories under the prefix.
function(zelkora_install_record)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "" "" "OWN")
  install(CODE "
    string(FIND \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\" \"${PROJECT_BINARY_DIR}/_CPack_Packages/\"
           zelkora_staging)
    if(NOT zelkora_staging EQUAL 0)
      set(zelkora_installed \"\")
      foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
        string(APPEND zelkora_installed \"\$ENV{DESTDIR}\${file}\\n\")
      endforeach()
      file(WRITE \"${ZELKORA_INSTALLED_LIST}\" \"\${zelkora_installed}\")
      # An install over an earlier one, not uninstalled, keeps the directories that one made.
      set(directories \"\${zelkora_made_directories}\")
      foreach(directory ${ARG_OWN})
        list(APPEND directories \"\${zelkora_root}/\${directory}\")
      endforeach()
      if(EXISTS \"${ZELKORA_INSTALLED_DIRECTORIES}\")
        file(STRINGS \"${ZELKORA_INSTALLED_DIRECTORIES}\" earlier)
        list(APPEND directories \${earlier})
      endif()
      list(REMOVE_DUPLICATES directories)
      list(SORT directories)
      list(TRANSFORM directories APPEND \"\\n\")
      list(JOIN directories \"\" directories)
      file(WRITE \"${ZELKORA_INSTALLED_DIRECTORIES}\" \"\${directories}\")
    endif()")
  add_custom_target(uninstall
    COMMAND ${CMAKE_COMMAND} -DLIST=${ZELKORA_INSTALLED_LIST}
            -DDIRECTORIES=${ZELKORA_INSTALLED_DIRECTORIES}
            -P ${PROJECT_SOURCE_DIR}/cmake/uninstall.cmake
    COMMENT "Removing the files of the last cmake --install, and the directories it made"
    VERBATIM)
endfunction()

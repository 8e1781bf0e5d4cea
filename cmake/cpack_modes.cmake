# Run by cpack before and after it packs (CPACK_PRE_BUILD_SCRIPTS, CPACK_POST_BUILD_SCRIPTS),
# so that the package's modes never come from the umask. CPack makes its staging
# directories and the .deb's ar members (debian-binary, control.tar.gz, data.tar.gz) with
# the modes the umask gives: before packing, every staging directory becomes 0755 (the files
# have their install modes, 0644 or 0755); after, the .deb is written again by ar in its
# deterministic mode, where every member is 0644 and owned by 0:0 with time 0.
if(NOT DEFINED CPACK_PACKAGE_FILES)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
  foreach(entry "${CPACK_TEMPORARY_DIRECTORY}" ${entries})
    if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
      file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
           GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
  endforeach()
  return()
endif()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  set(members "${package}.members")
  file(REMOVE_RECURSE "${members}")
  file(MAKE_DIRECTORY "${members}")
  execute_process(COMMAND "${CPACK_ZELKORA_AR}" t "${package}" OUTPUT_VARIABLE names
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" names "${names}")
  if(NOT names MATCHES "^debian-binary;control\\.tar\\.[a-z]+;data\\.tar\\.[a-z]+$")
    message(FATAL_ERROR "${package}: unexpected members '${names}'")
  endif()
  execute_process(COMMAND "${CPACK_ZELKORA_AR}" x "${package}" WORKING_DIRECTORY "${members}"
                  COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE "${package}")
  # In the order dpkg requires, debian-binary first.
  execute_process(COMMAND "${CPACK_ZELKORA_AR}" qcD "${package}" ${names}
                  WORKING_DIRECTORY "${members}" COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${members}")
endforeach()

# Read by cpack before it packs. CPack's source package (CPackSourceConfig.cmake, the only
# configuration that installs whole directories) would take the working tree with its build
# directories: the source release is the dist target's.
if(CPACK_INSTALLED_DIRECTORIES)
  message(FATAL_ERROR "The source release is made by the dist target, from the committed "
                      "tree: cmake --build --preset release --target dist")
endif()

# Without SOURCE_DATE_EPOCH the package's file times (and so its bytes) would be the time of
# packing: the last commit's time stands in, so that two packings of one commit give the
# same bytes, and without a git checkout (a source tarball) the newest release's date in
# CHANGELOG.md, so that every build of the tarball does too.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  # Only the source tree's own checkout: a tarball unpacked inside another one is not it.
  execute_process(COMMAND git -C "${CPACK_ZELKORA_SOURCE_DIR}" rev-parse --show-toplevel
                  OUTPUT_VARIABLE zelkora_top OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE zelkora_git_failed ERROR_QUIET)
  set(zelkora_epoch "")
  if(NOT zelkora_git_failed)
    file(REAL_PATH "${zelkora_top}" zelkora_top)
    file(REAL_PATH "${CPACK_ZELKORA_SOURCE_DIR}" zelkora_source)
    if(zelkora_top STREQUAL zelkora_source)
      execute_process(COMMAND git -C "${CPACK_ZELKORA_SOURCE_DIR}" log -1 --format=%ct
                      OUTPUT_VARIABLE zelkora_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                      ERROR_QUIET)
    endif()
  endif()
  if(NOT zelkora_epoch MATCHES "^[0-9]+$")
    include("${CPACK_ZELKORA_SOURCE_DIR}/cmake/debian_changelog.cmake")
    zelkora_released_epoch("${CPACK_ZELKORA_SOURCE_DIR}/CHANGELOG.md" zelkora_epoch)
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${zelkora_epoch})
endif()

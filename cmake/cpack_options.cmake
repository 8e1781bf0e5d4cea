# Read by cpack before it packs. Without SOURCE_DATE_EPOCH the package's file times (and so
# its bytes) would be the time of packing: the last commit's time stands in, so that two
# packings of one commit give the same bytes.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${CPACK_ZELKORA_SOURCE_DIR}" log -1 --format=%ct
                  OUTPUT_VARIABLE zelkora_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE zelkora_git_failed ERROR_QUIET)
  if(NOT zelkora_git_failed AND zelkora_epoch MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${zelkora_epoch})
  endif()
endif()

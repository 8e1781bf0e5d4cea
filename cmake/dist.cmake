# The source release: the dist target writes zelkora-VERSION.tar.xz of the committed tree
# (git archive of HEAD, so no build output and nothing uncommitted), one folder
# zelkora-VERSION/, and beside it zelkora-VERSION.tar.xz.sha256 for `sha256sum -c`. The
# same commit gives the same bytes: git archive takes its times from the commit, and xz
# runs in one thread.
#   cmake --build --preset release --target dist
# Run with -P (by the target), it does the writing.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  execute_process(COMMAND git -C "${SOURCE}" rev-parse --show-toplevel
                  OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE failed ERROR_QUIET)
  if(NOT failed)
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${SOURCE}" source)
  endif()
  if(failed OR NOT top STREQUAL source)
    message(FATAL_ERROR "dist needs the git checkout of ${SOURCE}: a release is made from "
                        "the committed tree")
  endif()
  execute_process(COMMAND git -C "${SOURCE}" status --porcelain --untracked-files=no
                  OUTPUT_VARIABLE changes)
  if(NOT changes STREQUAL "")
    message(WARNING "uncommitted changes are not in ${NAME}.tar.xz:\n${changes}")
  endif()
  find_program(xz xz REQUIRED)
  set(tarball "${OUTPUT_DIRECTORY}/${NAME}.tar.xz")
  execute_process(COMMAND git -C "${SOURCE}" archive --format=tar "--prefix=${NAME}/" HEAD
                  COMMAND "${xz}" -T1 -6 -c
                  OUTPUT_FILE "${tarball}.part" COMMAND_ERROR_IS_FATAL ANY)
  file(RENAME "${tarball}.part" "${tarball}")
  file(SHA256 "${tarball}" sum)
  file(WRITE "${tarball}.sha256" "${sum}  ${NAME}.tar.xz\n")
  message(STATUS "${tarball}\n   ${sum}")
  return()
endif()

add_custom_target(dist
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DOUTPUT_DIRECTORY=${PROJECT_BINARY_DIR}
          -DNAME=${PROJECT_NAME}-${PROJECT_VERSION} -P ${PROJECT_SOURCE_DIR}/cmake/dist.cmake
  COMMENT "Writing ${PROJECT_NAME}-${PROJECT_VERSION}.tar.xz of the committed tree" VERBATIM)

# The Windows ZIP, included by install.cmake: one folder that a Windows sysop unpacks,
# zelkora.exe, its manuals and licences as text files and the screen pictures as PNG files, and
# beside the ZIP its SHA-256 checksum (zelkora-<version>-windows-x86_64.zip.sha256).
include(${PROJECT_SOURCE_DIR}/cmake/windows_resource.cmake)

# The ZIP's texts, each with CR LF line ends, which every Windows editor shows as lines, and
# the UTF-8 byte order mark where they hold more than ASCII (without it Notepad before
# Windows 10 reads their glyphs in an ANSI code page). README.txt is the short manual for
# Windows users; README-FULL.txt the whole README, its pictures' links to the PNG files
# beside it; LICENSE.txt ours; THIRD-PARTY-NOTICES.txt those of what the static exe holds.
string(ASCII 239 187 191 byte_order_mark)
function(zelkora_windows_text source target byte_order_mark)
  file(READ ${source} text)
  string(REGEX REPLACE "\\(docs/screens/([a-z]+)\\.svg\\)" "(\\1.png)" text "${text}")
  string(REPLACE "@ZELKORA_VERSION@" "${PROJECT_VERSION}" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${PROJECT_BINARY_DIR}/${target} "${byte_order_mark}${text}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endfunction()
zelkora_windows_text(${PROJECT_SOURCE_DIR}/docs/windows-readme.txt README.txt
                     "${byte_order_mark}")
zelkora_windows_text(${PROJECT_SOURCE_DIR}/README.md README-FULL.txt "${byte_order_mark}")
zelkora_windows_text(${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt "")
zelkora_windows_text(${PROJECT_SOURCE_DIR}/cmake/windows_third_party_notices.txt
                     THIRD-PARTY-NOTICES.txt "")

find_program(ZELKORA_RSVG_CONVERT rsvg-convert)
if(NOT ZELKORA_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert is missing, which draws the ZIP's screen pictures: install "
                      "the Debian package librsvg2-bin (apt-get install librsvg2-bin)")
endif()
file(GLOB ZELKORA_SCREEN_PICTURES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/screens/*.svg)
set(ZELKORA_SCREEN_PNGS)
foreach(picture ${ZELKORA_SCREEN_PICTURES})
  get_filename_component(name ${picture} NAME_WE)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/screens/${name}.png
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/screens
                     COMMAND ${ZELKORA_RSVG_CONVERT} -o ${PROJECT_BINARY_DIR}/screens/${name}.png
                             ${picture}
                     DEPENDS ${picture} VERBATIM)
  list(APPEND ZELKORA_SCREEN_PNGS ${PROJECT_BINARY_DIR}/screens/${name}.png)
endforeach()
add_custom_target(zelkora_screen_pngs ALL DEPENDS ${ZELKORA_SCREEN_PNGS})

install(TARGETS zelkora RUNTIME DESTINATION . COMPONENT program)
install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/README-FULL.txt
              ${PROJECT_BINARY_DIR}/LICENSE.txt ${PROJECT_BINARY_DIR}/THIRD-PARTY-NOTICES.txt
              ${ZELKORA_SCREEN_PNGS} DESTINATION .
        COMPONENT program)
set(CPACK_PACKAGE_FILE_NAME zelkora-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_PACKAGE_CHECKSUM SHA256)
# Stripping writes the PE header again, with SOURCE_DATE_EPOCH's time, which is also the
# ZIP's file times: cpack_options.cmake makes it the last commit's time unless it is set, so
# that two packings of one commit give the same bytes.
set(CPACK_STRIP_FILES ON)
set(CPACK_ZELKORA_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_options.cmake)
set(CPACK_GENERATOR ZIP)

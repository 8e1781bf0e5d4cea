# What zelkora.exe says about itself in Windows' file properties and to the loader: the
# version information, the manifest and the icon, built with mingw's windres.
enable_language(RC)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(ZELKORA_ICON_DRAWING ${PROJECT_SOURCE_DIR}/src/platform/windows_icon.txt)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/zelkora.ico
                   COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/make_icon.py
                           ${ZELKORA_ICON_DRAWING} ${PROJECT_BINARY_DIR}/zelkora.ico
                   DEPENDS ${ZELKORA_ICON_DRAWING} ${PROJECT_SOURCE_DIR}/tools/make_icon.py
                   COMMENT "Drawing zelkora.ico from src/platform/windows_icon.txt" VERBATIM)
configure_file(${PROJECT_SOURCE_DIR}/src/platform/windows_zelkora.manifest.in
               ${PROJECT_BINARY_DIR}/zelkora.manifest @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/src/platform/windows_zelkora.rc.in ${PROJECT_BINARY_DIR}/zelkora.rc
               @ONLY)
target_sources(zelkora PRIVATE ${PROJECT_BINARY_DIR}/zelkora.rc)
# windres reads the icon and the manifest as the resource script names them.
set_source_files_properties(${PROJECT_BINARY_DIR}/zelkora.rc PROPERTIES OBJECT_DEPENDS
  "${PROJECT_BINARY_DIR}/zelkora.ico;${PROJECT_BINARY_DIR}/zelkora.manifest")

# Fails when a byte for the terminal is written outside its owners.
#   cmake -DROOT=<src> -P check_bytes.cmake
# An escape byte written as \x1b, \033, \e or \u001b stands only in the renderer's files
# (cells/renderer.cc, cells/cursor_bytes.*, cells/mode_bytes.h); and in console/ only the
# byte display and the byte keys include the byte stream (console/byte_stream.h), so that
# nothing above the display writes a byte.
cmake_minimum_required(VERSION 3.25)
get_filename_component(ROOT ${ROOT} ABSOLUTE)

set(renderer_files cells/renderer.cc cells/cursor_bytes.h cells/cursor_bytes.cc
    cells/mode_bytes.h)
set(stream_users console/byte_display.h console/byte_display.cc console/byte_keys.h
    console/byte_keys.cc console/byte_stream.h)

file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/*.h ${ROOT}/*.cc)
list(SORT files)
set(faults)
foreach(path ${files})
  file(READ ${ROOT}/${path} text)
  if(NOT path IN_LIST renderer_files AND text MATCHES "\\\\(x1[bB]|033|e|u001[bB])")
    list(APPEND faults "${path} writes an escape byte outside the renderer's files")
  endif()
  if(path MATCHES "^console/" AND NOT path IN_LIST stream_users
     AND text MATCHES "#include [<\"]console/byte_stream.h[>\"]")
    list(APPEND faults "${path} sees the byte stream, which only the byte display and keys may")
  endif()
endforeach()
if(faults)
  list(JOIN faults "\n" message)
  message(FATAL_ERROR "${message}")
endif()

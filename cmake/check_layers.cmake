# Fails when a file of the program includes a header of a layer its own may not reach.
#   cmake -DROOT=<src> [-DGENERATED=<headers>] -P check_layers.cmake
# A file's layer is the folder it is in below ROOT; each layer folder's CMakeLists.txt says
# zelkora_layer(<folder> BELOW <layers> FILES ...), and a layer may include itself and what
# its BELOW layers may include. Files directly in ROOT (main.cc) may include every layer.
# Includes are read in both forms, "layer/x.h" and <layer/x.h>.
# Also a fault: an include of a header that is no file of a layer (GENERATED names the
# headers the build writes), and a file in a layer folder that its CMakeLists.txt does not
# list (it would not be built).
cmake_minimum_required(VERSION 3.25)

file(GLOB folders RELATIVE ${ROOT} ${ROOT}/*/CMakeLists.txt)
set(layers)
foreach(listing ${folders})
  get_filename_component(layer ${listing} DIRECTORY)
  file(READ ${ROOT}/${listing} text)
  # A name in a comment lists nothing.
  string(REGEX REPLACE "#[^\n]*" "" text "${text}")
  string(REGEX MATCH "zelkora_layer\\(${layer}( BELOW[^F]*)? FILES" call "${text}")
  if(call STREQUAL "")
    message(FATAL_ERROR "${listing} has no zelkora_layer(${layer} ... FILES ...)")
  endif()
  string(REGEX REPLACE "^zelkora_layer\\(${layer}( BELOW)?|FILES$" "" below "${call}")
  string(STRIP "${below}" below)
  string(REGEX REPLACE "[ \t\r\n]+" ";" below "${below}")
  set(below_${layer} ${below})
  set(listing_${layer} "${text}")
  list(APPEND layers ${layer})
endforeach()
# What each layer may include, through the layers below it.
foreach(layer ${layers})
  set(reach ${layer})
  set(todo ${below_${layer}})
  while(todo)
    list(POP_FRONT todo next)
    if(NOT next IN_LIST reach)
      list(APPEND reach ${next})
      list(APPEND todo ${below_${next}})
    endif()
  endwhile()
  set(reach_${layer} ${reach})
endforeach()

set(faults "")
file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/*.h ${ROOT}/*.cc)
foreach(file ${sources})
  string(FIND "${file}" "/" slash)
  if(slash EQUAL -1)
    set(layer "(top)")
    set(reach ${layers})
  else()
    string(SUBSTRING "${file}" 0 ${slash} layer)
    if(NOT layer IN_LIST layers)
      string(APPEND faults "\n  ${file} is in no layer")
      continue()
    endif()
    set(reach ${reach_${layer}})
    get_filename_component(name ${file} NAME)
    string(REGEX MATCH "[ \t\r\n(]${name}[ \t\r\n)]" listed "${listing_${layer}}")
    if(listed STREQUAL "")
      string(APPEND faults "\n  ${file} is listed by no layer")
    endif()
  endif()
  file(STRINGS ${ROOT}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*" "\\1" header
           "${line}")
    string(REGEX REPLACE "/.*" "" header_layer "${header}")
    # <header> is the system's unless its first folder is a layer's: <screens/x.h> reaches
    # the program's headers as "screens/x.h" does.
    if(line MATCHES "include[ \t]*<" AND NOT header_layer IN_LIST layers)
      continue()
    endif()
    if(NOT header_layer IN_LIST layers OR
       (NOT EXISTS ${ROOT}/${header} AND NOT header IN_LIST GENERATED))
      string(APPEND faults "\n  ${file} (${layer}) includes ${header}, which is in no layer")
    elseif(NOT header_layer IN_LIST reach)
      string(APPEND faults "\n  ${file} (${layer}) includes ${header} of ${header_layer}, "
             "a layer that ${layer} may not include")
    endif()
  endforeach()
endforeach()

if(NOT faults STREQUAL "")
  message(FATAL_ERROR "Includes against the layers:${faults}")
endif()

# Fails when a file of the program includes a header its layer may not reach.
#   cmake -DLAYERS=<layers.cmake> -DROOT=<src> -P check_layers.cmake
# LAYERS sets ZELKORA_LAYERS (the layer names), and per layer ZELKORA_FILES_<layer> (its
# files, named from ROOT as they are included) and ZELKORA_REACH_<layer> (the layers its
# files may include: itself and every layer below it). An include of a header that is in no
# layer fails too, so that a new header cannot slip past the check, and so does a file under
# ROOT that no layer lists (it would not be built).
cmake_minimum_required(VERSION 3.25)
include(${LAYERS})

foreach(layer ${ZELKORA_LAYERS})
  foreach(file ${ZELKORA_FILES_${layer}})
    set(layer_of_${file} ${layer})
  endforeach()
endforeach()

set(faults "")
foreach(layer ${ZELKORA_LAYERS})
  foreach(file ${ZELKORA_FILES_${layer}})
    file(STRINGS ${ROOT}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
      if(NOT DEFINED layer_of_${header})
        string(APPEND faults "\n  ${file} (${layer}) includes ${header}, which is in no layer")
      elseif(NOT layer_of_${header} IN_LIST ZELKORA_REACH_${layer})
        string(APPEND faults "\n  ${file} (${layer}) includes ${header} of ${layer_of_${header}}, "
               "a layer that ${layer} does not link")
      endif()
    endforeach()
  endforeach()
endforeach()

file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/*.h ${ROOT}/*.cc)
foreach(file ${sources})
  if(NOT DEFINED layer_of_${file})
    string(APPEND faults "\n  ${file} is in no layer")
  endif()
endforeach()

if(NOT faults STREQUAL "")
  message(FATAL_ERROR "Includes against the layers:${faults}")
endif()

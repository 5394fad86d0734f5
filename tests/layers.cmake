# Checks that every include in src/ runs down the layers, never up:
#   model    the table model; includes only the model
#   fast     fast paths; may use the model
#   query    the query language; may use the model and the fast paths
#   files    the reader and the writer; may use all of the above
#   sql      the query said in SQL; may use the model, the fast paths and
#            the query language
#   program  the driver and the platform layer; may use all of the above
#   compare  a query compared with a reference query, as data; may use all
#            of the above
#   explain  relquery-explain, a second program on the same core; may use
#            everything
#   web      the engine of the browser page (relquery and relquery-explain
#            answering an input together); may use everything
# Run as: cmake -DSOURCE_DIR=<src> -P layers.cmake
cmake_minimum_required(VERSION 3.25)

set(allowed_model model)
set(allowed_fast model fast)
set(allowed_query model fast query)
set(allowed_files model fast query files)
set(allowed_sql model fast query sql)
set(allowed_program model fast query files sql program)
set(allowed_compare model fast query files sql program compare)
set(allowed_explain model fast query files sql program compare explain)
set(allowed_web model fast query files sql program compare explain web)
set(layers model fast query files sql program compare explain web)

set(violations "")
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
foreach(source IN LISTS sources)
  string(REGEX MATCH "^[a-z]+" layer "${source}")
  if(NOT layer IN_LIST layers)
    string(APPEND violations "  ${source}: not in any layer's folder\n")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^#include \"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([^\"]*)\".*" "\\1" included "${line}")
    string(REGEX MATCH "^[a-z]+/" included_layer "${included}")
    string(REGEX REPLACE "/$" "" included_layer "${included_layer}")
    if(NOT included_layer IN_LIST allowed_${layer})
      string(APPEND violations "  ${source}: includes \"${included}\"\n")
    endif()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "includes that run up the layers or leave them:\n${violations}")
endif()
list(LENGTH sources count)
message(STATUS "${count} files, every include within the layers")

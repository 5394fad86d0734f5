# Puts the browser page together: the template page/relquery.html with its
# style, its scripts, the engine's script and the shipped examples in place,
# so that the page is one file that fetches nothing.
# Run as: cmake -DPAGE_DIR=<src/web/page> -DENGINE=<engine .js>
#               -DEXAMPLES_DIR=<examples> -DOUTPUT=<page> -P web_page.cmake
cmake_minimum_required(VERSION 3.25)

# Text put into a script element must not end it early, or open a comment
# that changes how the parser reads the rest of it.
function(read_script path variable)
  file(READ "${path}" text)
  string(TOLOWER "${text}" lowered)
  foreach(sequence IN ITEMS "</script" "<script" "<!--")
    string(FIND "${lowered}" "${sequence}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${path} holds \"${sequence}\", which cannot stand in an inline script")
    endif()
  endforeach()
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

function(escape_html text variable)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

file(READ "${PAGE_DIR}/page.css" PAGE_CSS)
read_script("${PAGE_DIR}/page.js" PAGE_JS)
read_script("${PAGE_DIR}/worker.js" WORKER_JS)
read_script("${ENGINE}" ENGINE_JS)

# Each example in a hidden text area (whose text is the file, escaped), and
# an entry for it in the list; the join example first, as the one shown.
file(GLOB examples "${EXAMPLES_DIR}/*.txt")
list(SORT examples)
list(FILTER examples EXCLUDE REGEX "/join\\.txt$")
list(PREPEND examples "${EXAMPLES_DIR}/join.txt")
set(EXAMPLE_OPTIONS "")
set(EXAMPLES "")
foreach(example IN LISTS examples)
  get_filename_component(name "${example}" NAME_WE)
  file(READ "${example}" text)
  escape_html("${text}" text)
  string(APPEND EXAMPLE_OPTIONS "<option value=\"${name}\">${name}</option>")
  string(APPEND EXAMPLES "<textarea hidden=\"hidden\" id=\"example-${name}\">${text}</textarea>\n")
endforeach()

configure_file("${PAGE_DIR}/relquery.html" "${OUTPUT}" @ONLY)

# Writes a C++ source holding the bytes of the icon files:
# quillmet::shell::embedded_window_icon() gives the first, and
# quillmet::shell::embedded_small_icons() the others (the sizes drawn for
# panels and title bars). Run as a script:
#   cmake -DINPUT=<png> -DSMALL=<png>|<png>... -DOUTPUT=<cpp> -P embed_icon.cmake
function(icon_array name file out_data out_found)
    if(EXISTS "${file}")
        file(READ "${file}" hex HEX)
    else()
        set(hex "")
    endif()
    string(LENGTH "${hex}" hex_length)
    if(hex_length EQUAL 0)
        set(${out_data} "" PARENT_SCOPE)
        set(${out_found} FALSE PARENT_SCOPE)
        return()
    endif()
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    set(${out_data} "const unsigned char ${name}[] = {${bytes}};\n" PARENT_SCOPE)
    set(${out_found} TRUE PARENT_SCOPE)
endfunction()

icon_array(icon_bytes "${INPUT}" data found)
if(found)
    set(body "return icon_bytes;")
else()
    set(body "return {};")
endif()

string(REPLACE "|" ";" small_files "${SMALL}")
set(small_entries "")
set(index 0)
foreach(small_file IN LISTS small_files)
    icon_array(small_${index} "${small_file}" small_data small_found)
    if(small_found)
        string(APPEND data "${small_data}")
        string(APPEND small_entries "std::span<const unsigned char>(small_${index}),")
    endif()
    math(EXPR index "${index} + 1")
endforeach()
if(small_entries STREQUAL "")
    set(small_body "return {};")
else()
    string(APPEND data "const std::span<const unsigned char> small_icons[] = {${small_entries}};\n")
    set(small_body "return small_icons;")
endif()

file(WRITE "${OUTPUT}.tmp"
"// Generated from resources/icons at build time. Do not edit.
#include \"shell/embedded_icon.hpp\"

namespace {
${data}
}  // namespace

std::span<const unsigned char> quillmet::shell::embedded_window_icon() {
    ${body}
}

std::span<const std::span<const unsigned char>> quillmet::shell::embedded_small_icons() {
    ${small_body}
}
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")

# Writes a C++ source holding the bytes of one file as
# quillmet::shell::embedded_window_icon(). Run as a script:
#   cmake -DINPUT=<png> -DOUTPUT=<cpp> -P embed_icon.cmake
if(EXISTS "${INPUT}")
    file(READ "${INPUT}" hex HEX)
else()
    set(hex "")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(LENGTH "${hex}" hex_length)
if(hex_length EQUAL 0)
    set(body "return {};")
    set(data "")
else()
    set(data "const unsigned char icon_bytes[] = {${bytes}};")
    set(body "return icon_bytes;")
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
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")

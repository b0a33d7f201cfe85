# Writes OUT, a C++ file that registers the bytes of IN as the resource NAME.
file(READ ${IN} _hex HEX)
string(LENGTH "${_hex}" _len)
math(EXPR _size "${_len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" _bytes "${_bytes}")
file(WRITE ${OUT} "// Generated from ${IN}; do not edit.
#include \"forms/resources.h\"

namespace {
const unsigned char kData[${_size} + 1] = {
${_bytes}0};
[[maybe_unused]] const bool kRegistered =
    (forms::resources::Register(\"${NAME}\", {kData, ${_size}}), true);
} // namespace
")

// The characters and words of the form description's text, and how its messages quote that
// text: shared by the lexer, the parser, the writer and the tree.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace forms::formtext::detail {

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
inline bool IsIdentStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
inline bool IsIdentChar(char c) {
    return IsIdentStart(c) || IsDigit(c);
}

// The value of each byte as a hex digit, -1 for any other.
inline constexpr auto kHexDigits = [] {
    std::array<std::int8_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
        t[c] = c >= '0' && c <= '9'   ? std::int8_t(c - '0')
               : c >= 'A' && c <= 'F' ? std::int8_t(c - 'A' + 10)
               : c >= 'a' && c <= 'f' ? std::int8_t(c - 'a' + 10)
                                      : std::int8_t(-1);
    }
    return t;
}();

inline int HexValue(char c) {
    return kHexDigits[static_cast<unsigned char>(c)];
}

// Names: compared as the format compares them, and checked before the writer writes one.
bool EqualsNoCase(std::string_view a, std::string_view b);
// Words that open or close a block; as a name they would be read back as structure.
bool IsKeyword(std::string_view s);
bool IsSimpleName(std::string_view s);
bool IsDottedName(std::string_view s);

// Text quoted into messages.
std::string HexCode(char32_t cp);
// Source text quoted into a message: bounded, valid UTF-8 even when the input is not, and with
// control characters (a NUL would cut the message short) written as U+FFFD.
std::string Excerpt(std::string_view s);
std::string DescribeCharAt(std::string_view s, std::size_t i);

} // namespace forms::formtext::detail

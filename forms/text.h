// UTF-8 text as the library reads it: one decoder, and the one rule for the direction a paragraph
// is laid out in. Backends draw in the direction they are given; they never guess it.
#pragma once

#include <cstddef>
#include <string_view>

namespace forms {

// The length of the well-formed UTF-8 sequence at s[i], with its character in `cp`; 0 where the
// bytes there are malformed (a stray continuation byte, a cut sequence, an overlong form, a
// surrogate, a value above U+10FFFF).
std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t& cp);
bool IsUtf8(std::string_view s);

enum class TTextDirection { tdNeutral, tdLeftToRight, tdRightToLeft };

// The direction of a character of its own: Hebrew, Arabic and the other right-to-left scripts'
// letters (and RLM, ALM) are right to left; letters of the other scripts (and LRM) left to right;
// digits of every script, punctuation, symbols, spaces, combining marks and format characters
// such as U+FEFF have none.
TTextDirection DirectionOfChar(char32_t cp);

// A paragraph's direction by its first character that has one, passing over what an isolate
// (U+2066..U+2069) encloses; malformed bytes have none. Neutral where no character has one.
TTextDirection DirectionOf(std::string_view utf8);
inline bool IsRightToLeft(std::string_view utf8) {
    return DirectionOf(utf8) == TTextDirection::tdRightToLeft;
}

} // namespace forms

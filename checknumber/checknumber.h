// The check number of a depositor identifier: a weighted sum of its 15 digits, modulo 99.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace checknumber {

// The rule: an identifier filled to kLength digits, each weighed by its position's weight, the sum
// modulo kModulus. The weights are two runs, not one: 15 down to 9, then 1 up to 8.
inline constexpr int kLength = 15;
inline constexpr int kModulus = 99;
inline constexpr std::array<std::int16_t, kLength> kWeights = {15, 14, 13, 12, 11, 10, 9, 1,
                                                               2,  3,  4,  5,  6,  7,  8};

// Raised for a character that is not a decimal digit; what() is
// "'<character>' is not a valid integer value" (no full stop), the character named as
// CharacterName says.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// `identifier` is UTF-8 text; a character is one code point, and a byte that does not start a
// well-formed UTF-8 sequence is one character named U+FFFD in the message. Fewer than 15
// characters are filled with "0" on the left; characters after the 15th are never read.
// Returns 0..98. Throws ConversionError naming the leftmost non-digit among the first 15.
std::int32_t ComputeCheckNumber(std::string_view identifier);

// ComputeCheckNumber without the exception, for callers to whom a failing identifier is as common
// as a good one: the check number, or -1 where ComputeCheckNumber throws.
std::int32_t CheckIdentifier(std::string_view identifier) noexcept;

// Whether a character would show nothing between the quotes of a message, or act on the text
// around it: the control characters (C0, DEL, C1), the line and paragraph separators, the format
// characters but for the visible concatenation marks (U+0600 and its kin), and the other default
// ignorable code points (variation selectors, fillers, tags).
bool IsInvisible(char32_t character) noexcept;

// A character as ConversionError's message names it: the character itself, U+FFFD for a byte
// that starts no well-formed sequence, or for an invisible one its code point as "U+XXXX" (four
// to six hexadecimal digits, U+200E, U+0000), so that the message reads the same anywhere.
class CharacterName {
public:
    CharacterName() = default;
    explicit CharacterName(char one) noexcept : text_{one}, size_(1) {}
    explicit CharacterName(std::string_view text) noexcept // at most kMost bytes
        : size_(static_cast<unsigned char>(text.size() < kMost ? text.size() : kMost)) {
        std::memcpy(text_, text.data(), size_);
    }
    std::string_view View() const noexcept { return {text_, size_}; }
    operator std::string_view() const noexcept { return View(); }
    friend bool operator==(const CharacterName& a, std::string_view b) noexcept {
        return a.View() == b;
    }

    static constexpr std::size_t kMost = 8; // "U+10FFFF"

private:
    char text_[kMost] = {};
    unsigned char size_ = 0;
};

// The name of the character that ConversionError's message names for `identifier`; empty when
// it does not fail.
CharacterName FailingCharacter(std::string_view identifier) noexcept;

// ConversionError's message is kConversionPrefix, the character, kConversionSuffix.
inline constexpr std::string_view kConversionPrefix = "'";
inline constexpr std::string_view kConversionSuffix = "' is not a valid integer value";

// The check number in decimal, with a leading "0" when that gives a single character
// (7 -> "07", 98 -> "98", -5 -> "-5").
std::string CheckNumberText(std::int32_t checkNumber);

} // namespace checknumber

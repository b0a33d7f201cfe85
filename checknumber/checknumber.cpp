#include "checknumber/checknumber.h"

#include <array>
#include <cstddef>

namespace checknumber {
namespace {

constexpr int kLength = 15;
constexpr int kModulus = 99;

// Two runs, not one: 15 down to 9, then 1 up to 8.
constexpr std::array<std::int32_t, kLength> kWeights = {15, 14, 13, 12, 11, 10, 9, 1,
                                                        2,  3,  4,  5,  6,  7,  8};

// Length in bytes of the well-formed UTF-8 sequence starting at s[i], or 0 when none starts there
// (a stray continuation byte, an overlong form, a surrogate, a value past U+10FFFF, a cut
// sequence).
std::size_t SequenceLength(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        return 1;
    }
    std::size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        if (b0 == 0xE0) {
            lo = 0xA0;
        } else if (b0 == 0xED) {
            hi = 0x9F;
        }
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        if (b0 == 0xF0) {
            lo = 0x90;
        } else if (b0 == 0xF4) {
            hi = 0x8F;
        }
    } else {
        return 0;
    }
    if (s.size() - i < len) {
        return 0;
    }
    if (byte(i + 1) < lo || byte(i + 1) > hi) {
        return 0;
    }
    for (std::size_t k = 2; k < len; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return len;
}

[[noreturn]] void Fail(std::string_view character) {
    std::string message;
    message.reserve(character.size() + 32);
    message += '\'';
    message += character;
    message += "' is not a valid integer value";
    throw ConversionError(message);
}

// Names the character at s[i] as the message shows it. The NUL character would cut the message
// short wherever it is read as a C string, so it is named as U+FFFD too.
[[noreturn]] void FailAt(std::string_view s, std::size_t i) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    const std::size_t len = SequenceLength(s, i);
    if (len == 0 || s[i] == '\0') {
        Fail(kReplacement);
    }
    Fail(s.substr(i, len));
}

} // namespace

std::int32_t ComputeCheckNumber(std::string_view identifier) {
    // A character is at least one byte, so an identifier of 15 bytes or more has its first 15
    // characters unpadded; only a shorter one needs counting, and then every byte is one
    // character unless the text holds non-ASCII bytes, which fail on their own anyway.
    std::int32_t sum = 0;
    if (identifier.size() >= kLength) {
        for (std::size_t p = 0; p < kLength; ++p) {
            const unsigned digit = static_cast<unsigned char>(identifier[p]) - unsigned{'0'};
            if (digit > 9) {
                FailAt(identifier, p);
            }
            sum += static_cast<std::int32_t>(digit) * kWeights[p];
        }
        return sum % kModulus;
    }

    // Shorter than 15 bytes: fewer than 15 characters. Each digit is one byte, so the first
    // non-digit byte is the leftmost non-digit character, whatever its encoded length.
    const std::size_t offset = kLength - identifier.size();
    for (std::size_t i = 0; i < identifier.size(); ++i) {
        const unsigned digit = static_cast<unsigned char>(identifier[i]) - unsigned{'0'};
        if (digit > 9) {
            FailAt(identifier, i);
        }
        sum += static_cast<std::int32_t>(digit) * kWeights[offset + i];
    }
    return sum % kModulus;
}

std::string CheckNumberText(std::int32_t checkNumber) {
    std::string text = std::to_string(checkNumber);
    if (text.size() == 1) {
        text.insert(text.begin(), '0');
    }
    return text;
}

} // namespace checknumber

#include "checknumber/checknumber.h"

#include "checknumber/digit_line.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <iterator>

namespace checknumber {
namespace {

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

// Whether each of the eight bytes is "0" to "9": high nibble 3, and adding 6 carries out of no
// low nibble.
constexpr bool AllDigits(std::uint64_t bytes) {
    constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ull, kThrees = 0x3030303030303030ull;
    constexpr std::uint64_t kSixes = 0x0606060606060606ull;
    return (bytes & kHigh) == kThrees && ((bytes + kSixes) & kHigh) == kThrees;
}

// Four 16-bit lanes, the highest first.
constexpr std::uint64_t Lanes(std::uint64_t l3, std::uint64_t l2, std::uint64_t l1,
                              std::uint64_t l0) {
    return (l3 << 48) | (l2 << 32) | (l1 << 16) | l0;
}

// The weights of eight bytes (byte 0 lowest) split into even and odd bytes, each set in reverse
// lane order, so that one multiplication sums the weighed lanes into the top lane.
constexpr std::uint64_t kHeadEven = Lanes(kWeights[0], kWeights[2], kWeights[4], kWeights[6]);
constexpr std::uint64_t kHeadOdd = Lanes(kWeights[1], kWeights[3], kWeights[5], kWeights[7]);
constexpr std::uint64_t kTailEven = Lanes(0, kWeights[9], kWeights[11], kWeights[13]);
constexpr std::uint64_t kTailOdd = Lanes(kWeights[8], kWeights[10], kWeights[12], kWeights[14]);

// The weighed sum of eight digit bytes. No lane overflows: four digits of at most 9 times
// weights of at most 15 stay far below 65536.
constexpr std::uint64_t WeighedSum(std::uint64_t bytes, std::uint64_t even, std::uint64_t odd) {
    constexpr std::uint64_t kLowBytes = 0x00FF00FF00FF00FFull;
    const std::uint64_t digits = bytes & 0x0F0F0F0F0F0F0F0Full;
    return (((digits & kLowBytes) * even) >> 48) + ((((digits >> 8) & kLowBytes) * odd) >> 48);
}

// The well-formed sequence of `len` bytes at `s`, as a code point.
char32_t Decode(const char* s, std::size_t len) {
    static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t code = static_cast<unsigned char>(s[0]) & kLeadBits[len];
    for (std::size_t k = 1; k < len; ++k) {
        code = (code << 6) | (static_cast<unsigned char>(s[k]) & 0x3F);
    }
    return code;
}

struct Range {
    char32_t first, last;
};

// In order; see IsInvisible.
constexpr Range kInvisible[] = {
    {0x0000, 0x001F},   {0x007F, 0x009F},   {0x00AD, 0x00AD},   {0x034F, 0x034F},
    {0x061C, 0x061C},   {0x115F, 0x1160},   {0x17B4, 0x17B5},   {0x180B, 0x180F},
    {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x206F},   {0x3164, 0x3164},
    {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFFB},
    {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};

// The character at s[i] as the message names it (see CharacterName).
[[gnu::noinline, gnu::cold]] CharacterName NamedCharacter(std::string_view s,
                                                          std::size_t i) noexcept {
    const std::size_t len = SequenceLength(s, i);
    if (len == 0) {
        return CharacterName("\xEF\xBF\xBD");
    }
    const char32_t code = Decode(s.data() + i, len);
    if (!IsInvisible(code)) {
        return CharacterName(s.substr(i, len));
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    char name[CharacterName::kMost] = {'U', '+'};
    std::size_t digits = code > 0xFFFFF ? 6 : code > 0xFFFF ? 5 : 4;
    for (std::size_t k = 0; k < digits; ++k) {
        name[2 + k] = kHex[(code >> (4 * (digits - 1 - k))) & 0xF];
    }
    return CharacterName(std::string_view(name, 2 + digits));
}

// The check number, or -1; inlined into both callers, so that ComputeCheckNumber pays no call.
[[gnu::always_inline]] inline std::int32_t Check(std::string_view identifier) noexcept {
    const auto* bytes = reinterpret_cast<const unsigned char*>(identifier.data());
    // A character is at least one byte, so an identifier of 15 bytes or more has its first 15
    // characters unpadded, and a shorter one has fewer than 15 characters. Every digit is one
    // byte, so the first byte that is not a digit starts the leftmost character that is not one,
    // whatever its encoded length.
    if (identifier.size() >= kLength) {
        // The usual case: test all 15 bytes at once, then weigh them.
        std::uint64_t head = 0, tail = 0;
        std::memcpy(&head, bytes, 8);
        std::memcpy(&tail, bytes + 7, 8);
        if constexpr (std::endian::native == std::endian::little) {
            if (AllDigits(head) && AllDigits(tail)) {
                // tail starts at position 8, which head has already weighed. The sum is at most
                // 1080: a 32-bit remainder is cheaper.
                const auto sum = static_cast<std::uint32_t>(WeighedSum(head, kHeadEven, kHeadOdd) +
                                                            WeighedSum(tail, kTailEven, kTailOdd));
                return static_cast<std::int32_t>(sum % kModulus);
            }
        }
    }
    const std::size_t n = identifier.size() < kLength ? identifier.size() : kLength;
    const std::size_t offset = kLength - n;
    std::int32_t sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned digit = unsigned{bytes[i]} - unsigned{'0'};
        if (digit > 9) {
            return -1;
        }
        sum += static_cast<std::int32_t>(digit) * kWeights[offset + i];
    }
    return sum % kModulus;
}

[[noreturn, gnu::noinline, gnu::cold]] void Fail(std::string_view character) {
    std::string message;
    message.reserve(kConversionPrefix.size() + character.size() + kConversionSuffix.size());
    message += kConversionPrefix;
    message += character;
    message += kConversionSuffix;
    throw ConversionError(message);
}

} // namespace

bool IsInvisible(char32_t character) noexcept {
    if (character < 0x80) { // what most failing identifiers have
        return character < 0x20 || character == 0x7F;
    }
    const Range* const end = std::end(kInvisible);
    const Range* r = std::lower_bound(std::begin(kInvisible), end, character,
                                      [](const Range& a, char32_t c) { return a.last < c; });
    return r != end && r->first <= character;
}

std::int32_t CheckIdentifier(std::string_view identifier) noexcept {
    return Check(identifier);
}

CharacterName FailingCharacter(std::string_view identifier) noexcept {
    const std::size_t n = identifier.size() < kLength ? identifier.size() : kLength;
    for (std::size_t i = 0; i < n; ++i) {
        const auto byte = static_cast<unsigned char>(identifier[i]);
        if (unsigned{byte} - unsigned{'0'} > 9) {
            // Visible ASCII, what most failing identifiers have, is itself.
            if (byte >= 0x20 && byte < 0x7F) {
                return CharacterName(identifier[i]);
            }
            return NamedCharacter(identifier, i);
        }
    }
    return {};
}

std::int32_t ComputeCheckNumber(std::string_view identifier) {
    const std::int32_t checkNumber = Check(identifier);
    if (checkNumber < 0) [[unlikely]] {
        Fail(FailingCharacter(identifier));
    }
    return checkNumber;
}

std::string CheckNumberText(std::int32_t checkNumber) {
    std::string text = std::to_string(checkNumber);
    if (text.size() == 1) {
        text.insert(text.begin(), '0');
    }
    return text;
}

} // namespace checknumber

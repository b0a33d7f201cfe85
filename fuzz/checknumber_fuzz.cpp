// Checks ComputeCheckNumber, CheckIdentifier, CheckDigitLine and CheckNumberText against a second,
// deliberately plain implementation of the same rule: same number or same message for any bytes.
#include "checknumber/checknumber.h"
#include "checknumber/digit_line.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Works out a check number from raw bytes by a plain route and aborts the process on the first
// disagreement with the library. Each input is decoded character by character into an Outcome,
// either a number or an error message, which is then compared with the throwing call, the
// non-throwing call and, from 16 bytes up, the fixed-length line check. The input is finally
// reread as int32 values to compare the number formatting. Nothing is kept between runs, so a
// result depends on the input bytes alone.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The defaults describe an ill-formed character: one byte is consumed, so decoding resumes at the
// very next byte and the caller's loop moves forward.
struct Character {
    char32_t code = 0;
    std::size_t size = 1; // bytes taken from the input
    bool wellFormed = false;
};

// Decodes by value rather than by lead-byte table, so it shares no shortcut with the library:
// overlong forms, surrogates and values past U+10FFFF fall out of the range checks.
Character DecodeFront(std::string_view s) {
    // Reads through unsigned char, since a signed char would turn bytes from 0x80 up negative and
    // break the comparisons. The caller must pass a non-empty view, as byte 0 is read unchecked.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return {lead, 1, true};
    }
    std::size_t size = 0;
    char32_t code = 0, smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        size = 2, code = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        size = 3, code = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        size = 4, code = lead & 0x07, smallest = 0x10000;
    } else {
        // Reached by a continuation byte (0x80 to 0xBF) standing first and by 0xF8 and above.
        return {};
    }
    // A sequence cut off by the end of the input is ill-formed; this test also keeps the loop
    // below inside the view.
    if (s.size() < size) {
        return {};
    }
    for (std::size_t i = 1; i < size; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return {};
        }
        code = (code << 6) | (byte(i) & 0x3F);
    }
    // Example: C0 80 gives code 0, below the smallest two-byte value 0x80, so it is refused; ED A0
    // 80 gives 0xD800, a surrogate, and is refused too.
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return {};
    }
    return {code, size, true};
}

struct Outcome {
    bool failed = false;
    std::int32_t number = 0;
    std::string message;
};

// Only the first 15 characters count, and the leftmost bad one decides the message. Shorter input
// is right-aligned, as if padded with zeros on the left, so empty input yields 0.
Outcome Reference(std::string_view input) {
    struct Decoded {
        Character character;
        std::string_view bytes;
    };
    std::vector<Decoded> characters;
    while (!input.empty() && characters.size() < 15) {
        const Character c = DecodeFront(input);
        characters.push_back({c, input.substr(0, c.size)});
        input.remove_prefix(c.size);
    }
    // Cannot wrap below zero, because the loop above stops at 15 characters.
    const std::size_t padding = 15 - characters.size();
    std::int32_t sum = 0;
    for (std::size_t p = 1; p <= 15; ++p) {
        std::int32_t digit = 0;
        if (p > padding) {
            const Decoded& d = characters[p - padding - 1];
            const char32_t code = d.character.code;
            if (!d.character.wellFormed || code < U'0' || code > U'9') {
                std::string message = "'";
                if (!d.character.wellFormed) {
                    // The raw byte would make the message invalid UTF-8, so U+FFFD stands in for
                    // it.
                    message.append(kReplacement);
                } else if (checknumber::IsInvisible(code)) {
                    char name[12];
                    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
                    message.append(name);
                } else {
                    message.append(d.bytes);
                }
                message.append("' is not a valid integer value");
                return {true, 0, message};
            }
            digit = static_cast<std::int32_t>(code - U'0');
        }
        // Weights run 15 down to 9 for positions 1 to 7, then 1 up to 8 for positions 8 to 15.
        // Example: "12" fills positions 14 and 15, giving 1*7 + 2*8 = 23. Fifteen nines sum to
        // 1080, and 1080 % 99 = 90.
        const std::int32_t weight =
            p <= 7 ? 16 - static_cast<std::int32_t>(p) : static_cast<std::int32_t>(p) - 7;
        sum += digit * weight;
    }
    return {false, sum % 99, {}};
}

std::string ReferenceText(std::int32_t value) {
    // Widened to 64 bits because the lowest int32 has no positive counterpart in 32 bits.
    std::int64_t magnitude = value;
    const bool negative = magnitude < 0;
    if (negative) {
        magnitude = -magnitude;
    }
    std::string text;
    // Runs at least once, so that 0 still produces a digit.
    do {
        text.insert(text.begin(), static_cast<char>('0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) {
        text.insert(text.begin(), '-');
    }
    // Pads after the sign is added: 7 becomes "07", while -5 already has two characters and stays
    // "-5".
    if (text.size() == 1) {
        text.insert(text.begin(), '0');
    }
    return text;
}

std::string Escaped(std::string_view s) {
    std::string out;
    for (const char ch : s) {
        const auto b = static_cast<unsigned char>(ch);
        // The backslash is escaped as well, so a literal \x41 in the input can't be mistaken for
        // an escaped byte.
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            out += ch;
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        }
    }
    return out;
}

[[noreturn]] void Mismatch(std::string_view input, const std::string& expected,
                           const std::string& got) {
    // Only the first 15 characters (at most 60 bytes) are read; the artifact has the rest.
    std::string shown = Escaped(input.substr(0, 64)) + '"';
    if (input.size() > 64) {
        shown.append("... (").append(std::to_string(input.size())).append(" bytes)");
    }
    std::fprintf(stderr, "input \"%s\n  expected: %s\n  got:      %s\n", shown.c_str(),
                 Escaped(expected).c_str(), Escaped(got).c_str());
    std::abort();
}

std::string Describe(const Outcome& o) {
    return o.failed ? "ConversionError \"" + o.message + "\"" : std::to_string(o.number);
}

void CheckText(std::int32_t value) {
    const std::string expected = ReferenceText(value);
    const std::string got = checknumber::CheckNumberText(value);
    if (got != expected) {
        Mismatch("CheckNumberText(" + std::to_string(value) + ")", expected, got);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const Outcome expected = Reference(input);
    Outcome got;
    try {
        got.number = checknumber::ComputeCheckNumber(input);
    } catch (const checknumber::ConversionError& e) {
        // The number is set to 0 as in a failed Reference, since the comparison below covers all
        // three fields.
        got = {true, 0, e.what()};
    } catch (const std::exception& e) {
        Mismatch(input, Describe(expected), std::string("other exception: ") + e.what());
    }
    if (got.failed != expected.failed || got.number != expected.number ||
        got.message != expected.message) {
        Mismatch(input, Describe(expected), Describe(got));
    }
    // The check without the exception agrees: -1 and the named character where it throws.
    const std::int32_t quiet = checknumber::CheckIdentifier(input);
    // The non-throwing call returns no text, so the message is rebuilt from its parts and must
    // equal the expected one in full.
    const std::string quietMessage = quiet < 0
                                         ? std::string(checknumber::kConversionPrefix) +
                                               std::string(checknumber::FailingCharacter(input)) +
                                               std::string(checknumber::kConversionSuffix)
                                         : std::string();
    if ((quiet < 0) != expected.failed || (quiet >= 0 && quiet != expected.number) ||
        quietMessage != expected.message) {
        Mismatch(input, Describe(expected),
                 "CheckIdentifier " + std::to_string(quiet) + " " + quietMessage);
    }
    // The 16-byte line check: the same number for 15 digits and a LF (or the CR of a CR LF), -1
    // for anything else.
    if (size >= 16) {
        const std::string_view line = input.substr(0, 16);
        const bool digits =
            line.substr(0, 15).find_first_not_of("0123456789") == std::string_view::npos;
        const Outcome first = Reference(line.substr(0, 15));
        // Both terminators are tried on the same line, so a line ending in LF must also give -1
        // when CR is asked for.
        for (const char end : {'\n', '\r'}) {
            const std::int32_t expectedLine = digits && line[15] == end ? first.number : -1;
            const std::int32_t gotLine = checknumber::CheckDigitLine(input.data(), end);
            if (gotLine != expectedLine) {
                Mismatch(line, "CheckDigitLine " + std::to_string(expectedLine),
                         "CheckDigitLine " + std::to_string(gotLine));
            }
        }
    }
    if (!got.failed) {
        const std::string text = checknumber::CheckNumberText(got.number);
        // A sum modulo 99 lies between 0 and 98, so its text is two characters long.
        if (text.size() != 2 || text != ReferenceText(got.number)) {
            Mismatch(input, "two digits " + ReferenceText(got.number), text);
        }
    }

    // The same bytes as int32 values reach every sign and width of CheckNumberText.
    for (std::size_t at = 0; at + sizeof(std::int32_t) <= size; at += sizeof(std::int32_t)) {
        std::int32_t value;
        // Copied bytewise because the data has no guaranteed alignment for an int32. One to three
        // bytes left at the end are skipped: 10 bytes give values at offsets 0 and 4.
        std::memcpy(&value, data + at, sizeof value);
        CheckText(value);
    }
    return 0;
}

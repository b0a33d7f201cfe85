/*
 * Holds the check number functions to the rule from two sides: tables of fixed identifiers with
 * the number, text or message expected, and thousands of generated ones compared with Reference, a
 * plain second reading that shares no code or constants with the library. Reference::Compute packs
 * either a number or an offending code point into one integer; ExpectMatchesReference unpacks it
 * and asks ComputeCheckNumber, CheckIdentifier and FailingCharacter for the same answer. The
 * generated tests draw from the random engine in their fixture. The last test holds CheckDigitLine
 * to ComputeCheckNumber for both line ends, and to -1 when one byte is wrong.
 */
#include "checknumber/checknumber.h"
#include "checknumber/digit_line.h"

#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

using checknumber::CheckIdentifier;
using checknumber::CheckNumberText;
using checknumber::ComputeCheckNumber;
using checknumber::ConversionError;
using checknumber::FailingCharacter;

struct KnownCase {
    std::string identifier;
    std::int32_t checkNumber;
    std::string text;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in KnownCase's namespace;
// without it a failing case is shown as the raw bytes of the struct.
void PrintTo(const KnownCase& c, std::ostream* os) {
    *os << '"' << c.identifier << '"';
}

class KnownResults : public testing::TestWithParam<KnownCase> {};

// CheckNumberText is given the computed number, not the expected one, so a wrong number usually
// fails the text check as well.
TEST_P(KnownResults, ComputesNumberAndText) {
    const KnownCase& c = GetParam();
    const std::int32_t number = ComputeCheckNumber(c.identifier);
    EXPECT_EQ(number, c.checkNumber);
    EXPECT_EQ(CheckNumberText(number), c.text);
    EXPECT_EQ(CheckIdentifier(c.identifier), c.checkNumber);
    EXPECT_EQ(FailingCharacter(c.identifier), "");
}

// The sums can be followed by hand: "12345" fills positions 11 to 15, which weigh 4 to 8, so 4 +
// 10 + 18 + 28 + 40 = 100, and 100 % 99 = 1. "58" gives 5 * 7 + 8 * 8 = 99, which must come out as
// 0.
INSTANTIATE_TEST_SUITE_P(
    Table, KnownResults,
    testing::Values(KnownCase{"", 0, "00"}, KnownCase{"0", 0, "00"}, KnownCase{"1", 8, "08"},
                    KnownCase{"10", 7, "07"}, KnownCase{"100", 6, "06"},
                    KnownCase{"12345", 1, "01"}, KnownCase{"0012345", 1, "01"},
                    KnownCase{"58", 0, "00"},               // sum 99
                    KnownCase{"000090000000000", 0, "00"},  // sum 99
                    KnownCase{"100000000000000", 15, "15"}, // position 1 weighs 15
                    KnownCase{"000000100000000", 9, "09"},  // position 7 weighs 9
                    KnownCase{"000000010000000", 1, "01"},  // position 8 weighs 1, not 8
                    KnownCase{"111111111111111", 21, "21"}, // weights add up to 120
                    KnownCase{"99999999999999", 54, "54"},  // fourteen nines
                    KnownCase{"999999999999999", 90, "90"}, // the largest sum, 1080
                    KnownCase{"123456789012345", 38, "38"},
                    KnownCase{"1234567890123456", 38, "38"}, // the 16th is never read
                    KnownCase{"123456789012345x", 38, "38"},
                    KnownCase{"123456789012345\xFF", 38, "38"}));

struct FailureCase {
    std::string identifier;
    std::string named; // the character the message must name, UTF-8
};

// PrintToString escapes bytes that are control characters or broken UTF-8, which many of these
// identifiers hold on purpose; streamed raw they would garble the test log.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.identifier);
}

class Failures : public testing::TestWithParam<FailureCase> {};

TEST_P(Failures, NamesTheLeftmostNonDigit) {
    const FailureCase& c = GetParam();
    try {
        ComputeCheckNumber(c.identifier);
        // FAIL returns from the test body, so the checks after the try block run only when the
        // exception was thrown.
        FAIL() << "no ConversionError for \"" << c.identifier << '"';
    } catch (const ConversionError& e) {
        EXPECT_EQ(std::string(e.what()), "'" + c.named + "' is not a valid integer value");
    }
    // The same character without the exception, and the same message from its parts.
    EXPECT_EQ(CheckIdentifier(c.identifier), -1);
    // Compared through CharacterName's own operator==, as text, so a length that is off by one
    // fails too.
    EXPECT_EQ(FailingCharacter(c.identifier), c.named);
    EXPECT_EQ(std::string(checknumber::kConversionPrefix) + c.named +
                  std::string(checknumber::kConversionSuffix),
              "'" + c.named + "' is not a valid integer value");
}

// Signs, spaces and a decimal point are refused like letters, so "-5" names "-" and is not read as
// a number. "1a2b" has two non-digits and must name the left one.
INSTANTIATE_TEST_SUITE_P(
    Ascii, Failures,
    testing::Values(FailureCase{"12a45", "a"}, FailureCase{"1a2b", "a"}, FailureCase{"12 45", " "},
                    FailureCase{" ", " "}, FailureCase{"-5", "-"}, FailureCase{"+7", "+"},
                    FailureCase{"12-45", "-"}, FailureCase{"$", "$"}, FailureCase{"x1", "x"},
                    FailureCase{"0X", "X"}, FailureCase{"f", "f"}, FailureCase{"1.5", "."},
                    FailureCase{"1/2", "/"}, FailureCase{"~", "~"},
                    // 15 characters exactly, the non-digit last; then a 16th that is not read
                    FailureCase{"12345678901234z", "z"}, FailureCase{"12345678901234z!", "z"}));

// A broken sequence may count as several characters, but only the first is named: both bytes of
// "\xC0\xAF" are U+FFFD, and the message shows one.
INSTANTIATE_TEST_SUITE_P(
    Unicode, Failures,
    testing::Values(FailureCase{"12ش45", "ش"},
                    FailureCase{"۱۲۳", "۱"}, // Extended Arabic-Indic digits are not digits
                    FailureCase{"١", "١"},   // nor Arabic-Indic ones
                    FailureCase{"1😀", "😀"},  // a four-byte character is one character
                    FailureCase{"\xFF", "\xEF\xBF\xBD"},               // not a lead byte
                    FailureCase{"1\x80", "\xEF\xBF\xBD"},              // stray continuation byte
                    FailureCase{"\xC0\xAF", "\xEF\xBF\xBD"},           // overlong
                    FailureCase{"\xED\xA0\x80", "\xEF\xBF\xBD"},       // surrogate
                    FailureCase{"\xE2\x82", "\xEF\xBF\xBD"},           // cut short
                    FailureCase{"\xF4\x90\x80\x80", "\xEF\xBF\xBD"})); // past U+10FFFF

// What shows nothing, or acts on the text around it (a CR, a direction override), is named by its
// code point; the characters beside them, spaces among them, keep the message as it was.
INSTANTIATE_TEST_SUITE_P(
    Invisible, Failures,
    testing::Values(FailureCase{std::string("1\0", 2), "U+0000"}, FailureCase{"\t1", "U+0009"},
                    FailureCase{"12\r", "U+000D"}, FailureCase{"\x1F", "U+001F"},
                    FailureCase{"\x7F", "U+007F"}, FailureCase{"\xC2\x80", "U+0080"},
                    FailureCase{"\xC2\x9F", "U+009F"}, FailureCase{"\xC2\xA0", "\xC2\xA0"},
                    FailureCase{"\xC2\xAD", "U+00AD"},      // soft hyphen
                    FailureCase{"\xD8\x80", "\xD8\x80"},    // Arabic number sign: drawn
                    FailureCase{"\xD8\x9C", "U+061C"},      // Arabic letter mark
                    FailureCase{"\xE2\x80\x8B", "U+200B"},  // zero width space
                    FailureCase{"\xE2\x80\x8C", "U+200C"},  // zero-width non-joiner
                    FailureCase{"1\xE2\x80\x8D", "U+200D"}, // zero-width joiner
                    FailureCase{"\xE2\x80\x8E"
                                "12",
                                "U+200E"},                       // left-to-right mark
                    FailureCase{"\xE2\x80\x8F", "U+200F"},       // right-to-left mark
                    FailureCase{"\xE2\x80\x90", "\xE2\x80\x90"}, // hyphen
                    FailureCase{"\xE2\x80\xA8", "U+2028"},       // line separator
                    FailureCase{"\xE2\x80\xAA", "U+202A"},
                    FailureCase{"\xE2\x80\xAE", "U+202E"},       // right-to-left override
                    FailureCase{"\xE2\x80\xAF", "\xE2\x80\xAF"}, // narrow no-break space
                    FailureCase{"\xE2\x81\xA0", "U+2060"},       // word joiner
                    FailureCase{"\xE2\x81\xA6", "U+2066"},
                    FailureCase{"\xE2\x81\xA9", "U+2069"}, // pop directional isolate
                    FailureCase{"\xEF\xB8\x8F", "U+FE0F"}, // variation selector
                    FailureCase{"\xEF\xBB\xBF"
                                "1",
                                "U+FEFF"}, // byte-order mark
                    FailureCase{"\xEF\xBF\xBB", "U+FFFB"},
                    FailureCase{"\xEF\xBF\xBC", "\xEF\xBF\xBC"}, // object replacement
                    FailureCase{"\xF3\xA0\x80\x81", "U+E0001"},  // language tag
                    FailureCase{"\xF3\xA0\xBF\xBF", "U+E0FFF"},
                    FailureCase{"\xF3\xA1\x80\x80", "\xF3\xA1\x80\x80"}));

TEST(CheckNumberText, PadsSingleCharacters) {
    // Padding goes by the length of the text, not by the value: -5 already has two characters and
    // gets no zero. The values outside 0..98 check that the function takes any int32_t; INT32_MIN
    // is there because its negation does not fit the type.
    const std::vector<std::pair<std::int32_t, std::string>> cases = {
        {0, "00"},  {7, "07"},    {9, "09"},  {10, "10"},   {98, "98"},
        {99, "99"}, {100, "100"}, {-5, "-5"}, {-10, "-10"}, {INT32_MIN, "-2147483648"}};
    for (const auto& [number, text] : cases) {
        EXPECT_EQ(CheckNumberText(number), text) << number;
    }
}

// An independent reading of the rule: decode into code points, pad with '0' to 15 characters,
// weigh the first 15 by position.
struct Reference {
    // The element type is char32_t, spelled through u32string. Each well-formed sequence gives one
    // code point, and each byte that starts none gives U+FFFD.
    static std::vector<std::u32string::value_type> Decode(const std::string& s) {
        std::vector<char32_t> out;
        std::size_t i = 0;
        while (i < s.size()) {
            // Plain char may be signed; without the cast a byte such as 0xD8 would be negative and
            // pass the test for values below 0x80.
            const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
            char32_t cp = 0;
            std::size_t n = 0;
            // The lead byte sets the length n and the top bits of cp. A continuation byte (0x80 to
            // 0xBF) or one from 0xF8 up matches no branch and leaves n at 0, which marks it as
            // broken.
            if (b(i) < 0x80) {
                cp = b(i);
                n = 1;
            } else if ((b(i) & 0xE0) == 0xC0) {
                cp = b(i) & 0x1F;
                n = 2;
            } else if ((b(i) & 0xF0) == 0xE0) {
                cp = b(i) & 0x0F;
                n = 3;
            } else if ((b(i) & 0xF8) == 0xF0) {
                cp = b(i) & 0x07;
                n = 4;
            }
            // The length is tested before the loop reads on, so a sequence cut short by the end of
            // the string never reads past it.
            bool ok = n > 0 && i + n <= s.size();
            for (std::size_t k = 1; ok && k < n; ++k) {
                ok = (b(i + k) & 0xC0) == 0x80;
                // Each continuation byte adds six bits. For D8 B4 the lead leaves 0x18, which
                // shifts to 0x600, and 0x34 completes it: U+0634.
                cp = (cp << 6) | (b(i + k) & 0x3F);
            }
            // Indexed by the sequence length: the smallest code point that needs that many bytes.
            // C0 AF decodes to 0x2F in two bytes, below 0x80, and is refused as overlong.
            static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
            if (ok && (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) {
                ok = false;
            }
            if (ok) {
                out.push_back(cp);
                i += n;
            } else {
                out.push_back(0xFFFD);
                // Only one byte is skipped, so the next is tried as a start of its own: E2 82
                // followed by "5" gives U+FFFD, U+FFFD and then the digit 5.
                i += 1;
            }
        }
        return out;
    }

    // Returns the check number, or the offending code point as a negative number - 1.
    static std::int64_t Compute(const std::string& s) {
        // The filling and the limit of 15 count code points, not bytes, which is why decoding
        // comes first.
        std::vector<char32_t> chars = Decode(s);
        while (chars.size() < 15) {
            chars.insert(chars.begin(), U'0');
        }
        std::int64_t sum = 0;
        for (int p = 1; p <= 15; ++p) {
            const char32_t c = chars[p - 1];
            if (c < U'0' || c > U'9') {
                // The extra 1 keeps U+0000 apart from a check number of 0: it becomes -1, and "a"
                // (97) becomes -98, so every failure is below zero.
                return -static_cast<std::int64_t>(c) - 1;
            }
            // The two runs of weights as a formula, not taken from kWeights, so that a wrong entry
            // there shows up: position 1 gives 15, 7 gives 9, 8 gives 1 and 15 gives 8.
            sum += static_cast<std::int64_t>(c - U'0') * (p <= 7 ? 16 - p : p - 7);
        }
        return sum % 99;
    }
};

// Encodes without checking its argument. The code points passed to it come out of Decode, which
// lets through no surrogate and nothing past U+10FFFF.
std::string Utf8(char32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

void ExpectMatchesReference(const std::string& identifier) {
    const std::int64_t expected = Reference::Compute(identifier);
    if (expected >= 0) {
        EXPECT_EQ(ComputeCheckNumber(identifier), expected) << identifier;
        EXPECT_EQ(CheckIdentifier(identifier), expected) << identifier;
        EXPECT_EQ(FailingCharacter(identifier), "") << identifier;
        return;
    }
    // Undoes the packing of Reference::Compute: -98 gives 97, the letter "a".
    const auto code = static_cast<char32_t>(-expected - 1);
    std::string named = Utf8(code);
    // Which characters are invisible is asked of the library itself, so this comparison cannot
    // tell whether that choice is right; the Invisible table above pins it with fixed examples.
    if (checknumber::IsInvisible(code)) {
        // The longest name, "U+10FFFF", takes nine bytes with its terminator. %04X pads to four
        // digits but does not cut longer ones: U+0000, U+E0001.
        char name[12];
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
        named = name;
    }
    EXPECT_EQ(CheckIdentifier(identifier), -1) << testing::PrintToString(identifier);
    EXPECT_EQ(FailingCharacter(identifier), named) << testing::PrintToString(identifier);
    try {
        const std::int32_t got = ComputeCheckNumber(identifier);
        ADD_FAILURE() << "expected a failure naming " << named << ", got " << got;
    } catch (const ConversionError& e) {
        EXPECT_EQ(std::string(e.what()), "'" + named + "' is not a valid integer value");
    }
}

class Generated : public testing::Test {
protected:
    // The fixture is built anew for each test, so each starts from this seed and draws the same
    // values whichever other tests run.
    std::mt19937 rng{20261218};
    std::string Digits(std::size_t n) {
        std::uniform_int_distribution<int> digit(0, 9);
        std::string s;
        for (std::size_t i = 0; i < n; ++i) {
            s += static_cast<char>('0' + digit(rng));
        }
        return s;
    }
    // Both ends are included: 0 gives the empty identifier, and max itself can come up.
    std::size_t Length(std::size_t max) {
        return std::uniform_int_distribution<std::size_t>(0, max)(rng);
    }
};

TEST_F(Generated, DigitsMatchTheReference) {
    for (int i = 0; i < 20000; ++i) {
        // Lengths up to 20 cover the empty, the filled, the exact and the overlong identifier in
        // one loop.
        ExpectMatchesReference(Digits(Length(20)));
    }
}

TEST_F(Generated, LeadingZerosChangeNothing) {
    for (int i = 0; i < 5000; ++i) {
        const std::string id = Digits(Length(14));
        const std::int32_t base = ComputeCheckNumber(id);
        // Stops at 15 characters in all: one more zero would push the last digit out of the part
        // that is read. With 14 digits only z = 1 is tried, with none z runs from 1 to 15.
        for (std::size_t z = 1; id.size() + z <= 15; ++z) {
            ASSERT_EQ(ComputeCheckNumber(std::string(z, '0') + id), base) << id << " + " << z;
        }
    }
}

TEST_F(Generated, CharactersAfterTheFifteenthAreIgnored) {
    // The NUL needs the counting constructor: a std::string made from the literal "\0" would be
    // empty and test nothing.
    const std::vector<std::string> tails = {
        "0", "9", "a", " ", "ش", "\xFF", std::string(1, '\0'), "😀 and more"};
    for (int i = 0; i < 2000; ++i) {
        const std::string id = Digits(15);
        const std::int32_t base = ComputeCheckNumber(id);
        for (const std::string& tail : tails) {
            ASSERT_EQ(ComputeCheckNumber(id + tail), base) << id << tail;
        }
    }
}

TEST_F(Generated, AnyBytesMatchTheReference) {
    // Mostly digits with a scattering of ASCII, Persian, emoji and broken sequences.
    const std::vector<std::string> pieces = {
        "0",    "5",           "9",        "a",    " ",
        "-",    "ش",           "۵",        "😀",    "\x80",
        "\xC3", "\xE2\x82",    "\xF0\x9F", "\xFF", std::string(1, '\0'),
        "\t",   "\xE2\x80\x8E"};
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::bernoulli_distribution odd(0.15);
    for (int i = 0; i < 20000; ++i) {
        std::string id;
        const std::size_t n = Length(18);
        // Counts pieces, not characters. Neighbours can join into something well-formed, as
        // "\xE2\x82" and "\x80" make U+2080, or break each other, so sequences arise that the list
        // does not spell out.
        for (std::size_t k = 0; k < n; ++k) {
            id += odd(rng) ? pieces[pick(rng)] : Digits(1);
        }
        ExpectMatchesReference(id);
    }
}

TEST(Results, AlwaysBelowTheModulus) {
    // Every single-digit identifier at every position: 0..98 and never 99.
    for (int pos = 0; pos < 15; ++pos) {
        for (char d = '0'; d <= '9'; ++d) {
            // The other fourteen positions keep their nines, so the sums stay near the top of the
            // range. A 3 in the first place gives 1080 - 6 * 15 = 990, a multiple of 99 that must
            // come out as 0.
            std::string id(15, '9');
            id[pos] = d;
            const std::int32_t n = ComputeCheckNumber(id);
            EXPECT_GE(n, 0);
            EXPECT_LE(n, 98);
        }
    }
}

} // namespace

namespace {

// The fast path tests eight bytes at a time; the bytes right beside "0" and "9", and bytes with a
// digit's low nibble under another high nibble, must fail at every position.
TEST(Failures, NeighboursOfTheDigitsFailAtEveryPosition) {
    // '\x10', 'p' and '\xB0' share the low nibble of "0". The expected names differ in kind: 0x10
    // is a control character, named by its code point, and 0xB0 between ASCII digits is a stray
    // continuation byte, named U+FFFD.
    const std::vector<std::pair<char, std::string>> neighbours = {
        {'/', "/"},         {':', ":"}, {'@', "@"},
        {'\x10', "U+0010"}, {'p', "p"}, {'\xB0', "\xEF\xBF\xBD"}};
    for (std::size_t p = 0; p < 15; ++p) {
        for (const auto& [byte, named] : neighbours) {
            std::string id = "123456789012345";
            id[p] = byte;
            try {
                checknumber::ComputeCheckNumber(id);
                ADD_FAILURE() << "no failure with byte " << int(byte) << " at " << p;
            } catch (const checknumber::ConversionError& e) {
                EXPECT_EQ(std::string(e.what()), "'" + named + "' is not a valid integer value")
                    << "position " << p;
            }
        }
    }
}

} // namespace

namespace {

// The 16-byte line check: the library's number for 15 digits and a LF (or the CR of a CR LF),
// -1 for anything else, the bytes beside "0" and "9" and a wrong 16th byte among them.
TEST(DigitLine, AgreesWithTheLibraryAndRefusesEveryOtherLine) {
    std::mt19937 rng(20261218);
    std::uniform_int_distribution<int> digit(0, 9);
    std::vector<std::string> lines = {"000000000000000\n", "999999999999999\n",
                                      "100000000000000\n", "000000010000000\n",
                                      "000000000000001\n", "123456789012345\n"};
    for (int i = 0; i < 20000; ++i) {
        std::string line(15, '0');
        for (char& c : line) {
            c = static_cast<char>('0' + digit(rng));
        }
        lines.push_back(line + "\n");
    }
    // Taken by non-const reference because the 16th byte is rewritten in place; each line is tried
    // with both ends, and each end must be refused when the other is asked for.
    for (std::string& line : lines) {
        const std::int32_t expected = ComputeCheckNumber(std::string_view(line).substr(0, 15));
        // CheckDigitLine needs 16 readable bytes, which is exactly the length of each string here.
        ASSERT_EQ(checknumber::CheckDigitLine(line.data()), expected) << line;
        EXPECT_EQ(checknumber::CheckDigitLine(line.data(), '\r'), -1) << line;
        line[15] = '\r'; // the CR of a CR LF
        ASSERT_EQ(checknumber::CheckDigitLine(line.data(), '\r'), expected) << line;
        EXPECT_EQ(checknumber::CheckDigitLine(line.data()), -1) << line;
    }

    const std::string good = "123456789012345\n";
    for (std::size_t p = 0; p < 15; ++p) {
        // In the SSE2 form '0' is subtracted from each byte and the result compared unsigned with
        // 9, so bytes below "0" wrap to large values: '/' becomes 0xFF and NUL 0xD0. A line end
        // that comes too early must fail the same way.
        for (const char byte : {'/', ':', '@', '\x10', 'p', '\xB0', '\0', '\n', '\r', ' '}) {
            std::string line = good;
            line[p] = byte;
            EXPECT_EQ(checknumber::CheckDigitLine(line.data()), -1)
                << "byte " << int(byte) << " at " << p;
        }
    }
    // The 16th byte must equal the line end exactly. '\t' and '\x0B' lie on either side of LF,
    // '\x8A' is LF with the high bit set, and '0' and '5' make a line of 16 digits.
    for (const char last : {'\r', '\0', '\t', '0', '5', '\x0B', '\x8A'}) {
        std::string line = good;
        line[15] = last;
        EXPECT_EQ(checknumber::CheckDigitLine(line.data()), -1) << "16th byte " << int(last);
    }
}

} // namespace

// The one rule for a paragraph's direction, at its edges, and the UTF-8 decoder under it.
#include "forms/text.h"

#include <gtest/gtest.h>
#include <string>

using forms::TTextDirection;

namespace {

// Short names keep each row of the table on one line.
constexpr TTextDirection N = TTextDirection::tdNeutral;
constexpr TTextDirection L = TTextDirection::tdLeftToRight;
constexpr TTextDirection R = TTextDirection::tdRightToLeft;

struct DirectionCase {
    const char* name;
    std::string text;
    TTextDirection direction;
};

// Digits, punctuation, symbols and combining marks are passed over, while the invisible marks LRM,
// RLM and ALM count as characters with a direction. Text inside an isolate is skipped up to its
// closing mark: in "isolated Persian, then Latin" the Persian word is ignored and "ok" decides. An
// isolate that is never closed hides the rest, which leaves the text neutral.
TEST(TextDirection, IsTheFirstCharacterThatHasOne) {
    // Malformed bytes have no direction and must not swallow what follows: after the cut sequence
    // E2 82 the 'z' still decides.
    const DirectionCase cases[] = {
        {"Persian caption", "رقم کنترلي", R},
        {"Hebrew", "שלום", R},
        {"Latin", "Check number", L},
        {"Greek", "λόγος", L},
        {"Cyrillic", "число", L},
        {"CJK", "数字", L},
        {"empty", "", N},
        {"ASCII digits and punctuation", "01 - 98.", N},
        {"digits before a Persian word", "12 رقم", R},
        {"Latin before a Persian word", "OK رقم", L},
        {"guillemets around Persian", "«رقم»", R},
        {"the error sentence quoting a Persian letter", "'ش' is not a valid integer value.", R},
        {"Arabic-Indic digits", "\u0661\u0662\u0663", N},
        {"Extended Arabic-Indic (Persian) digits", "۱۲۳", N},
        {"Persian digits before a word", "۱۲ تائيد", R},
        {"Persian digits before Latin", "۱۲ OK", L},
        {"Arabic thousands separator and percent", "\u066C\u066A", N},
        {"Arabic comma", "\u060C", N},
        {"combining marks alone", "\u064E\u0651", N},
        {"U+FEFF before Latin", "\uFEFFabc", L},
        {"U+FEFF before Persian", "\uFEFFرقم", R},
        {"U+FEFF alone", "\uFEFF", N},
        {"presentation form", "\uFEE0", R},
        {"LRM before Persian", "\u200Eرقم", L},
        {"RLM before Latin", "\u200Fabc", R},
        {"ALM", "\u061C1", R},
        {"isolated Persian, then Latin", "\u2067رقم\u2069 ok", L},
        {"isolate never closed", "\u2068رقم", N},
        {"spaces, tabs, line breaks", " \t\r\n", N},
        {"symbols and arrows", "→ © ± €", N},
        {"malformed bytes before Persian", "\xC3\x28\x80رقم", R},
        {"a cut sequence before Latin", "\xE2\x82z", L},
        {"only malformed bytes", "\xFF\xFE\xC0\xAF", N},
        {"an overlong slash", "\xC0\xAF", N},
        {"a surrogate encoded", "\xED\xA0\x80", N},
        {"right-to-left outside the first plane", "\xF0\x90\xA4\x80", R},
    };
    for (const DirectionCase& c : cases) {
        EXPECT_EQ(forms::DirectionOf(c.text), c.direction) << c.name;
        // Neutral text gives false, just as left-to-right text does; only DirectionOf tells the
        // two apart.
        EXPECT_EQ(forms::IsRightToLeft(c.text), c.direction == R) << c.name;
    }
}

struct DecodeCase {
    const char* name;
    std::string bytes;
    std::size_t length; // 0: malformed
    char32_t cp;
};

// For example, D8 B4 gives 0x18 << 6 | 0x34 = 0x634, the letter 'ش'. E0 80 AF would give 0x2F,
// which fits in one byte, so the longer form is refused; F4 90 80 80 would give 0x110000, just
// past the last character.
TEST(Utf8, DecodesWellFormedSequencesAndRefusesTheRest) {
    // The NUL row builds its string by length, because a literal "\0" would convert to an empty
    // string.
    const DecodeCase cases[] = {
        {"ASCII", "a", 1, U'a'},
        {"NUL", std::string(1, '\0'), 1, 0},
        {"two bytes", "\xD8\xB4", 2, U'ش'},
        {"three bytes", "\xE2\x82\xAC", 3, U'€'},
        {"four bytes", "\xF0\x9F\x98\x80", 4, U'\U0001F600'},
        {"the last character", "\xF4\x8F\xBF\xBF", 4, U'\U0010FFFF'},
        {"above U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
        {"a continuation byte alone", "\x80", 0, 0},
        {"a cut sequence", "\xE2\x82", 0, 0},
        {"a lead byte then ASCII", "\xC3(", 0, 0},
        {"overlong", "\xE0\x80\xAF", 0, 0},
        {"a surrogate", "\xED\xB0\x80", 0, 0},
        {"a five-byte lead", "\xF8\x88\x80\x80\x80", 0, 0},
    };
    for (const DecodeCase& c : cases) {
        char32_t cp = 0;
        EXPECT_EQ(forms::DecodeUtf8(c.bytes, 0, cp), c.length) << c.name;
        // For malformed input the test says nothing about what cp holds afterwards; the 0 in those
        // rows is only a filler.
        if (c.length != 0) {
            EXPECT_EQ(cp, c.cp) << c.name;
        }
        // Each well-formed row is exactly one sequence, so its length equals the size. Malformed
        // rows have length 0 but at least one byte, so false is expected.
        EXPECT_EQ(forms::IsUtf8(c.bytes), c.length == c.bytes.size()) << c.name;
    }
}

} // namespace

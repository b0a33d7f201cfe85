/*
 * Reads UTF-8 one character at a time and derives a paragraph's direction from it. DecodeUtf8 is
 * the step under both IsUtf8, which gives up at the first malformed byte, and DirectionOf, which
 * steps over it. DirectionOf hands the characters outside isolates to DirectionOfChar until one
 * has a direction; that function looks them up in the range tables of the unnamed namespace.
 * Nothing is kept between calls.
 */
#include "forms/text.h"

#include <initializer_list>

namespace forms {

// The caller keeps i below s.size(), since s[i] is read before any test. The lead byte gives the
// length, the top bits and the least value that length may encode; each later byte adds six bits:
// E2 82 AC gives 0x2, 0x82, then 0x20AC. When 0 is returned, cp may hold a partial value.
std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t& cp) {
    const auto c0 = static_cast<unsigned char>(s[i]);
    if (c0 < 0x80) {
        cp = c0;
        return 1;
    }
    std::size_t n = 0;
    char32_t least = 0;
    if ((c0 & 0xE0) == 0xC0) {
        n = 2, cp = c0 & 0x1F, least = 0x80;
    } else if ((c0 & 0xF0) == 0xE0) {
        n = 3, cp = c0 & 0x0F, least = 0x800;
    } else if ((c0 & 0xF8) == 0xF0) {
        n = 4, cp = c0 & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    // Keeps the loop below inside the view; with i below the size, the subtraction cannot wrap.
    if (s.size() - i < n) {
        return 0;
    }
    for (std::size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) {
            return 0;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    // C0 80, for example, decodes to 0, which is under its length's least value 0x80 and so
    // overlong.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    return n;
}

bool IsUtf8(std::string_view s) {
    char32_t cp = 0;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = DecodeUtf8(s, i, cp);
        if (n == 0) {
            return false;
        }
        i += n;
    }
    return true;
}

namespace {

struct Range {
    // Both ends belong to the range; a single character has them equal.
    char32_t first, last;
};

bool In(char32_t cp, std::initializer_list<Range> ranges) {
    for (const Range& r : ranges) {
        if (cp >= r.first && cp <= r.last) {
            return true;
        }
    }
    return false;
}

// Inside the right-to-left blocks: digits, separators, marks and signs that take the direction of
// what surrounds them.
bool WeakInRightToLeftBlock(char32_t cp) {
    return In(cp, {{0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2}, {0x05C4, 0x05C5},
                   {0x05C7, 0x05C7}, {0x0600, 0x0607}, {0x0609, 0x060A}, {0x060C, 0x060C},
                   {0x060E, 0x061A}, {0x064B, 0x066C}, {0x0670, 0x0670}, {0x06D6, 0x06E4},
                   {0x06E7, 0x06ED}, {0x06F0, 0x06F9}, {0x0711, 0x0711}, {0x0730, 0x074A},
                   {0x07A6, 0x07B0}, {0x07EB, 0x07F5}, {0x0816, 0x082D}, {0x0859, 0x085B},
                   {0x0890, 0x089F}, {0x08CA, 0x08FF}, {0xFB1E, 0xFB1E}, {0xFD3E, 0xFD3F},
                   {0xFDFD, 0xFDFF}});
}

bool RightToLeftBlock(char32_t cp) {
    return In(cp, {{0x0590, 0x08FF},
                   {0xFB1D, 0xFDFF},
                   {0xFE70, 0xFEFC},
                   {0x10800, 0x10FFF},
                   {0x1E800, 0x1EFFF}});
}

// Outside those blocks: what has no direction; every other character is a left-to-right letter.
bool NeutralElsewhere(char32_t cp) {
    if (cp < 0x80) {
        return !((cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z'));
    }
    // The gaps are letters: U+00AA, U+00B5 and U+00BA are left out, so they count as left to
    // right.
    return In(cp, {{0x0080, 0x00A9}, {0x00AB, 0x00B4}, {0x00B6, 0x00B9}, {0x00BB, 0x00BF},
                   {0x00D7, 0x00D7}, {0x00F7, 0x00F7}, {0x02B9, 0x02BA}, {0x02C2, 0x02CF},
                   {0x02D2, 0x02DF}, {0x02E5, 0x02ED}, {0x02EF, 0x036F}, {0x2000, 0x200D},
                   {0x2010, 0x2070}, {0x2074, 0x207E}, {0x2080, 0x208E}, {0x20A0, 0x20FF},
                   {0x2190, 0x2BFF}, {0x3000, 0x3004}, {0x3008, 0x3020}, {0xFE00, 0xFE6F},
                   {0xFEFF, 0xFEFF}, {0xFF01, 0xFF20}, {0xFF3B, 0xFF40}, {0xFF5B, 0xFF65},
                   {0xFFF0, 0xFFFF}});
}

} // namespace

TTextDirection DirectionOfChar(char32_t cp) {
    if (cp == 0x200E) {
        return TTextDirection::tdLeftToRight; // LRM
    }
    // RLM needs this test: it lies outside the right-to-left blocks and just past the neutral
    // range ending at U+200D, so it would come out left to right.
    if (cp == 0x200F || cp == 0x061C) {
        return TTextDirection::tdRightToLeft; // RLM, ALM
    }
    if (RightToLeftBlock(cp)) {
        return WeakInRightToLeftBlock(cp) ? TTextDirection::tdNeutral
                                          : TTextDirection::tdRightToLeft;
    }
    return NeutralElsewhere(cp) ? TTextDirection::tdNeutral : TTextDirection::tdLeftToRight;
}

TTextDirection DirectionOf(std::string_view utf8) {
    int isolated = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        const std::size_t n = DecodeUtf8(utf8, i, cp);
        if (n == 0) {
            // Moves one byte only, so that a good character right after a bad lead byte is still
            // seen.
            ++i;
            continue;
        }
        i += n;
        if (cp >= 0x2066 && cp <= 0x2068) {
            ++isolated;
        } else if (cp == 0x2069) {
            // A closing mark without an opener must not take the count below zero, or later text
            // would never count as outside. An isolate left open hides the rest of the text.
            isolated = isolated > 0 ? isolated - 1 : 0;
        } else if (isolated == 0) {
            if (const TTextDirection d = DirectionOfChar(cp); d != TTextDirection::tdNeutral) {
                return d;
            }
        }
    }
    return TTextDirection::tdNeutral;
}

} // namespace forms

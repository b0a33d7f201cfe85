/*
 * Tests names by ASCII rules and turns characters or source text into pieces for messages. A
 * dotted name passes when each part between dots passes the simple test. The quoting functions
 * read text through DecodeUtf8, where a length of 0 marks a malformed sequence. No state is kept
 * between calls.
 */
#include "forms/formtext_syntax.h"

#include "forms/text.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace forms::formtext::detail {

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        // Only A to Z are folded, so the result does not depend on the locale, and bytes of
        // multibyte characters must match exactly.
        if (x >= 'A' && x <= 'Z') {
            x = static_cast<char>(x - 'A' + 'a');
        }
        if (y >= 'A' && y <= 'Z') {
            y = static_cast<char>(y - 'A' + 'a');
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

bool IsKeyword(std::string_view s) {
    return EqualsNoCase(s, "object") || EqualsNoCase(s, "inherited") || EqualsNoCase(s, "inline") ||
           EqualsNoCase(s, "end");
}

bool IsSimpleName(std::string_view s) {
    if (s.empty() || !IsIdentStart(s[0])) {
        return false;
    }
    for (char c : s) {
        if (!IsIdentChar(c)) {
            return false;
        }
    }
    return true;
}

bool IsDottedName(std::string_view s) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = s.find('.', start);
        // Without a further dot, npos makes substr take the rest. "a..b" and "a." fail because an
        // empty part is no simple name.
        if (!IsSimpleName(s.substr(start, dot == std::string_view::npos ? dot : dot - start))) {
            return false;
        }
        if (dot == std::string_view::npos) {
            return true;
        }
        start = dot + 1;
    }
}

std::string HexCode(char32_t cp) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out = "U+";
    // Four digits up to 0xFFFF, six above: 0x41 gives U+0041, 0x1F600 gives U+01F600.
    for (int shift = cp > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4) {
        out += kDigits[(cp >> shift) & 0xF];
    }
    return out;
}

std::string Excerpt(std::string_view s) {
    constexpr int kMaxChars = 32;
    std::string out;
    int count = 0;
    for (std::size_t i = 0; i < s.size(); ++count) {
        // Counts characters, not bytes, so the cut never splits a sequence; a text of exactly 32
        // characters gets no dots.
        if (count == kMaxChars) {
            out += "...";
            break;
        }
        char32_t cp;
        const std::size_t n = DecodeUtf8(s, i, cp);
        if (n == 0 || cp < 0x20 || cp == 0x7F) {
            out += "\xEF\xBF\xBD";
            // A malformed byte is stepped over alone, so the loop always advances.
            i += n == 0 ? 1 : n;
        } else {
            out.append(s.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string DescribeCharAt(std::string_view s, std::size_t i) {
    // The caller must pass i below s.size(). Unsigned, so that bytes from 0x80 up index kDigits
    // correctly.
    const auto c = static_cast<unsigned char>(s[i]);
    if (c > 0x20 && c < 0x7F) {
        return std::string("'") + static_cast<char>(c) + "'";
    }
    char32_t cp;
    const std::size_t n = DecodeUtf8(s, i, cp);
    if (n == 0) {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        return std::string("byte 0x") + kDigits[c >> 4] + kDigits[c & 0xF];
    }
    // Space, DEL and the control characters show nothing between quotes, so only their code is
    // given.
    if (cp < 0xA0) {
        return HexCode(cp);
    }
    // Appended, not '+': GCC 12 takes the insertion at the front for an overlapping copy.
    std::string quoted = "'";
    quoted.append(s.substr(i, n));
    quoted += "' (" + HexCode(cp) + ")";
    return quoted;
}

} // namespace forms::formtext::detail

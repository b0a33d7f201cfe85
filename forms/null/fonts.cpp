// Font metrics without a font: every character of a line as wide as half the em, marks and
// format characters as nothing, the line 1.2 em high. Deterministic, so that geometry a test
// checks does not depend on the faces a machine has.
#include "forms/null/canvas.h"
#include "forms/text.h"

#include <algorithm>

namespace forms::null {

namespace {
// Characters that take no room of their own: Arabic marks, joiners and direction marks.
bool Zero(char32_t c) {
    return (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF ||
           (c >= 0x0300 && c <= 0x036F);
}
} // namespace

TSize MeasureText(const TFont& font, const std::string& text) {
    const int h = font.Height();
    const int em = std::max(1, h < 0 ? -h : h * 4 / 5);
    int units = 0;
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const std::size_t n = DecodeUtf8(text, i, c);
        units += n == 0 || !Zero(c) ? 1 : 0; // a malformed byte draws as a replacement character
        i += n == 0 ? 1 : n;
    }
    return {units * em / 2, em * 6 / 5};
}

} // namespace forms::null

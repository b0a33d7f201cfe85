/*
 * Turns the library's colours into RGB, measures how far two of them stand apart, and finds
 * colours by name. ColorToRGB reorders the bytes of a plain colour and sends a system colour to
 * the backend, while ClassicSystemColorRGB answers from the fixed palette here. ReadableTextColor
 * resolves its colours through ColorToRGB and weighs them with ContrastRatio. Palette rows are
 * found by position, so their order must match the SystemColor indices in types.h.
 */
#include "forms/types.h"

#include "forms/backend.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace forms {
namespace {

// The classic system palette, 0x00RRGGBB.
constexpr std::array<std::uint32_t, 21> kSystemColors = {
    0xC8C8C8, // scroll bar
    0x000000, // background
    0x99B4D1, // active caption
    0xBFCDDB, // inactive caption
    0xF0F0F0, // menu
    0xFFFFFF, // window
    0x646464, // window frame
    0x000000, // menu text
    0x000000, // window text
    0x000000, // caption text
    0xB4B4B4, // active border
    0xF4F7FC, // inactive border
    0xABABAB, // app work space
    0x3399FF, // highlight
    0xFFFFFF, // highlight text
    0xF0F0F0, // button face
    0xA0A0A0, // button shadow
    0x6D6D6D, // gray text
    0x000000, // button text
    0x434E54, // inactive caption text
    0xFFFFFF, // button highlight
};

constexpr std::pair<std::string_view, TColor> kColorNames[] = {
    {"clBlack", clBlack},
    {"clMaroon", clMaroon},
    {"clGreen", clGreen},
    {"clOlive", clOlive},
    {"clNavy", clNavy},
    {"clPurple", clPurple},
    {"clTeal", clTeal},
    {"clGray", clGray},
    {"clSilver", clSilver},
    {"clRed", clRed},
    {"clLime", clLime},
    {"clYellow", clYellow},
    {"clBlue", clBlue},
    {"clFuchsia", clFuchsia},
    {"clAqua", clAqua},
    {"clWhite", clWhite},
    {"clNone", clNone},
    {"clScrollBar", clScrollBar},
    {"clBackground", clBackground},
    {"clActiveCaption", clActiveCaption},
    {"clInactiveCaption", clInactiveCaption},
    {"clMenu", clMenu},
    {"clWindow", clWindow},
    {"clWindowFrame", clWindowFrame},
    {"clMenuText", clMenuText},
    {"clWindowText", clWindowText},
    {"clCaptionText", clCaptionText},
    {"clActiveBorder", clActiveBorder},
    {"clInactiveBorder", clInactiveBorder},
    {"clAppWorkSpace", clAppWorkSpace},
    {"clHighlight", clHighlight},
    {"clHighlightText", clHighlightText},
    {"clBtnFace", clBtnFace},
    {"clBtnShadow", clBtnShadow},
    {"clGrayText", clGrayText},
    {"clBtnText", clBtnText},
    {"clInactiveCaptionText", clInactiveCaptionText},
    {"clBtnHighlight", clBtnHighlight},
};

} // namespace

std::uint32_t ClassicSystemColorRGB(int index) {
    // The sign is tested before the cast, which would turn a negative index into a huge one. An
    // index outside the palette gives black.
    return index >= 0 && std::size_t(index) < kSystemColors.size() ? kSystemColors[index] : 0;
}

// Red and blue change places: clMaroon, 0x000080, becomes 0x800000. For a system colour only the
// low byte is taken as the index.
std::uint32_t ColorToRGB(TColor color) {
    const auto u = static_cast<std::uint32_t>(color);
    if (u & 0x80000000u) {
        return backend::SystemColorRGB(int(u & 0xFF));
    }
    const std::uint32_t r = u & 0xFF, g = (u >> 8) & 0xFF, b = (u >> 16) & 0xFF;
    return (r << 16) | (g << 8) | b;
}

namespace {
double Luminance(std::uint32_t rgb) {
    const auto channel = [](std::uint32_t v) {
        // The mask lets the caller pass the shifted colour with higher channels still in it. The
        // two branches undo the sRGB curve, which is linear near black.
        const double c = double(v & 0xFF) / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(rgb >> 16) + 0.7152 * channel(rgb >> 8) + 0.0722 * channel(rgb);
}
} // namespace

double ContrastRatio(std::uint32_t a, std::uint32_t b) {
    const double la = Luminance(a), lb = Luminance(b);
    // Taking the larger over the smaller makes the order of the arguments irrelevant. Black and
    // white give 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TColor ReadableTextColor(TColor text, TColor behind, TColor fallback) {
    // clNone has to be caught here: it lacks the system bit, so ColorToRGB would read it as white.
    if (!IsSystemColor(text) || IsSystemColor(behind) || behind == clNone) {
        return text;
    }
    const std::uint32_t back = ColorToRGB(behind);
    if (ContrastRatio(ColorToRGB(text), back) >= kReadableContrast) {
        return text;
    }
    // The fallback is taken as given, without measuring its own contrast.
    if (fallback != clNone) {
        return fallback;
    }
    // Over clNavy black reaches about 1.3 and white about 16, so white is chosen; a tie goes to
    // black.
    return ContrastRatio(0x000000, back) >= ContrastRatio(0xFFFFFF, back) ? clBlack : clWhite;
}

bool IdentToColor(std::string_view name, TColor& color) {
    for (const auto& [n, c] : kColorNames) {
        if (n == name) {
            color = c;
            return true;
        }
    }
    return false;
}

} // namespace forms

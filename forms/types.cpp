#include "forms/types.h"

#include <array>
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

std::uint32_t ColorToRGB(TColor color) {
    const auto u = static_cast<std::uint32_t>(color);
    if (u & 0x80000000u) {
        const std::uint32_t index = u & 0xFF;
        return index < kSystemColors.size() ? kSystemColors[index] : 0;
    }
    const std::uint32_t r = u & 0xFF, g = (u >> 8) & 0xFF, b = (u >> 16) & 0xFF;
    return (r << 16) | (g << 8) | b;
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

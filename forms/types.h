// Plain value types shared by the component library: geometry, colours, enumerations.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace forms {

struct TPoint {
    int x = 0, y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
    int cx = 0, cy = 0;
    friend bool operator==(const TSize&, const TSize&) = default;
};

struct TRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(TPoint p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    TRect Inflated(int dx, int dy) const { return {left - dx, top - dy, right + dx, bottom + dy}; }
    static TRect FromSize(int x, int y, int w, int h) { return {x, y, x + w, y + h}; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

// An option that the window system's toolkit reads from every program's command line (Qt's
// -display, -platform). Those with a help text are the ones a program's usage names.
struct TToolkitOption {
    std::string_view name; // with its one dash
    bool takesValue = false;
    std::string_view help;
};

// The streams a program's answer on its command line is written to (forms::AnswerStreams).
struct TAnswerStreams {
    std::FILE* out;
    std::FILE* err;
};

// A colour: either 0x00BBGGRR (blue in the high byte, as the stored descriptions write them) or a
// system colour, 0x80000000 | index, resolved to RGB by ColorToRGB.
using TColor = std::int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;

constexpr TColor SystemColor(int index) {
    return static_cast<TColor>(0x80000000u | unsigned(index));
}
constexpr TColor clScrollBar = SystemColor(0);
constexpr TColor clBackground = SystemColor(1);
constexpr TColor clActiveCaption = SystemColor(2);
constexpr TColor clInactiveCaption = SystemColor(3);
constexpr TColor clMenu = SystemColor(4);
constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowFrame = SystemColor(6);
constexpr TColor clMenuText = SystemColor(7);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clCaptionText = SystemColor(9);
constexpr TColor clActiveBorder = SystemColor(10);
constexpr TColor clInactiveBorder = SystemColor(11);
constexpr TColor clAppWorkSpace = SystemColor(12);
constexpr TColor clHighlight = SystemColor(13);
constexpr TColor clHighlightText = SystemColor(14);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clBtnShadow = SystemColor(16);
constexpr TColor clGrayText = SystemColor(17);
constexpr TColor clBtnText = SystemColor(18);
constexpr TColor clInactiveCaptionText = SystemColor(19);
constexpr TColor clBtnHighlight = SystemColor(20);

constexpr bool IsSystemColor(TColor c) {
    return (static_cast<std::uint32_t>(c) & 0x80000000u) != 0;
}
// Red, green and blue of a colour: 0x00RRGGBB. A system colour is the platform's current one
// (the backend's colour scheme, asked each time: a scheme can change while the program runs).
std::uint32_t ColorToRGB(TColor color);
// A system colour in the classic palette, the one the descriptions were designed with.
std::uint32_t ClassicSystemColorRGB(int index);
// The contrast ratio of two colours (0x00RRGGBB), from 1 (the same) to 21 (black and white), by
// their relative luminance (WCAG 2).
double ContrastRatio(std::uint32_t a, std::uint32_t b);
// The least contrast of text that reads (WCAG 2, level AA).
inline constexpr double kReadableContrast = 4.5;
// The colour to draw `text` in over `behind`: `text`, unless it is a system colour over a colour
// of the program's own design that it does not stand out from (a dark scheme's light text over a
// skin's light panel); then `fallback`, the colour that background was designed for (clNone:
// black or white, whichever stands out more).
TColor ReadableTextColor(TColor text, TColor behind, TColor fallback);
// The colour with red, green and blue given.
constexpr TColor RGBToColor(int r, int g, int b) {
    return TColor(r | (g << 8) | (b << 16));
}
// `clBlack`, `clBtnFace` ... -> colour; false for an unknown name.
bool IdentToColor(std::string_view name, TColor& color);

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// Modifier keys and mouse buttons held during an input event.
enum TShiftStateFlag : unsigned {
    ssShift = 1,
    ssAlt = 2,
    ssCtrl = 4,
    ssLeft = 8,
    ssRight = 16,
    ssMiddle = 32,
    ssDouble = 64
};
using TShiftState = unsigned;

// Virtual key codes for KeyDown/KeyUp.
enum : int {
    vkBack = 8,
    vkTab = 9,
    vkReturn = 13,
    vkEscape = 27,
    vkSpace = 32,
    vkEnd = 35,
    vkHome = 36,
    vkLeft = 37,
    vkUp = 38,
    vkRight = 39,
    vkDown = 40,
    vkInsert = 45,
    vkDelete = 46,
    vkF1 = 112,
    vkF4 = 115
};

enum class TCursor {
    crDefault,
    crArrow,
    crHandPoint,
    crIBeam,
    crSizeAll,
    crSizeNS,
    crSizeWE,
    crSizeNWSE,
    crSizeNESW,
    crHourGlass
};

enum TAnchorKind : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = unsigned;

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TVerticalAlignment { taAlignTop, taAlignBottom, taVerticalCenter };

enum class TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};

enum class TWindowState { wsNormal, wsMinimized, wsMaximized };

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

// Results of a modal form.
using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;

// Edges of a window for an interactive resize.
enum TWindowEdge : unsigned { weLeft = 1, weTop = 2, weRight = 4, weBottom = 8 };

} // namespace forms

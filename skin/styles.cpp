/*
 * Paints the skin's title bars, title-bar buttons and push buttons from tables of colours, one
 * table for each look. A drawing call picks its table by style, picks a face by button state, and
 * then layers fills, gradients and one-pixel lines on the canvas, so later steps cover earlier
 * ones. Title-bar glyphs exist twice: as pixel masks for a canvas at ratio 1, and as shapes for
 * other ratios. The two forms must be kept in step. The helpers change the canvas's brush, pen and
 * antialiasing and don't restore them, so a caller should set what it needs.
 */
#include "skin/styles.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>
#include <vector>

namespace skin {

using forms::RGBToColor;
using forms::TCanvas;
using forms::TColor;
using forms::TRect;
using forms::TSize;

namespace {

// Deep navy to blue, glossy; white glyphs; light steel-blue push buttons.
const StyleData kDeepBlue = {
    .name = "DeepBlue",
    .borderColor = forms::clBlack,
    .borderWidth = 1,
    .color = 15263976,
    .titleBarHeight = 24,
    .titleGlossTop = RGBToColor(74, 116, 196),
    .titleGlossBottom = RGBToColor(38, 74, 156),
    .titleBodyTop = RGBToColor(16, 44, 118),
    .titleBodyBottom = RGBToColor(30, 74, 162),
    .titleHighlight = RGBToColor(132, 170, 232),
    .titleEdge = RGBToColor(8, 22, 66),
    .titleLeftTint = RGBToColor(110, 170, 255),
    .titleRightTint = RGBToColor(4, 14, 52),
    .captionShadow = RGBToColor(6, 18, 58),
    .titleButton = {{RGBToColor(92, 132, 210), RGBToColor(30, 64, 148)},
                    {RGBToColor(132, 178, 250), RGBToColor(48, 100, 200)},
                    {RGBToColor(16, 38, 100), RGBToColor(44, 84, 170)}},
    .closeButton = {{RGBToColor(92, 132, 210), RGBToColor(30, 64, 148)},
                    {RGBToColor(244, 124, 98), RGBToColor(184, 40, 24)},
                    {RGBToColor(120, 20, 10), RGBToColor(176, 52, 34)}},
    .titleButtonFrame = RGBToColor(6, 20, 68),
    .titleButtonHighlight = RGBToColor(170, 200, 248),
    .glyph = RGBToColor(255, 255, 255),
    .glyphShadow = RGBToColor(8, 24, 72),
    .button = {{RGBToColor(255, 255, 255), RGBToColor(200, 216, 244)},
               {RGBToColor(255, 255, 255), RGBToColor(170, 200, 250)},
               {RGBToColor(160, 188, 236), RGBToColor(214, 228, 252)}},
    .buttonBorder = RGBToColor(36, 66, 136),
    .buttonBorderHot = RGBToColor(20, 80, 200),
    .buttonHighlight = RGBToColor(255, 255, 255),
    .buttonDisabledFace = RGBToColor(226, 228, 232),
    .buttonDisabledText = RGBToColor(150, 154, 162),
};

// Graphite with an amber glow: dark warm-grey title bar, amber hover, cream push buttons.
const StyleData kProtein = {
    .name = "Protein",
    .borderColor = RGBToColor(44, 42, 40),
    .borderWidth = 1,
    .color = RGBToColor(242, 239, 234),
    .titleBarHeight = 24,
    .titleGlossTop = RGBToColor(118, 114, 110),
    .titleGlossBottom = RGBToColor(78, 75, 72),
    .titleBodyTop = RGBToColor(52, 50, 48),
    .titleBodyBottom = RGBToColor(68, 65, 62),
    .titleHighlight = RGBToColor(160, 156, 150),
    .titleEdge = RGBToColor(232, 136, 36),
    .titleLeftTint = RGBToColor(236, 150, 60),
    .titleRightTint = RGBToColor(20, 19, 18),
    .captionShadow = RGBToColor(24, 22, 20),
    .titleButton = {{RGBToColor(128, 124, 120), RGBToColor(62, 60, 58)},
                    {RGBToColor(255, 200, 120), RGBToColor(220, 120, 28)},
                    {RGBToColor(150, 70, 8), RGBToColor(210, 120, 40)}},
    .closeButton = {{RGBToColor(128, 124, 120), RGBToColor(62, 60, 58)},
                    {RGBToColor(246, 120, 96), RGBToColor(190, 36, 24)},
                    {RGBToColor(122, 18, 10), RGBToColor(180, 50, 32)}},
    .titleButtonFrame = RGBToColor(26, 24, 22),
    .titleButtonHighlight = RGBToColor(176, 172, 166),
    .glyph = RGBToColor(255, 255, 255),
    .glyphShadow = RGBToColor(30, 28, 26),
    .button = {{RGBToColor(255, 254, 250), RGBToColor(222, 216, 206)},
               {RGBToColor(255, 248, 232), RGBToColor(252, 206, 140)},
               {RGBToColor(236, 180, 104), RGBToColor(252, 226, 186)}},
    .buttonBorder = RGBToColor(84, 80, 76),
    .buttonBorderHot = RGBToColor(196, 110, 20),
    .buttonHighlight = RGBToColor(255, 255, 255),
    .buttonDisabledFace = RGBToColor(232, 230, 226),
    .buttonDisabledText = RGBToColor(160, 156, 150),
};

// Glyphs as pixel masks, so they stay sharp at every size: '#' is a glyph pixel.
using Mask = std::span<const std::string_view>;

// The rows of a mask have the same length, because its width is read from the first row. A change
// to a mask needs the same change in ShapeOf, which describes the glyph for scaled canvases.
constexpr std::string_view kCloseMask[] = {
    "##....##", "###..###", ".######.", "..####..", "..####..", ".######.", "###..###", "##....##",
};
constexpr std::string_view kMaxMask[] = {
    "#########", "#########", "#.......#", "#.......#",
    "#.......#", "#.......#", "#.......#", "#########",
};
constexpr std::string_view kRestoreMask[] = {
    "..#######", "..#######", "..#.....#", "#######.#", "#######.#",
    "#.....###", "#.....#..", "#.....#..", "#######..",
};
// The six blank rows count towards the height, so centring the mask puts the bar in the lower part
// of the button.
constexpr std::string_view kMinMask[] = {
    "........", "........", "........", "........", "........", "........", "########", "########",
};
constexpr std::string_view kControlBoxMask[] = {
    "....#....", "...###...", "..##.##..", ".##...##.", "##.....##",
    ".##...##.", "..##.##..", "...###...", "....#....",
};

// `restore` matters for suiMax alone. The control box leaves the switch and takes the last return,
// as would a value outside the enumeration.
Mask GlyphOf(TsuiTitleBarButtonType type, bool restore) {
    switch (type) {
    case TsuiTitleBarButtonType::suiClose:
        return kCloseMask;
    case TsuiTitleBarButtonType::suiMax:
        // Both arms are turned into a Mask explicitly, since the arrays have 9 and 8 rows and so
        // are different types with no common one.
        return restore ? Mask(kRestoreMask) : Mask(kMaxMask);
    case TsuiTitleBarButtonType::suiMin:
        return kMinMask;
    case TsuiTitleBarButtonType::suiControlBox:
        break;
    }
    return kControlBoxMask;
}

// Right and bottom are exclusive. An empty or inverted rectangle returns before the brush is
// touched, which lets callers subtract margins without checking the result; otherwise the brush
// stays solid in colour `c`.
void Fill(TCanvas& canvas, const TRect& r, TColor c) {
    if (r.Width() <= 0 || r.Height() <= 0) {
        return;
    }
    canvas.Brush.Style = forms::TBrushStyle::bsSolid;
    canvas.Brush.Color = c;
    canvas.FillRect(r);
}

void Pixel(TCanvas& canvas, int x, int y, TColor c) {
    Fill(canvas, {x, y, x + 1, y + 1}, c);
}

// Paints a run of '#' in a row with one fill and leaves the other pixels as they were. The first
// row of kCloseMask, "##....##", gives two fills: columns 0 to 1 and columns 6 to 7.
void DrawMask(TCanvas& canvas, Mask mask, int x, int y, TColor c) {
    for (int row = 0; row < static_cast<int>(mask.size()); ++row) {
        const std::string_view line = mask[static_cast<std::size_t>(row)];
        int col = 0;
        const int n = static_cast<int>(line.size());
        while (col < n) {
            if (line[static_cast<std::size_t>(col)] != '#') {
                ++col;
                continue;
            }
            int end = col;
            while (end < n && line[static_cast<std::size_t>(end)] == '#') {
                ++end;
            }
            Fill(canvas, {x + col, y + row, x + end, y + row + 1}, c);
            col = end;
        }
    }
}

// A vertical gradient with a gloss break: the upper part brighter, a step down at the middle.
void GlossFill(TCanvas& canvas, const TRect& r, TColor top, TColor bottom) {
    if (r.Height() <= 0 || r.Width() <= 0) {
        return;
    }
    // The break is a jump in the mix. For a channel going from 0 to 100, the upper half runs from
    // 0 to 35 and the lower half from 62 to 100. An odd height gives its extra row to the lower
    // half: 17 rows split into 8 and 9.
    const int mid = r.top + r.Height() / 2;
    canvas.GradientFill({r.left, r.top, r.right, mid}, top, Mix(top, bottom, 0.35), true);
    canvas.GradientFill({r.left, mid, r.right, r.bottom}, Mix(top, bottom, 0.62), bottom, true);
}

// A one-pixel frame with its corner pixels cut, which reads as a slightly rounded edge.
void SoftFrame(TCanvas& canvas, const TRect& r, TColor c) {
    // The horizontal sides stop one pixel short of both ends and the vertical ones start one pixel
    // in, so the four corners keep what was there. A caller that wants them coloured has to paint
    // them itself.
    Fill(canvas, {r.left + 1, r.top, r.right - 1, r.top + 1}, c);
    Fill(canvas, {r.left + 1, r.bottom - 1, r.right - 1, r.bottom}, c);
    Fill(canvas, {r.left, r.top + 1, r.left + 1, r.bottom - 1}, c);
    Fill(canvas, {r.right - 1, r.top + 1, r.right, r.bottom - 1}, c);
}

// A title-bar column or block: light line on top, gloss, body, dark line at the bottom.
void TitleBlock(TCanvas& canvas, const StyleData& s, const TRect& r, TColor tint, double t) {
    const int h = r.Height();
    if (h <= 0 || r.Width() <= 0) {
        return;
    }
    // At t = 0 the base colour passes through unchanged. The edge line at the bottom does not go
    // through this mix.
    auto c = [&](TColor base) { return t > 0 ? Mix(base, tint, t) : base; };
    // For a height of 24, `mid` is 12 rows down: row 0 is the highlight, rows 1 to 11 the gloss,
    // rows 12 to 22 the body and row 23 the edge.
    const int mid = r.top + h / 2;
    Fill(canvas, {r.left, r.top, r.right, r.top + 1}, c(s.titleHighlight));
    canvas.GradientFill({r.left, r.top + 1, r.right, mid}, c(s.titleGlossTop),
                        c(s.titleGlossBottom), true);
    canvas.GradientFill({r.left, mid, r.right, r.bottom - 1}, c(s.titleBodyTop),
                        c(s.titleBodyBottom), true);
    Fill(canvas, {r.left, r.bottom - 1, r.right, r.bottom}, s.titleEdge);
}

} // namespace

// Four styles share two tables: MacOS looks like Protein and BlueGlass like DeepBlue. DeepBlue is
// also the answer for a value outside the enumeration. The reference is to a constant that lives
// as long as the program.
const StyleData& StyleOf(TsuiUIStyle style) {
    switch (style) {
    case TsuiUIStyle::Protein:
    case TsuiUIStyle::MacOS:
        return kProtein;
    case TsuiUIStyle::DeepBlue:
    case TsuiUIStyle::BlueGlass:
        break;
    }
    return kDeepBlue;
}

// Blends channel by channel: t = 0 gives `a`, t = 1 gives `b`, and values outside that range are
// clamped. A channel going from 100 to 200 at t = 0.35 becomes 135.
TColor Mix(TColor a, TColor b, double t) {
    const std::uint32_t x = forms::ColorToRGB(a), y = forms::ColorToRGB(b);
    const auto channel = [&](int shift) {
        const double p = (x >> shift) & 0xFF, q = (y >> shift) & 0xFF;
        return static_cast<int>(std::lround(p + (q - p) * std::clamp(t, 0.0, 1.0)));
    };
    return RGBToColor(channel(16), channel(8), channel(0));
}

// The size does not depend on the style: the control box is square, the other buttons are two
// pixels wider.
TSize TitleButtonSize(TsuiUIStyle, TsuiTitleBarButtonType type) {
    if (type == TsuiTitleBarButtonType::suiControlBox) {
        return {19, 19};
    }
    return {21, 19};
}

namespace {

// A glyph as shapes in the units of its mask: bars (rectangles) and strokes (lines of a width),
// drawn in device pixels at any scale. Each matches its mask at scale 1.
struct Bar {
    double left, top, right, bottom;
};
// The two points are the ends of the centre line, and the width lies half on either side of it.
// The points must differ, because DrawShape divides by the distance between them.
struct Stroke {
    double x0, y0, x1, y1, width;
};
struct Shape {
    std::vector<Bar> bars;
    std::vector<Stroke> strokes;
};

// Takes the same arguments as GlyphOf and must choose the same glyph for them, since the scaled
// drawing measures the mask but paints the shape.
Shape ShapeOf(TsuiTitleBarButtonType type, bool restore) {
    switch (type) {
    case TsuiTitleBarButtonType::suiClose:
        // The diagonals run between the centres of the corner pixels of the 8 by 8 mask, hence 0.5
        // and 7.5.
        return {{}, {{0.5, 0.5, 7.5, 7.5, 2.2}, {7.5, 0.5, 0.5, 7.5, 2.2}}};
    case TsuiTitleBarButtonType::suiMax:
        if (restore) {
            return {{{2, 0, 9, 2},
                     {8, 2, 9, 6},
                     {7, 5, 9, 6},
                     {2, 2, 3, 3}, // the window behind
                     {0, 3, 7, 5},
                     {0, 5, 1, 9},
                     {6, 5, 7, 9},
                     {0, 8, 7, 9}}, // the one in front
                    {}};
        }
        return {{{0, 0, 9, 2}, {0, 2, 1, 8}, {8, 2, 9, 8}, {0, 7, 9, 8}}, {}};
    case TsuiTitleBarButtonType::suiMin:
        return {{{0, 6, 8, 8}}, {}};
    case TsuiTitleBarButtonType::suiControlBox:
        break;
    }
    // Four strokes make a diamond around (4.5, 4.5), the centre of the 9 by 9 mask.
    return {{},
            {{4.5, 0.6, 8.4, 4.5, 1.4},
             {8.4, 4.5, 4.5, 8.4, 1.4},
             {4.5, 8.4, 0.6, 4.5, 1.4},
             {0.6, 4.5, 4.5, 0.6, 1.4}}};
}

// The shape with its top-left corner at (x, y) device pixels, `k` device pixels to a unit.
void DrawShape(TCanvas& canvas, const Shape& shape, double x, double y, double k, TColor c) {
    // Edges are rounded, not widths, so bars that share an edge in units still meet in pixels. At
    // k = 1.25 from y = 0, an edge at 2 falls on 2.5 and rounds to 3 for the bar above and the bar
    // below alike.
    const auto px = [](double v) { return static_cast<int>(std::lround(v)); };
    for (const Bar& b : shape.bars) {
        Fill(canvas,
             {px(x + b.left * k), px(y + b.top * k), px(x + b.right * k), px(y + b.bottom * k)}, c);
    }
    // Glyphs made of bars alone end here, so they are drawn with antialiasing left as the caller
    // set it.
    if (shape.strokes.empty()) {
        return;
    }
    canvas.SetAntialiasing(true);
    // Without an outline the polygon keeps the stroke's own width.
    canvas.Pen.Style = forms::TPenStyle::psClear;
    canvas.Brush.Style = forms::TBrushStyle::bsSolid;
    canvas.Brush.Color = c;
    for (const Stroke& s : shape.strokes) {
        const double dx = s.x1 - s.x0, dy = s.y1 - s.y0, len = std::hypot(dx, dy);
        // (nx, ny) is perpendicular to the stroke and half its width long. For the first stroke of
        // the cross at k = 2, dx and dy are 7, the half width is 2.2, and the offset is about
        // (-1.56, 1.56).
        const double nx = -dy / len * s.width * k / 2, ny = dx / len * s.width * k / 2;
        // The polygon's points are pixel centres (the canvas adds half a pixel).
        const auto at = [&](double ux, double uy, double ox, double oy) {
            return forms::TPoint{px(x + ux * k + ox - 0.5), px(y + uy * k + oy - 0.5)};
        };
        // The corners go round the outline: along one side, then back along the other. In another
        // order the sides would cross.
        canvas.Polygon({at(s.x0, s.y0, nx, ny), at(s.x1, s.y1, nx, ny), at(s.x1, s.y1, -nx, -ny),
                        at(s.x0, s.y0, -nx, -ny)});
    }
    canvas.SetAntialiasing(false);
}

// The button as DrawTitleButton draws it at scale 1, in device pixels: frames a whole number of
// pixels thick, the glyph from its shapes.
void DrawTitleButtonScaled(TCanvas& canvas, const StyleData& s, const StyleData::Face& face,
                           Mask mask, const Shape& shape, bool pressed, bool framed,
                           const TRect& logical, double k) {
    // Scales the edges of the button, so two buttons that touch in logical pixels also touch in
    // device pixels.
    const auto px = [&](int v) { return static_cast<int>(std::lround(v * k)); };
    const TRect r{px(logical.left), px(logical.top), px(logical.right), px(logical.bottom)};
    const int u = std::max(1, static_cast<int>(std::lround(k))); // one logical pixel's line
    // From here to the matching call at the end, coordinates are device pixels. An early return
    // added in between would leave the canvas in this mode for whatever is drawn next.
    canvas.SetDevicePixels(true);
    if (framed) {
        GlossFill(canvas, r.Inflated(-u, -u), face.top, face.bottom);
        if (pressed) {
            Fill(canvas, {r.left + u, r.top + u, r.right - u, r.top + 2 * u},
                 Mix(face.top, s.titleButtonFrame, 0.6));
            Fill(canvas, {r.left + u, r.top + 2 * u, r.left + 2 * u, r.bottom - u},
                 Mix(face.top, s.titleButtonFrame, 0.4));
        } else {
            Fill(canvas, {r.left + 2 * u, r.top + u, r.right - 2 * u, r.top + 2 * u},
                 s.titleButtonHighlight);
            Fill(canvas, {r.left + u, r.top + 2 * u, r.left + 2 * u, r.bottom - 2 * u},
                 Mix(s.titleButtonHighlight, face.bottom, 0.5));
        }
        // The same cut-corner frame as SoftFrame, with lines and corners `u` pixels in size.
        Fill(canvas, {r.left + u, r.top, r.right - u, r.top + u}, s.titleButtonFrame);
        Fill(canvas, {r.left + u, r.bottom - u, r.right - u, r.bottom}, s.titleButtonFrame);
        Fill(canvas, {r.left, r.top + u, r.left + u, r.bottom - u}, s.titleButtonFrame);
        Fill(canvas, {r.right - u, r.top + u, r.right, r.bottom - u}, s.titleButtonFrame);
    }
    const double gw = static_cast<double>(mask.front().size()) * k,
                 gh = static_cast<double>(mask.size()) * k;
    const double off = pressed ? k : 0;
    // The glyph is centred, then moved by one logical pixel when pressed. The origin is rounded so
    // that bars start on whole pixels. A close button of 42 by 38 pixels at k = 2 has a 16-pixel
    // glyph, which lands at (13, 12).
    const double gx = std::round(r.left + (r.Width() - gw) / 2 + off),
                 gy = std::round(r.top + (r.Height() - gh + k) / 2 + off);
    // The shadow goes first, offset down and to the right, so that the glyph covers most of it.
    DrawShape(canvas, shape, gx + u, gy + u, k, s.glyphShadow);
    DrawShape(canvas, shape, gx, gy, k, s.glyph);
    canvas.SetDevicePixels(false);
}

} // namespace

void DrawTitleButton(TCanvas& canvas, TsuiUIStyle style, TsuiTitleBarButtonType type,
                     TsuiButtonState state, const TRect& r, bool restore, bool transparent) {
    const StyleData& s = StyleOf(style);
    // The state's numeric value is the index of its face, so the order of the enumeration and the
    // order of the faces in the tables must agree.
    const int k = static_cast<int>(state);
    const StyleData::Face face =
        type == TsuiTitleBarButtonType::suiClose ? s.closeButton[k] : s.titleButton[k];
    canvas.SetAntialiasing(false);
    const bool pressed = state == TsuiButtonState::MouseDown;
    // A transparent button at rest is just its glyph over the title bar; the face and frame appear
    // once the state changes.
    const bool framed = !transparent || state != TsuiButtonState::Normal;
    // Worked out once and given to both GlyphOf and ShapeOf, so that mask and shape describe the
    // same glyph.
    const bool asRestore = restore && type == TsuiTitleBarButtonType::suiMax;
    const Mask mask = GlyphOf(type, asRestore);
    // Masks are made for one device pixel to a logical pixel. At other ratios the shapes are drawn
    // at the canvas's own resolution.
    if (const double ratio = canvas.PixelRatio(); ratio != 1.0) {
        DrawTitleButtonScaled(canvas, s, face, mask, ShapeOf(type, asRestore), pressed, framed, r,
                              ratio);
        return;
    }
    if (framed) {
        GlossFill(canvas, r.Inflated(-1, -1), face.top, face.bottom);
        if (pressed) {
            // Inset: a shadow along the top and left instead of the light line.
            Fill(canvas, {r.left + 1, r.top + 1, r.right - 1, r.top + 2},
                 Mix(face.top, s.titleButtonFrame, 0.6));
            Fill(canvas, {r.left + 1, r.top + 2, r.left + 2, r.bottom - 1},
                 Mix(face.top, s.titleButtonFrame, 0.4));
        } else {
            Fill(canvas, {r.left + 2, r.top + 1, r.right - 2, r.top + 2}, s.titleButtonHighlight);
            Fill(canvas, {r.left + 1, r.top + 2, r.left + 2, r.bottom - 2},
                 Mix(s.titleButtonHighlight, face.bottom, 0.5));
        }
        SoftFrame(canvas, r, s.titleButtonFrame);
    }
    const int gw = static_cast<int>(mask.front().size()), gh = static_cast<int>(mask.size());
    const int off = pressed ? 1 : 0;
    // The extra 1 in `gy` sends an odd leftover row above the glyph. A close button of 21 by 19
    // has an 8 by 8 glyph: gx is 13 / 2 = 6 and gy is 12 / 2 = 6, where 11 / 2 would give 5.
    // Pressed, both become 7.
    const int gx = r.left + (r.Width() - gw) / 2 + off,
              gy = r.top + (r.Height() - gh + 1) / 2 + off;
    DrawMask(canvas, mask, gx + 1, gy + 1, s.glyphShadow);
    DrawMask(canvas, mask, gx, gy, s.glyph);
}

void DrawTitleSection(TCanvas& canvas, TsuiUIStyle style, TsuiTitleBarAlign align, const TRect& r) {
    const StyleData& s = StyleOf(style);
    canvas.SetAntialiasing(false);
    const int w = r.Width();
    // The middle part gets no tint. An empty section goes the same way, and TitleBlock returns
    // without drawing.
    if (align == TsuiTitleBarAlign::suiClient || w <= 0) {
        TitleBlock(canvas, s, r, forms::clBlack, 0);
        return;
    }
    // The tint fades in from the outer end, so the sections join the client part seamlessly.
    // The block is drawn once and the tint laid over it column by column (the bottom edge line
    // stays untinted).
    const bool left = align == TsuiTitleBarAlign::suiLeft;
    const TColor tint = left ? s.titleLeftTint : s.titleRightTint;
    const double strength = left ? 0.22 : 0.30;
    TitleBlock(canvas, s, r, forms::clBlack, 0);
    for (int x = 0; x < w; ++x) {
        // Distance from the outer end: counted from the left edge in a left section and from the
        // right edge in the other. It is a double, so the division below keeps its fraction.
        const double fromOuter = left ? x : w - 1 - x;
        const double f = 1.0 - fromOuter / kTitleSectionWidth;
        // The square makes the tint fade quickly at first and flatten out towards the middle. In a
        // left section the outermost column gets 0.22, or 56 of 255, and a column half of
        // kTitleSectionWidth in gets 0.055, or 14. Further in than that width `f` is negative, and
        // squaring it would bring the tint back, hence the test.
        const double t = f > 0 ? strength * f * f : 0;
        canvas.BlendRect({r.left + x, r.top, r.left + x + 1, r.bottom - 1}, tint,
                         static_cast<int>(std::lround(t * 255)));
    }
}

// Order matters here: background, gloss, edge lines, frame, then the corner pixels, which must lie
// on top of the gloss and frame.
void DrawButtonFace(TCanvas& canvas, TsuiUIStyle style, TsuiButtonState state, bool enabled,
                    const TRect& r, TColor background, bool transparent) {
    const StyleData& s = StyleOf(style);
    canvas.SetAntialiasing(false);
    if (!transparent) {
        Fill(canvas, r, background);
    }
    // Too small for a frame and inner lines; unless the button is transparent, the background has
    // already been filled.
    if (r.Width() < 4 || r.Height() < 4) {
        return;
    }
    const TRect inner = r.Inflated(-1, -1);
    // A disabled button ignores its state: a flat face, and a frame moved 55% of the way to that
    // face so that it looks faint.
    if (!enabled) {
        Fill(canvas, inner, s.buttonDisabledFace);
        SoftFrame(canvas, r, Mix(s.buttonBorder, s.buttonDisabledFace, 0.55));
        return;
    }
    const int k = static_cast<int>(state);
    GlossFill(canvas, inner, s.button[k].top, s.button[k].bottom);
    if (state == TsuiButtonState::MouseDown) {
        // Pressed, the top line is dark instead of light and the bottom line is left out, so the
        // face looks sunken.
        Fill(canvas, {inner.left + 1, inner.top, inner.right - 1, inner.top + 1},
             Mix(s.button[k].top, s.buttonBorder, 0.45));
    } else {
        Fill(canvas, {inner.left + 1, inner.top, inner.right - 1, inner.top + 1},
             s.buttonHighlight);
        Fill(canvas, {inner.left + 1, inner.bottom - 1, inner.right - 1, inner.bottom},
             Mix(s.button[k].bottom, s.buttonBorder, 0.25));
    }
    const TColor border = state == TsuiButtonState::Normal ? s.buttonBorder : s.buttonBorderHot;
    SoftFrame(canvas, r, border);
    // The cut corners take a mix of frame and background, which smooths the rounding.
    const TColor corner = Mix(border, background, 0.6);
    // On a transparent button `background` was not painted, so the outer corners are left showing
    // what is really behind them.
    if (!transparent) {
        Pixel(canvas, r.left, r.top, corner);
        Pixel(canvas, r.right - 1, r.top, corner);
        Pixel(canvas, r.left, r.bottom - 1, corner);
        Pixel(canvas, r.right - 1, r.bottom - 1, corner);
    }
    // The pixels just inside the cut corners are half frame and half face. They take the top or
    // bottom colour of the gradient, matching the part of the face they sit in.
    Pixel(canvas, inner.left, inner.top, Mix(border, s.button[k].top, 0.5));
    Pixel(canvas, inner.right - 1, inner.top, Mix(border, s.button[k].top, 0.5));
    Pixel(canvas, inner.left, inner.bottom - 1, Mix(border, s.button[k].bottom, 0.5));
    Pixel(canvas, inner.right - 1, inner.bottom - 1, Mix(border, s.button[k].bottom, 0.5));
}

} // namespace skin

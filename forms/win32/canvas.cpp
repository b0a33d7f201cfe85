/*
 * Draws shapes, text and pictures with GDI, into a device context given by the caller or into a
 * 32-bit bitmap in memory, and turns encoded pictures into such bitmaps and bitmaps into PNG
 * bytes. GdiCanvas takes logical coordinates and scales them to device pixels for GDI; TextExtent
 * scales its measure back. GdiImage holds the pixels, which GDI reaches through the bitmap handle
 * and the code here through a plain pointer, so GdiFlush has to come before they are read
 * directly. The functions in forms::backend hand images and canvases out under their base types
 * and cast them back unchecked, so an image passed in must be a GdiImage.
 */
#include "forms/win32/canvas.h"

#include "forms/png.h"

#include <algorithm>
#include <usp10.h>
#include <wincodec.h>

namespace forms::win32 {

// A width or height below 1 becomes 1, since GDI makes no bitmap without pixels. Throws
// EFormsError when the bitmap cannot be had, so a constructed image has valid bits_.
GdiImage::GdiImage(int width, int height, bool alpha)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), alpha_(alpha) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = -height_; // top-down: row 0 first
    info.bmiHeader.biPlanes = 1;
    // With 32 bits a pixel the rows need no padding: pixel (x, y) is at bits_[y * width_ + x],
    // which all direct access here relies on.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap_ == nullptr) {
        throw EFormsError("cannot create a bitmap of " + std::to_string(width_) + "x" +
                          std::to_string(height_));
    }
    bits_ = static_cast<std::uint32_t*>(bits);
    // Zero is fully transparent in a picture with alpha and black in one without.
    std::fill_n(bits_, std::size_t(width_) * std::size_t(height_), 0u);
}

// A GdiCanvas on this image has the bitmap selected and keeps a pointer to the image, so the
// canvas has to go first.
GdiImage::~GdiImage() {
    DeleteObject(bitmap_);
}

// Resamples bilinearly and keeps the result, so that painting again at the same size costs
// nothing. One size is kept: asking for another replaces the copy, and a reference returned for
// the earlier size dies with it.
const GdiImage& GdiImage::ScaledTo(int width, int height) const {
    if (width == width_ && height == height_) {
        return *this;
    }
    if (scaled_ != nullptr && scaled_->width_ == width && scaled_->height_ == height) {
        return *scaled_;
    }
    GdiFlush();
    auto out = std::make_unique<GdiImage>(width, height, alpha_);
    // Neighbours beyond the border repeat the border pixel, so the edges do not fade towards
    // transparent.
    const auto at = [&](int x, int y) {
        return bits_[std::size_t(std::clamp(y, 0, height_ - 1)) * std::size_t(width_) +
                     std::size_t(std::clamp(x, 0, width_ - 1))];
    };
    for (int y = 0; y < out->height_; ++y) {
        // Pixel centres are matched, not corners. From 4 rows to 2, row 0 gives sy 0.5, an even
        // mix of rows 0 and 1; from 2 rows to 4, it gives -0.25, so y0 is -1, fy 0.75, and the
        // clamping in `at` makes both rows row 0. Truncating instead of floor would give y0 0 and
        // a negative weight.
        const double sy = (y + 0.5) * height_ / out->height_ - 0.5;
        const int y0 = int(std::floor(sy));
        const double fy = sy - y0;
        for (int x = 0; x < out->width_; ++x) {
            const double sx = (x + 0.5) * width_ / out->width_ - 0.5;
            const int x0 = int(std::floor(sx));
            const double fx = sx - x0;
            const std::uint32_t p[4] = {at(x0, y0), at(x0 + 1, y0), at(x0, y0 + 1),
                                        at(x0 + 1, y0 + 1)};
            // The four weights add up to 1, so a mixed channel stays within 0 to 255 and cannot
            // spill into the next byte.
            const double w[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
            std::uint32_t pixel = 0;
            for (int shift = 0; shift < 32; shift += 8) { // premultiplied: channels mix alike
                double v = 0;
                for (int k = 0; k < 4; ++k) {
                    v += w[k] * double((p[k] >> shift) & 0xFF);
                }
                pixel |= std::uint32_t(std::lround(v)) << shift;
            }
            out->bits_[std::size_t(y) * std::size_t(out->width_) + std::size_t(x)] = pixel;
        }
    }
    scaled_ = std::move(out);
    return *scaled_;
}

// Selects a pen and a brush for the length of one drawing call and puts the old ones back at the
// end of the scope. The pen's width must be in device pixels already, hence the D(pen) of the
// callers.
class GdiCanvas::Tools {
public:
    Tools(HDC dc, const TPen& pen, const TBrush& brush) : dc_(dc) {
        if (pen.Style == TPenStyle::psClear || pen.Width <= 0) {
            pen_ = nullptr;
            old_pen_ = SelectObject(dc, GetStockObject(NULL_PEN));
        } else {
            // GDI draws dashes and dots only with pens one pixel wide, so those styles ignore the
            // width. PS_INSIDEFRAME keeps a wide outline inside the shape's rectangle instead of
            // straddling its edge.
            const int style = pen.Style == TPenStyle::psDash  ? PS_DASH
                              : pen.Style == TPenStyle::psDot ? PS_DOT
                                                              : PS_INSIDEFRAME;
            pen_ = CreatePen(style, style == PS_INSIDEFRAME ? pen.Width : 1, ToColorRef(pen.Color));
            old_pen_ = SelectObject(dc, pen_);
        }
        if (brush.Style == TBrushStyle::bsClear) {
            brush_ = nullptr;
            old_brush_ = SelectObject(dc, GetStockObject(NULL_BRUSH));
        } else {
            brush_ = CreateSolidBrush(ToColorRef(brush.Color));
            old_brush_ = SelectObject(dc, brush_);
        }
    }
    ~Tools() {
        // Deselected first: GDI does not delete a pen or brush that is still selected into a DC.
        SelectObject(dc_, old_pen_);
        SelectObject(dc_, old_brush_);
        if (pen_ != nullptr) {
            DeleteObject(pen_);
        }
        if (brush_ != nullptr) {
            DeleteObject(brush_);
        }
    }
    Tools(const Tools&) = delete;
    Tools& operator=(const Tools&) = delete;
    // Without a pen GDI leaves out the right and bottom edges of a filled shape.
    bool NoPen() const { return pen_ == nullptr; }

private:
    HDC dc_;
    // Null stands for the stock pen, which is not ours to delete; the same goes for brush_.
    HPEN pen_;
    HBRUSH brush_;
    HGDIOBJ old_pen_, old_brush_;
};

// The DC stays the caller's: the destructor gives it back in the state saved here and does not
// release it.
GdiCanvas::GdiCanvas(HDC dc, double scale) : dc_(dc), scale_(scale), map_(scale) {
    saved_ = SaveDC(dc_);
    SetBkMode(dc_, TRANSPARENT);
}

GdiCanvas::GdiCanvas(GdiImage& image, double scale)
    : dc_(CreateCompatibleDC(nullptr)), image_(&image), scale_(scale), map_(scale) {
    own_dc_ = dc_;
    // Selected before SaveDC, so that the RestoreDC in Clip brings back a state that still has the
    // image's bitmap in it.
    old_bitmap_ = SelectObject(dc_, image.Bitmap());
    saved_ = SaveDC(dc_);
    SetBkMode(dc_, TRANSPARENT);
}

GdiCanvas::~GdiCanvas() {
    RestoreDC(dc_, saved_);
    if (own_dc_ != nullptr) {
        // GDI batches its calls: after the flush, what was drawn is in the image's pixels for
        // whoever reads them directly.
        GdiFlush();
        // A bitmap can be selected into one DC at a time, so the image is let go here for Image or
        // another canvas to select.
        SelectObject(own_dc_, old_bitmap_);
        DeleteDC(own_dc_);
    }
}

// A width of 0 or less passes unchanged, as it means no pen to Tools. A positive one stays at
// least 1, so a thin line does not vanish when scaled down.
TPen GdiCanvas::D(const TPen& pen) const {
    TPen p = pen;
    p.Width = pen.Width <= 0 ? pen.Width : std::max(1, D(pen.Width));
    return p;
}

// The text goes along to FontFor, so the choice of font may depend on it. Neither TextExtent nor
// Text deletes the handle it gets.
HFONT GdiCanvas::Font(const TFont& font, std::string_view text) const {
    if (map_ == 1.0) {
        return FontFor(font, text);
    }
    TFont scaled;
    scaled.Assign(font);
    scaled.SetHeight(D(font.Height()));
    return FontFor(scaled, text);
}

void GdiCanvas::FillRect(const TRect& r, TColor c) {
    const RECT rc = D(r);
    // The skin draws its glyphs a run of pixels at a time, and a control paints its parent's
    // picture under itself: what is clipped away is skipped, the rest filled with the DC's brush.
    if (!RectVisible(dc_, &rc)) {
        return;
    }
    // The stock DC brush takes its colour from the DC, which saves creating and deleting a brush
    // for each fill.
    SetDCBrushColor(dc_, ToColorRef(c));
    ::FillRect(dc_, &rc, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

void GdiCanvas::Rectangle(const TRect& r, const TPen& pen, const TBrush& brush) {
    Tools t(dc_, D(pen), brush);
    // With a pen, GDI paints a rectangle from 10 to 20 on pixels 10 to 19; without one it stops at
    // 18. Passing 21 then brings back pixel 19, so the shape covers the same area either way.
    const int d = t.NoPen() ? 1 : 0;
    const RECT rc = D(r);
    ::Rectangle(dc_, rc.left, rc.top, rc.right + d, rc.bottom + d);
}

// GDI takes the last two values as the full width and height of the corner ellipse: 8 at scale 1
// rounds the corner over 4 pixels.
void GdiCanvas::RoundRect(const TRect& r, int rx, int ry, const TPen& pen, const TBrush& brush) {
    Tools t(dc_, D(pen), brush);
    const int d = t.NoPen() ? 1 : 0;
    const RECT rc = D(r);
    ::RoundRect(dc_, rc.left, rc.top, rc.right + d, rc.bottom + d, D(rx), D(ry));
}

void GdiCanvas::Ellipse(const TRect& r, const TPen& pen, const TBrush& brush) {
    Tools t(dc_, D(pen), brush);
    const int d = t.NoPen() ? 1 : 0;
    const RECT rc = D(r);
    ::Ellipse(dc_, rc.left, rc.top, rc.right + d, rc.bottom + d);
}

// LineTo leaves out its end point: at scale 1 a one-pixel pen from x 0 to 5 paints pixels 0 to 4.
void GdiCanvas::Line(TPoint from, TPoint to, const TPen& pen) {
    Tools t(dc_, D(pen), {clBlack, TBrushStyle::bsClear});
    MoveToEx(dc_, D(from.x), D(from.y), nullptr);
    ::LineTo(dc_, D(to.x), D(to.y));
}

namespace {
// Halves round away from zero: 3 at scale 1.5 is 4.5 and becomes 5, and -3 becomes -5.
std::vector<POINT> ToPoints(const std::vector<TPoint>& pts, double scale) {
    std::vector<POINT> out;
    out.reserve(pts.size());
    for (const TPoint& p : pts) {
        out.push_back({LONG(std::lround(p.x * scale)), LONG(std::lround(p.y * scale))});
    }
    return out;
}
} // namespace

// GDI joins the last point to the first by itself; Polyline below leaves the figure open and
// unfilled.
void GdiCanvas::Polygon(const std::vector<TPoint>& pts, const TPen& pen, const TBrush& brush) {
    Tools t(dc_, D(pen), brush);
    const std::vector<POINT> p = ToPoints(pts, map_);
    ::Polygon(dc_, p.data(), int(p.size()));
}

void GdiCanvas::Polyline(const std::vector<TPoint>& pts, const TPen& pen) {
    Tools t(dc_, D(pen), {clBlack, TBrushStyle::bsClear});
    const std::vector<POINT> p = ToPoints(pts, map_);
    ::Polyline(dc_, p.data(), int(p.size()));
}

// The colour runs from the top edge to the bottom one when vertical, otherwise from left to right.
void GdiCanvas::Gradient(const TRect& r, TColor from, TColor to, bool vertical) {
    const COLORREF a = ToColorRef(from), b = ToColorRef(to);
    const RECT rc = D(r);
    TRIVERTEX v[2] = {};
    v[0].x = rc.left;
    v[0].y = rc.top;
    // Vertex colours have 16 bits a channel, with the byte in the upper half: 0x80 becomes 0x8000.
    v[0].Red = COLOR16(GetRValue(a) << 8);
    v[0].Green = COLOR16(GetGValue(a) << 8);
    v[0].Blue = COLOR16(GetBValue(a) << 8);
    v[1].x = rc.right;
    v[1].y = rc.bottom;
    v[1].Red = COLOR16(GetRValue(b) << 8);
    v[1].Green = COLOR16(GetGValue(b) << 8);
    v[1].Blue = COLOR16(GetBValue(b) << 8);
    // Indices into v: the rectangle spans vertex 0, its top left, and vertex 1, its bottom right.
    GRADIENT_RECT g{0, 1};
    GdiGradientFill(dc_, v, 2, &g, 1, vertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
}

namespace {

// One premultiplied pixel in a memory DC of its own, stretched by AlphaBlend over what is laid;
// kept for the process, since the skin lays its tints a pixel column at a time.
struct BlendPixel {
    // Null when the pixel could not be created; Blend then draws nothing.
    HDC dc = nullptr;
    // Points into the bitmap selected into dc: writing here changes the colour of the next blend.
    std::uint32_t* bits = nullptr;
};

// Built on first use. A failure is kept as well and not tried again.
const BlendPixel& ThePixel() {
    static const BlendPixel pixel = [] {
        BlendPixel p;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = 1;
        info.bmiHeader.biHeight = 1;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HDC dc = bitmap != nullptr ? CreateCompatibleDC(nullptr) : nullptr;
        // Without a bitmap no DC was asked for, so this one test covers both failures.
        if (dc == nullptr) {
            if (bitmap != nullptr) {
                DeleteObject(bitmap);
            }
            return p;
        }
        SelectObject(dc, bitmap);
        p.dc = dc;
        p.bits = static_cast<std::uint32_t*>(bits);
        return p;
    }();
    return pixel;
}

} // namespace

// Lays a colour over the rectangle, with alpha from 0 (nothing to see) to 255 (solid). The value
// is not clamped, so the caller has to keep to that range.
void GdiCanvas::Blend(const TRect& r, TColor c, int alpha) {
    const RECT rc = D(r);
    // A control paints its parent's picture under itself: what falls outside it costs nothing.
    const BlendPixel& pixel = ThePixel();
    if (pixel.dc == nullptr || !RectVisible(dc_, &rc)) {
        return;
    }
    const COLORREF rgb = ToColorRef(c);
    // AlphaBlend expects channels multiplied by alpha beforehand. 200 at alpha 128 gives (25600 +
    // 127) / 255 = 100; adding 127 rounds to nearest, and no channel comes out above alpha.
    const auto pre = [&](unsigned v) { return (v * unsigned(alpha) + 127) / 255; };
    GdiFlush(); // the last blend has read the pixel
    *pixel.bits = std::uint32_t(alpha) << 24 | pre(GetRValue(rgb)) << 16 |
                  pre(GetGValue(rgb)) << 8 | pre(GetBValue(rgb));
    // The constant alpha of 255 leaves the pixel's own alpha as the only one that counts.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    GdiAlphaBlend(dc_, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, pixel.dc, 0, 0, 1,
                  1, blend);
}

namespace {
// The width of a line as shaped and laid out, through the system's script engine.
int ShapedWidth(HDC dc, const std::wstring& w, bool rtl) {
    // The script engine refuses a string without characters. The font to measure with must be
    // selected into the DC before the call.
    if (w.empty()) {
        return 0;
    }
    SCRIPT_CONTROL control{};
    SCRIPT_STATE state{};
    state.uBidiLevel = rtl ? 1 : 0;
    SCRIPT_STRING_ANALYSIS ssa = nullptr;
    const int n = int(w.size());
    // The third number is the room for glyphs, which can outnumber the characters: 10 characters
    // get 31. The -1 after it says that the string is Unicode. A result of -1 from this function
    // tells the callers to do without the shaped width.
    if (FAILED(ScriptStringAnalyse(dc, w.data(), n, n * 3 / 2 + 16, -1,
                                   SSA_GLYPHS | SSA_FALLBACK | (rtl ? SSA_RTL : 0), 0, &control,
                                   &state, nullptr, nullptr, nullptr, &ssa))) {
        return -1;
    }
    // The size belongs to the analysis, so it is read before ScriptStringFree.
    const SIZE* size = ScriptString_pSize(ssa);
    const int width = size != nullptr ? int(size->cx) : -1;
    ScriptStringFree(&ssa);
    return width;
}
} // namespace

// Measures the text as a single line: line breaks in it do not add to the height.
TSize GdiCanvas::TextExtent(const std::string& text, const TFont& font, bool rightToLeft) {
    const std::wstring w = Widen(text);
    HGDIOBJ old = SelectObject(dc_, Font(font, text));
    SIZE s{};
    GetTextExtentPoint32W(dc_, w.c_str(), int(w.size()), &s);
    // GDI's own measure adds up the letters' isolated forms; joined Persian is narrower.
    if (std::any_of(w.begin(), w.end(), [](wchar_t c) { return c >= 0x0590; })) {
        // When shaping fails, GDI's measure stands.
        if (const int shaped = ShapedWidth(dc_, w, rightToLeft); shaped >= 0) {
            s.cx = shaped;
        }
    }
    // The height is the font's and not the text's, so an empty string is 0 wide but still one line
    // high.
    TEXTMETRICW tm{};
    GetTextMetricsW(dc_, &tm);
    SelectObject(dc_, old);
    // In logical pixels, rounded up: what is sized to the text holds it at every scale.
    const auto logical = [&](LONG v) { return int(std::ceil(double(v) / map_ - 1e-9)); };
    // 13 device pixels at a scale of 1.5 are 8.67 logical ones and give 9. The 1e-9 taken off
    // keeps a quotient that rounding error left just above a whole number from going up by one.
    return {logical(s.cx), logical(tm.tmHeight)};
}

// Builds the DrawTextW flags, then adjusts rectangle and flags for the cases DrawTextW does not
// place as wanted, and draws once at the end. `flags` and `f` describe the same layout, so a step
// that changes one must keep the other in line.
void GdiCanvas::Text(const TRect& box, const std::string& text, const TFont& font, TTextFlags flags,
                     const TBrush&) {
    const RECT device = D(box);
    if (!RectVisible(dc_, &device)) {
        return; // clipped away: a control painting its parent's picture under itself
    }
    const TRect r{int(device.left), int(device.top), int(device.right), int(device.bottom)};
    std::wstring w = Widen(text);
    // Without DT_NOPREFIX an ampersand would vanish and underline the letter after it.
    UINT f = DT_NOPREFIX;
    f |= (flags & tfRight) ? DT_RIGHT : (flags & tfCenter) ? DT_CENTER : DT_LEFT;
    if (flags & tfWordBreak) {
        f |= DT_WORDBREAK;
    } else {
        // DrawTextW heeds vertical alignment for single lines only, so these flags go together.
        f |= DT_SINGLELINE;
        f |= (flags & tfVCenter) ? DT_VCENTER : (flags & tfBottom) ? DT_BOTTOM : DT_TOP;
    }
    if (flags & tfEndEllipsis) {
        f |= DT_END_ELLIPSIS;
    }
    if (flags & tfRtlReading) {
        f |= DT_RTLREADING;
    }
    // Clip, font, text colour and background mode all change below; the RestoreDC at the end
    // undoes them together.
    const int saved = SaveDC(dc_);
    IntersectClipRect(dc_, r.left, r.top, r.right, r.bottom);
    SelectObject(dc_, Font(font, text));
    SetTextColor(dc_, ToColorRef(font.Color()));
    SetBkMode(dc_, TRANSPARENT);
    if ((flags & tfWordBreak) && (f & DT_RTLREADING) && w.find(L'\n') == std::wstring::npos) {
        // Wine breaks a right-to-left paragraph where its letters, unjoined, would reach the
        // edge: a line that fits when shaped is one line.
        const int shaped = ShapedWidth(dc_, w, true);
        // Clearing tfWordBreak in `flags` too makes the paragraph step below pass this text by and
        // the right-to-left line step take it.
        if (shaped >= 0 && shaped <= r.Width()) {
            flags &= ~TTextFlags(tfWordBreak);
            f &= ~UINT(DT_WORDBREAK);
            f |= DT_SINGLELINE;
            f |= (flags & tfVCenter) ? DT_VCENTER : (flags & tfBottom) ? DT_BOTTOM : DT_TOP;
        }
    }
    RECT rc{r.left, r.top, r.right, r.bottom};
    if ((flags & tfWordBreak) && (flags & (tfVCenter | tfBottom))) {
        // GDI centres only single lines: measure the paragraph and move it down.
        RECT calc = rc;
        DrawTextW(dc_, w.data(), int(w.size()), &calc, f | DT_CALCRECT);
        const int free = r.Height() - int(calc.bottom - calc.top);
        // A paragraph 30 high in a box of 50 leaves 20 free: it moves down 10 when centred, 20 at
        // the bottom. One that is 70 high gives -20 and starts above the box, where the clip cuts
        // it off: at both ends when centred, at the top alone when aligned to the bottom.
        rc.top += (flags & tfBottom) ? free : free / 2;
    }
    if (!(flags & tfWordBreak) && (f & DT_RTLREADING)) {
        // Wine's DrawTextW starts a right-to-left line at the rectangle's left edge whatever the
        // alignment: the line is measured and given a rectangle of its own width.
        // Its own measure (DT_CALCRECT) is no better there: the script engine gives the shaped
        // width. A line that fits is drawn whole: the two measures may differ by a pixel.
        const int shaped = ShapedWidth(dc_, w, true);
        const int width = std::min<int>(shaped >= 0 ? shaped : r.Width(), r.Width());
        const int free = r.Width() - width;
        rc.left += (flags & tfRight) ? free : (flags & tfCenter) ? free / 2 : 0;
        rc.right = rc.left + width;
        if (width < r.Width()) {
            // Two pixels of slack for the differing measures, but not past the box: the centred
            // line of 60 gets 20 to 82, the right-aligned one still ends at 100.
            rc.right = std::min<LONG>(rc.right + 2, r.right);
            f &= ~UINT(DT_END_ELLIPSIS);
        }
        // The rectangle is already where the alignment wants it; left in, the flags would align
        // the line a second time.
        f &= ~UINT(DT_CENTER | DT_RIGHT);
    }
    DrawTextW(dc_, w.data(), int(w.size()), &rc, f);
    RestoreDC(dc_, saved);
}

// DrawFocusRect inverts pixels, so drawing the same rectangle again removes it. Its pattern
// depends on the DC's text and background colours, which are set here so that earlier drawing has
// no say in it.
void GdiCanvas::FocusRect(const TRect& r) {
    const RECT rc = D(r);
    SetTextColor(dc_, 0x000000);
    SetBkColor(dc_, 0xFFFFFF);
    DrawFocusRect(dc_, &rc);
}

void GdiCanvas::Image(const TRect& logical, const backend::ImageImpl& image) {
    const RECT rc = D(logical);
    const TRect target{int(rc.left), int(rc.top), int(rc.right), int(rc.bottom)};
    // An empty or inverted target draws nothing and never reaches ScaledTo.
    if (target.Width() <= 0 || target.Height() <= 0) {
        return;
    }
    // GDI stretches a picture with transparency pixel by pixel: it is resampled first.
    const auto& source = static_cast<const GdiImage&>(image);
    // A picture with alpha comes back at exactly the target's size, so the AlphaBlend below copies
    // pixel for pixel without stretching. An opaque one is left to StretchBlt.
    const GdiImage& img =
        source.Alpha() ? source.ScaledTo(target.Width(), target.Height()) : source;
    HDC src = CreateCompatibleDC(dc_);
    // This fails to select a bitmap that another DC still holds, so a canvas on the image has to
    // be destroyed before the image is drawn.
    HGDIOBJ old = SelectObject(src, img.Bitmap());
    if (img.Alpha()) {
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        GdiAlphaBlend(dc_, target.left, target.top, target.Width(), target.Height(), src, 0, 0,
                      img.Width(), img.Height(), blend);
    } else {
        // HALFTONE averages the source pixels when shrinking; the default mode would combine or
        // drop them.
        SetStretchBltMode(dc_, HALFTONE);
        StretchBlt(dc_, target.left, target.top, target.Width(), target.Height(), src, 0, 0,
                   img.Width(), img.Height(), SRCCOPY);
    }
    SelectObject(src, old);
    DeleteDC(src);
}

// Clips do not nest: each call replaces the one before, and may therefore also widen it.
void GdiCanvas::Clip(const TRect& r) {
    // Back to the state the canvas started with, then the new clip (in logical coordinates, so
    // that a viewport origin set by the caller applies).
    RestoreDC(dc_, saved_);
    // RestoreDC has used up the saved state, so it is saved afresh for the next Clip and for the
    // destructor.
    saved_ = SaveDC(dc_);
    // Both constructors save the state before they set this mode, so restoring has lost it.
    SetBkMode(dc_, TRANSPARENT);
    const RECT rc = D(r);
    IntersectClipRect(dc_, rc.left, rc.top, rc.right, rc.bottom);
}

// Reads a canvas on an image, in the image's own pixels and not in logical ones. The result is
// 0xRRGGBB without alpha; 0 means black, but also a point outside or a canvas without an image.
std::uint32_t GdiCanvas::Pixel(int x, int y) const {
    if (image_ == nullptr || x < 0 || y < 0 || x >= image_->Width() || y >= image_->Height()) {
        return 0;
    }
    GdiFlush();
    return image_->Bits()[std::size_t(y) * std::size_t(image_->Width()) + std::size_t(x)] &
           0xFFFFFF;
}

// ---- pictures through the Windows Imaging Component

namespace {

// Holds one COM reference and releases it at the end of the scope. It must not be copied, or both
// copies would release the same reference.
template <class T> struct ComPtr {
    T* p = nullptr;
    ~ComPtr() {
        if (p != nullptr) {
            p->Release();
        }
    }
    // For calls that return an object through a pointer. It releases nothing, so the pointer must
    // still be empty.
    T** operator&() { return &p; }
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

// COM and the imaging component are loaded when a picture other than a PNG is first decoded, or
// a picture saved: most runs never need them, and loading them is a good part of a start-up.

IWICImagingFactory* Factory() {
    // Tried once: the factory, or null after a failure, is kept for the rest of the process, and
    // the callers test for null.
    static IWICImagingFactory* factory = [] {
        const auto initialize = Entry<decltype(&CoInitializeEx)>(L"ole32.dll", "CoInitializeEx");
        const auto create = Entry<decltype(&CoCreateInstance)>(L"ole32.dll", "CoCreateInstance");
        IWICImagingFactory* f = nullptr;
        if (initialize == nullptr || create == nullptr) {
            return f;
        }
        // The result is not looked at: COM may be running on this thread already, and whether it
        // is usable shows in the creation below.
        initialize(nullptr, COINIT_APARTMENTTHREADED);
        if (FAILED(create(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                          IID_IWICImagingFactory, reinterpret_cast<void**>(&f)))) {
            return static_cast<IWICImagingFactory*>(nullptr);
        }
        return f;
    }();
    return factory;
}

HRESULT ConvertBitmapSource(REFWICPixelFormatGUID format, IWICBitmapSource* source,
                            IWICBitmapSource** converted) {
    static const auto convert =
        Entry<decltype(&WICConvertBitmapSource)>(L"windowscodecs.dll", "WICConvertBitmapSource");
    // A missing function turns into a failure code, so DecodeImage treats it like any other failed
    // step.
    return convert != nullptr ? convert(format, source, converted) : E_NOTIMPL;
}

} // namespace
} // namespace forms::win32

namespace forms::backend {

using win32::ComPtr;

// Returns null for bytes that cannot be decoded. A broken PNG is not handed on to the imaging
// component.
std::unique_ptr<ImageImpl> DecodeImage(std::span<const std::uint8_t> bytes) {
    if (png::HasSignature(bytes)) {
        // Our own decoder: the stored pictures are PNGs, and this needs no COM.
        png::Image decoded;
        if (!png::Decode(bytes, decoded)) {
            return nullptr;
        }
        auto image = std::make_unique<win32::GdiImage>(decoded.width, decoded.height, true);
        std::copy(decoded.pixels.begin(), decoded.pixels.end(), image->Bits());
        return image;
    }
    IWICImagingFactory* f = win32::Factory();
    if (f == nullptr || bytes.empty()) {
        return nullptr;
    }
    // The stream reads `bytes` in place, without a copy, so they have to stay valid until the
    // pixels are copied out. The chain below stops at the first failure, and these holders release
    // whatever was created by then. Of a file with several frames, only the first is used.
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICBitmapSource> converted;
    if (FAILED(f->CreateStream(&stream)) ||
        FAILED(
            stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()), DWORD(bytes.size()))) ||
        FAILED(f->CreateDecoderFromStream(stream.p, nullptr, WICDecodeMetadataCacheOnDemand,
                                          &decoder)) ||
        FAILED(decoder->GetFrame(0, &frame)) ||
        FAILED(win32::ConvertBitmapSource(GUID_WICPixelFormat32bppPBGRA, frame.p, &converted))) {
        return nullptr;
    }
    UINT w = 0, h = 0;
    converted->GetSize(&w, &h);
    auto image = std::make_unique<win32::GdiImage>(int(w), int(h), true);
    // Rows go straight into the image without padding: 10 by 4 pixels make a stride of 40 bytes
    // and 160 in all. The format asked for has its channels premultiplied, as AlphaBlend needs
    // them.
    if (FAILED(converted->CopyPixels(nullptr, w * 4, w * h * 4,
                                     reinterpret_cast<BYTE*>(image->Bits())))) {
        return nullptr;
    }
    return image;
}

// Without alpha: such an image starts black and is drawn as an opaque block.
std::unique_ptr<ImageImpl> CreateImage(int width, int height) {
    return std::make_unique<win32::GdiImage>(width, height, false);
}

// The canvas keeps a pointer to the image, which therefore has to outlive it.
std::unique_ptr<CanvasImpl> CreateImageCanvas(ImageImpl& image) {
    return std::make_unique<win32::GdiCanvas>(static_cast<win32::GdiImage&>(image));
}

// Encodes into a stream in memory and copies the result out. `out` is replaced only on success; on
// false it is as the caller left it.
bool SavePng(const ImageImpl& image, std::vector<std::uint8_t>& out) {
    const auto& img = static_cast<const win32::GdiImage&>(image);
    IWICImagingFactory* f = win32::Factory();
    if (f == nullptr) {
        return false;
    }
    GdiFlush();
    // GDI leaves the alpha byte of what it draws at 0: the saved picture is opaque.
    std::vector<std::uint32_t> pixels(img.Bits(),
                                      img.Bits() + std::size_t(img.Width()) * img.Height());
    if (!img.Alpha()) {
        for (std::uint32_t& p : pixels) {
            p |= 0xFF000000u;
        }
    }
    IStream* raw = nullptr;
    static const auto createStream =
        win32::Entry<decltype(&CreateStreamOnHGlobal)>(L"ole32.dll", "CreateStreamOnHGlobal");
    static const auto memoryOf =
        win32::Entry<decltype(&GetHGlobalFromStream)>(L"ole32.dll", "GetHGlobalFromStream");
    // TRUE makes the stream own its memory, which is freed with its last reference.
    if (createStream == nullptr || memoryOf == nullptr ||
        FAILED(createStream(nullptr, TRUE, &raw))) {
        return false;
    }
    // Takes over the reference that createStream returned, so every return below releases it.
    ComPtr<IStream> stream;
    stream.p = raw;
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> frame;
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    // The encoder demands this order: the frame is initialised before its size and format are set,
    // these come before the pixels, and the frame is committed before the encoder.
    if (FAILED(f->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) ||
        FAILED(encoder->Initialize(stream.p, WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(&frame, nullptr)) || FAILED(frame->Initialize(nullptr)) ||
        FAILED(frame->SetSize(UINT(img.Width()), UINT(img.Height()))) ||
        FAILED(frame->SetPixelFormat(&format)) ||
        FAILED(frame->WritePixels(UINT(img.Height()), UINT(img.Width()) * 4,
                                  UINT(pixels.size() * 4),
                                  reinterpret_cast<BYTE*>(pixels.data()))) ||
        FAILED(frame->Commit()) || FAILED(encoder->Commit())) {
        return false;
    }
    HGLOBAL mem = nullptr;
    if (FAILED(memoryOf(stream.p, &mem))) {
        return false;
    }
    // The length comes from the stream, since the memory block behind it may be larger than what
    // was written.
    STATSTG st{};
    stream->Stat(&st, STATFLAG_NONAME);
    // The block still belongs to the stream: it is copied while locked and then unlocked, not
    // freed.
    const auto* data = static_cast<const std::uint8_t*>(GlobalLock(mem));
    out.assign(data, data + st.cbSize.QuadPart);
    GlobalUnlock(mem);
    return true;
}

} // namespace forms::backend

// Fonts, pens, brushes, pictures and the canvas that owner-drawn controls paint with.
#pragma once

#include "forms/classes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace forms {

namespace backend {
class CanvasImpl;
class ImageImpl;
} // namespace backend

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;
FORMS_ENUM_NAMES(TFontStyle, {"fsBold", fsBold}, {"fsItalic", fsItalic},
                 {"fsUnderline", fsUnderline}, {"fsStrikeOut", fsStrikeOut});

using TFontCharset = int;
// The character sets a description names (charset::Arabic ...; IdentToCharset reads the names).
namespace charset {
constexpr TFontCharset Ansi = 0;
constexpr TFontCharset Default = 1;
constexpr TFontCharset Symbol = 2;
constexpr TFontCharset Hebrew = 177;
constexpr TFontCharset Arabic = 178;
constexpr TFontCharset Oem = 255;
} // namespace charset
bool IdentToCharset(std::string_view name, TFontCharset& charset);

// Pixels per inch of the layout: the descriptions are not scaled for the screen.
constexpr int kPixelsPerInch = 96;

class TFont : public TPersistent {
    FORMS_CLASS(TFont)
public:
    TFont();
    const std::string& Name() const { return name_; }
    void SetName(const std::string& name);
    // Negative: character height in pixels without internal leading; positive: cell height.
    int Height() const { return height_; }
    void SetHeight(int height);
    // Points at 96 pixels per inch, from and to Height.
    int Size() const;
    void SetSize(int points);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles style);
    TFontCharset Charset() const { return charset_; }
    void SetCharset(TFontCharset charset);
    void Assign(const TFont& other);
    bool operator==(const TFont& other) const;

    // Called after every change; the control that owns the font repaints with it.
    std::function<void()> OnChange;

private:
    void Changed();
    std::string name_ = "MS Sans Serif";
    int height_ = -11;
    TColor color_ = clWindowText;
    TFontStyles style_ = 0;
    TFontCharset charset_ = charset::Default;
};

// The families that stand in, in order, for a family the system may not have: Tahoma (the
// interface's face), and the classic dialog names that stand for it. Empty for the others.
std::vector<std::string_view> StandInsFor(std::string_view family);

// What a backend knows of the families it draws with, asked by FaceFor only as far as it needs.
class TFaceFacts {
public:
    virtual ~TFaceFacts() = default;
    // A bold face of its own, not one made from the regular.
    virtual bool OwnBold(std::string_view family) const = 0;
    // Its regular draws small Persian letters whole.
    virtual bool PersianRegular(std::string_view) const { return true; }
    // It covers the interface's texts: it draws without fallback faces.
    virtual bool Alone(std::string_view) const { return false; }
};

// The faces that draw a text: the first draws, the others cover letters it lacks.
struct TFace {
    std::vector<std::string> families;
    // The families have every character of the text: no per-character fallback is looked up.
    bool alone = false;
};

// Which faces draw `text` in a font of `family` and `style`: decided here for every backend,
// which only loads and draws what it is told. Where the face asked for has no bold of its own (the
// free Tahoma's bold face has regular-weight digits), bold text is drawn from a face with a real
// bold for its script: Noto Sans Arabic UI Bold for text with Persian letters (it has the digits
// too; DejaVu Sans after it for Latin letters), DejaVu Sans Bold for the rest; so is Persian text
// in either weight where the face's regular loses its letters' dots. A text not known (a
// control's font before its caption) is taken for Persian, the interface's language. `facts`
// tells what the backend has of a family.
TFace FaceFor(std::string_view family, TFontStyles style, std::string_view text,
              const TFaceFacts& facts);

enum class TPenStyle { psSolid, psDash, psDot, psClear };
enum class TBrushStyle { bsSolid, bsClear };

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = TPenStyle::psSolid;
};

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = TBrushStyle::bsSolid;
};

// A picture: PNG or BMP data as stored in a description, decoded by the backend.
class TPicture : public TPersistent {
    FORMS_CLASS(TPicture)
public:
    TPicture();
    ~TPicture() override;
    // Throws EFormsError for data that is not a well-formed PNG (every chunk's checksum right) or
    // BMP image; empty data clears the picture. The pixels are decoded when first drawn, so that
    // pictures a skin never draws cost nothing.
    void LoadFromBytes(const std::vector<std::uint8_t>& bytes);
    const std::vector<std::uint8_t>& Data() const { return data_; }
    bool Empty() const { return data_.empty(); }
    int Width() const { return size_.cx; }
    int Height() const { return size_.cy; }
    // Null when the backend cannot decode the pixels after all.
    const backend::ImageImpl* Image() const;
    std::function<void()> OnChange;

private:
    std::vector<std::uint8_t> data_;
    TSize size_;
    mutable std::unique_ptr<backend::ImageImpl> image_;
    mutable bool decoded_ = false;
};

// Flags of TCanvas::TextRect.
enum TTextFlag : unsigned {
    tfLeft = 0,
    tfCenter = 1,
    tfRight = 2,
    tfVCenter = 4,
    tfBottom = 8,
    tfSingleLine = 16,
    tfWordBreak = 32,
    tfEndEllipsis = 64,
    tfRtlReading = 128, // lay the paragraph out right to left whatever its first strong character
};
using TTextFlags = unsigned;

class TCanvas {
public:
    explicit TCanvas(std::unique_ptr<backend::CanvasImpl> impl);
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TPen Pen;
    TBrush Brush;
    TFont Font;

    void FillRect(const TRect& r);  // with Brush
    void FrameRect(const TRect& r); // one pixel inside r, in Brush.Color
    void Rectangle(const TRect& r); // outline with Pen, inside with Brush
    void RoundRect(const TRect& r, int rx, int ry);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);                       // the end point itself is not drawn
    void Polygon(const std::vector<TPoint>& points); // outline with Pen, inside with Brush
    void Polyline(const std::vector<TPoint>& points);
    void Ellipse(const TRect& r);
    // A gradient from `from` to `to`, top to bottom when vertical, left to right otherwise.
    void GradientFill(const TRect& r, TColor from, TColor to, bool vertical);
    // Lays `c` over what is in r with the opacity alpha (0 leaves it, 255 covers it).
    void BlendRect(const TRect& r, TColor c, int alpha);
    TSize TextExtent(const std::string& text);
    // Text laid out (shaped, bidirectional) inside r, clipped to it, in Font and its colour; text
    // never paints a background, whatever Brush is. The paragraph reads in the direction of its
    // first character that has one (forms/text.h), right to left also where tfRtlReading says so.
    void TextRect(const TRect& r, const std::string& text, TTextFlags flags);
    void DrawFocusRect(const TRect& r);
    void Draw(int x, int y, const TPicture& picture);
    void StretchDraw(const TRect& r, const TPicture& picture);
    void SetClipRect(const TRect& r);
    // Antialiasing of shapes (text is always antialiased).
    void SetAntialiasing(bool on);
    std::uint32_t Pixel(int x, int y) const; // 0x00RRGGBB; only on a bitmap's canvas
    // Device pixels per logical pixel: 1 at 96 DPI, 1.5 at 144, 2 at 192.
    double PixelRatio() const;
    // While on, every coordinate is a device pixel (from the same origin): for drawing that is
    // sharp at any pixel ratio. Turn it off before the canvas is used by others.
    void SetDevicePixels(bool on);

    backend::CanvasImpl& Impl() { return *impl_; }

private:
    std::unique_ptr<backend::CanvasImpl> impl_;
    TPoint pen_pos_;
};

// An image in memory with its own canvas: for rendering controls in tests and tools.
class TBitmap {
public:
    TBitmap(int width, int height);
    ~TBitmap();
    int Width() const { return width_; }
    int Height() const { return height_; }
    TCanvas& Canvas();
    std::uint32_t Pixel(int x, int y) const; // 0x00RRGGBB
    // Writes a PNG; false on failure.
    bool SaveToFile(const std::string& path) const;
    std::vector<std::uint8_t> SavePng() const;

private:
    friend class TControl;
    int width_, height_;
    std::unique_ptr<backend::ImageImpl> image_;
    std::unique_ptr<TCanvas> canvas_;
};

} // namespace forms

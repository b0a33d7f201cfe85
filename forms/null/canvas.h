// A canvas that draws into a memory image and records what it was asked to draw: shapes as
// pixels (aliased, one logical pixel a device pixel), text as a record of the face, the place and
// the direction it was told, since the headless backend has no glyphs.
#pragma once

#include "forms/backend.h"
#include "forms/graphics.h"

#include <cstdint>
#include <string>
#include <vector>

namespace forms::null {

class NullImage : public backend::ImageImpl {
public:
    NullImage(int width, int height)
        : width_(width), height_(height), pixels(std::size_t(width) * std::size_t(height), 0) {}
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    // Row after row from the top, 0xAARRGGBB premultiplied.
    std::uint32_t& At(int x, int y) { return pixels[std::size_t(y) * std::size_t(width_) + x]; }
    std::uint32_t At(int x, int y) const {
        return pixels[std::size_t(y) * std::size_t(width_) + std::size_t(x)];
    }

private:
    int width_, height_;

public:
    std::vector<std::uint32_t> pixels;
};

// One text drawn: where (in the image's pixels), what, and in which face the library chose.
struct DrawnText {
    TRect rect;
    std::string text;
    std::string family;
    int height = 0;
    TFontStyles style = 0;
    TColor color = clBlack;
    TTextFlags flags = 0;
};

class NullCanvas : public backend::CanvasImpl {
public:
    explicit NullCanvas(NullImage& image);

    void FillRect(const TRect& r, TColor c) override;
    void Rectangle(const TRect& r, const TPen& pen, const TBrush& brush) override;
    void RoundRect(const TRect& r, int rx, int ry, const TPen& pen, const TBrush& brush) override;
    void Ellipse(const TRect& r, const TPen& pen, const TBrush& brush) override;
    void Line(TPoint from, TPoint to, const TPen& pen) override;
    void Polygon(const std::vector<TPoint>& pts, const TPen& pen, const TBrush& brush) override;
    void Polyline(const std::vector<TPoint>& pts, const TPen& pen) override;
    void Gradient(const TRect& r, TColor from, TColor to, bool vertical) override;
    void Blend(const TRect& r, TColor c, int alpha) override;
    TSize TextExtent(const std::string& text, const TFont& font, bool rightToLeft) override;
    void Text(const TRect& r, const std::string& text, const TFont& font, TTextFlags flags,
              const TBrush& brush) override;
    void FocusRect(const TRect& r) override;
    void Image(const TRect& target, const backend::ImageImpl& image) override;
    void Clip(const TRect& r) override;
    void Antialias(bool) override {}
    std::uint32_t Pixel(int x, int y) const override;

    const std::vector<DrawnText>& Texts() const { return texts_; }

    // Painting a child: its bounds become the origin and the clip, until Leave.
    struct Saved {
        TPoint origin;
        TRect bounds;
    };
    Saved Enter(const TRect& childBounds);
    void Leave(const Saved& saved);

private:
    void Plot(int x, int y, std::uint32_t rgb);
    void Span(int x0, int x1, int y, std::uint32_t rgb); // x0 <= x < x1, logical coordinates
    template <class Inside>
    void Shape(const TRect& r, int penWidth, const TPen& pen, const TBrush& brush, Inside inside);
    TRect Visible() const;

    NullImage& image_;
    TPoint origin_;
    TRect bounds_; // the area of the widget painted, in the image's pixels
    TRect clip_;   // in the image's pixels
    std::vector<DrawnText> texts_;
};

// The size of a line of text in a face, by the backend's own deterministic metrics.
TSize MeasureText(const TFont& font, const std::string& text);

} // namespace forms::null

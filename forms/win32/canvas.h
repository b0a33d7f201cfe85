// A canvas on a GDI device context: a window's paint buffer, a WM_PRINTCLIENT target, or an image.
#pragma once

#include "forms/win32/win32.h"

#include <cmath>
#include <memory>

namespace forms::win32 {

// A 32-bit top-down DIB section, premultiplied BGRA.
class GdiImage : public backend::ImageImpl {
public:
    GdiImage(int width, int height, bool alpha);
    ~GdiImage() override;
    GdiImage(const GdiImage&) = delete;
    GdiImage& operator=(const GdiImage&) = delete;
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    HBITMAP Bitmap() const { return bitmap_; }
    std::uint32_t* Bits() const { return bits_; }
    // Decoded pictures carry transparency; drawn-on bitmaps are opaque.
    bool Alpha() const { return alpha_; }
    // The picture resampled smoothly (bilinear) to another size; the last one is kept, since a
    // picture is drawn at one scale paint after paint.
    const GdiImage& ScaledTo(int width, int height) const;

private:
    int width_, height_;
    bool alpha_;
    HBITMAP bitmap_ = nullptr;
    std::uint32_t* bits_ = nullptr;
    mutable std::unique_ptr<GdiImage> scaled_;
};

class GdiCanvas : public backend::CanvasImpl {
public:
    // Paints on `dc`, which the caller keeps alive, `scale` device pixels to a logical pixel.
    explicit GdiCanvas(HDC dc, double scale = 1.0);
    // Paints on `image`, with a memory DC of its own.
    explicit GdiCanvas(GdiImage& image, double scale = 1.0);
    ~GdiCanvas() override;
    GdiCanvas(const GdiCanvas&) = delete;
    GdiCanvas& operator=(const GdiCanvas&) = delete;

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
    double Scale() const override { return scale_; }
    void DevicePixels(bool on) override { map_ = on ? 1.0 : scale_; }

    HDC Dc() const { return dc_; }

private:
    // Selects a pen and brush for one shape; the destructor puts the old ones back.
    class Tools;
    // Logical to device pixels; edges are rounded, so that shapes side by side still join.
    int D(int v) const { return int(std::lround(v * map_)); }
    RECT D(const TRect& r) const { return {D(r.left), D(r.top), D(r.right), D(r.bottom)}; }
    TPen D(const TPen& pen) const;
    HFONT Font(const TFont& font, std::string_view text) const;
    HDC dc_;
    HDC own_dc_ = nullptr;
    HGDIOBJ old_bitmap_ = nullptr;
    GdiImage* image_ = nullptr;
    int saved_ = 0;
    double scale_ = 1.0, map_ = 1.0;
};

} // namespace forms::win32

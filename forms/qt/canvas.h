// A canvas on a QPainter: on a widget during its paint event, or on an image.
#pragma once

#include "forms/backend.h"
#include "forms/graphics.h"

#include <QImage>
#include <QPainter>
#include <memory>

namespace forms::qt {

// Owns its pixels as a QImage. The canvas reaches them directly through the public member, both to
// paint on and to draw from.
class QtImage : public backend::ImageImpl {
public:
    explicit QtImage(QImage image) : image(std::move(image)) {}
    int Width() const override { return image.width(); }
    int Height() const override { return image.height(); }
    QImage image;
};

// Works in one of two modes, fixed by the constructor: borrowing a painter, or owning one that
// paints on an image. Drawing goes through painter_ in both, so the methods need not know which
// applies; only Pixel depends on having an image.
class QtCanvas : public backend::CanvasImpl {
public:
    // Paints with `painter`, which the caller keeps alive.
    explicit QtCanvas(QPainter& painter) : painter_(&painter) {}
    // Paints on `image`, with a painter of its own.
    explicit QtCanvas(QtImage& image);
    ~QtCanvas() override;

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
    void Antialias(bool on) override;
    std::uint32_t Pixel(int x, int y) const override;
    double Scale() const override;
    void DevicePixels(bool on) override;

    QPainter& Painter() { return *painter_; }

private:
    // Sets the pen and brush for the next shape; a clear style turns the outline or the fill off.
    void Use(const TPen& pen, const TBrush& brush);
    // Empty when the painter is borrowed. It must stay declared before painter_, whose initialiser
    // reads it.
    std::unique_ptr<QPainter> own_;
    QPainter* painter_;
    // Null when painting with a caller's painter, as there is then no image to read pixels back
    // from.
    QtImage* image_ = nullptr;
    // True between DevicePixels(true) and DevicePixels(false), while one saved painter state is
    // waiting to be restored.
    bool device_pixels_ = false;
};

} // namespace forms::qt

/*
 * Draws shapes, text and images through a QPainter, and creates, decodes and saves the in-memory
 * images that can be drawn on. Shape methods first pass their pen and brush to Use, which leaves
 * them set on the painter, then hand Qt geometry shifted so that strokes land on whole pixels.
 * Text, FocusRect and Image change more of the painter's state and so save and restore it, while
 * Clip and Antialias stay in force for later calls. The factory functions at the end return these
 * Qt types behind the backend interfaces and downcast the images they are given, so such an image
 * must be a QtImage.
 */
#include "forms/qt/canvas.h"

#include "forms/qt/convert.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPolygon>
#include <QTextLayout>
#include <cmath>

namespace forms::qt {

// The painter refers to the image without owning it, so the image must outlive the canvas.
QtCanvas::QtCanvas(QtImage& image)
    : own_(std::make_unique<QPainter>(&image.image)), painter_(own_.get()), image_(&image) {}

QtCanvas::~QtCanvas() = default;

void QtCanvas::Use(const TPen& pen, const TBrush& brush) {
    // A zero width has to be caught here: Qt would draw such a pen as a one-pixel cosmetic line,
    // not as nothing.
    if (pen.Style == TPenStyle::psClear || pen.Width <= 0) {
        painter_->setPen(Qt::NoPen);
    } else {
        QPen p(ToQColor(pen.Color));
        p.setWidth(pen.Width);
        p.setStyle(pen.Style == TPenStyle::psDash  ? Qt::DashLine
                   : pen.Style == TPenStyle::psDot ? Qt::DotLine
                                                   : Qt::SolidLine);
        // Qt's default bevel join would cut the corners of thick rectangles; a miter keeps them
        // square.
        p.setJoinStyle(Qt::MiterJoin);
        painter_->setPen(p);
    }
    painter_->setBrush(brush.Style == TBrushStyle::bsClear ? QBrush(Qt::NoBrush)
                                                           : QBrush(ToQColor(brush.Color)));
}

void QtCanvas::FillRect(const TRect& r, TColor c) {
    painter_->fillRect(ToQRect(r), ToQColor(c));
}

namespace {
// The outline of r drawn by a pen lies inside r, as the rectangle's pixels are counted.
QRectF Outline(const TRect& r, const TPen& pen) {
    // Qt centres a stroke on the path, so the path moves in by half the pen. For a rectangle from
    // 0 to 10 and a pen of 1, it starts at 0.5 and is 9 long, and the stroke covers exactly 0 to
    // 10.
    const double half = pen.Style == TPenStyle::psClear ? 0 : pen.Width / 2.0;
    return QRectF(r.left + half, r.top + half, r.Width() - 2 * half, r.Height() - 2 * half);
}
} // namespace

void QtCanvas::Rectangle(const TRect& r, const TPen& pen, const TBrush& brush) {
    Use(pen, brush);
    painter_->drawRect(Outline(r, pen));
}

void QtCanvas::RoundRect(const TRect& r, int rx, int ry, const TPen& pen, const TBrush& brush) {
    Use(pen, brush);
    // rx and ry are the full width and height of the corner ellipse, while Qt takes radii: an rx
    // of 8 gives a radius of 4.
    painter_->drawRoundedRect(Outline(r, pen), rx / 2.0, ry / 2.0);
}

void QtCanvas::Ellipse(const TRect& r, const TPen& pen, const TBrush& brush) {
    Use(pen, brush);
    painter_->drawEllipse(Outline(r, pen));
}

void QtCanvas::Line(TPoint from, TPoint to, const TPen& pen) {
    Use(pen, {clBlack, TBrushStyle::bsClear});
    // Integer coordinates name pixels, but Qt's name the corners between them. Adding 0.5 runs the
    // line through pixel centres, so a one-pixel pen fills one row instead of straddling two.
    painter_->drawLine(QPointF(from.x + 0.5, from.y + 0.5), QPointF(to.x + 0.5, to.y + 0.5));
}

namespace {
// Uses the same half-pixel shift as Line, so that polygon edges and single lines between the same
// points coincide.
QPolygonF ToPolygon(const std::vector<TPoint>& pts) {
    QPolygonF poly;
    for (const TPoint& p : pts) {
        poly << QPointF(p.x + 0.5, p.y + 0.5);
    }
    return poly;
}
} // namespace

void QtCanvas::Polygon(const std::vector<TPoint>& pts, const TPen& pen, const TBrush& brush) {
    Use(pen, brush);
    painter_->drawPolygon(ToPolygon(pts));
}

void QtCanvas::Polyline(const std::vector<TPoint>& pts, const TPen& pen) {
    Use(pen, {clBlack, TBrushStyle::bsClear});
    painter_->drawPolyline(ToPolygon(pts));
}

void QtCanvas::Gradient(const TRect& r, TColor from, TColor to, bool vertical) {
    if (r.Width() <= 0 || r.Height() <= 0) {
        return;
    }
    // The gradient's axis keeps one coordinate fixed: x for a vertical blend, y for a horizontal
    // one. Colours change only along the axis.
    QLinearGradient g(r.left, r.top, vertical ? r.left : r.right, vertical ? r.bottom : r.top);
    g.setColorAt(0, ToQColor(from));
    g.setColorAt(1, ToQColor(to));
    painter_->fillRect(ToQRect(r), QBrush(g));
}

// Alpha runs from 0, which leaves the pixels as they are, to 255, which paints the solid colour;
// 128 mixes about half of each.
void QtCanvas::Blend(const TRect& r, TColor c, int alpha) {
    QColor color = ToQColor(c);
    color.setAlpha(alpha);
    painter_->fillRect(ToQRect(r), color);
}

// The width is the text's fractional advance rounded up: a rectangle of this extent must hold the
// line whole, where word breaking lays it out by the fractional advance.
TSize QtCanvas::TextExtent(const std::string& text, const TFont& font, bool) {
    const QFont qf = ToQFont(font, text);
    const QFontMetricsF fm(qf);
    // The height is the font's line height whatever the text, so an empty string measures 0 wide
    // but still one line high.
    return {int(std::ceil(fm.horizontalAdvance(ToQString(text)))), QFontMetrics(qf).height()};
}

void QtCanvas::Text(const TRect& r, const std::string& text, const TFont& font, TTextFlags flags,
                    const TBrush&) {
    const QFont qf = ToQFont(font, text);
    QString s = ToQString(text);
    const bool rtl = (flags & tfRtlReading) != 0;
    // Without AlignAbsolute, Qt would swap left and right in a right-to-left layout; with it,
    // tfRight means the right side in both directions.
    int align = Qt::AlignAbsolute | (rtl ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
    align |= (flags & tfRight)    ? Qt::AlignRight
             : (flags & tfCenter) ? Qt::AlignHCenter
                                  : Qt::AlignLeft;
    align |= (flags & tfVCenter)  ? Qt::AlignVCenter
             : (flags & tfBottom) ? Qt::AlignBottom
                                  : Qt::AlignTop;
    // A line that fits its rectangle is not broken: Qt's layout can find a mixed-direction line
    // wider than its advance and break it in a rectangle of its own extent.
    if ((flags & tfWordBreak) &&
        (s.contains(QChar('\n')) || QFontMetricsF(qf).horizontalAdvance(s) > r.Width())) {
        align |= Qt::TextWordWrap;
    } else {
        align |= Qt::TextSingleLine;
    }
    if (flags & tfEndEllipsis) {
        s = QFontMetrics(qf).elidedText(s, Qt::ElideRight, r.Width());
    }
    painter_->save();
    painter_->setFont(qf);
    painter_->setPen(ToQColor(font.Color()));
    painter_->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    // Intersecting keeps a clip set earlier through Clip in force; the default operation would
    // replace it.
    painter_->setClipRect(ToQRect(r), Qt::IntersectClip);
    painter_->drawText(ToQRect(r), align, s);
    painter_->restore();
}

void QtCanvas::FocusRect(const TRect& r) {
    painter_->save();
    QPen pen(QColor(0, 0, 0));
    pen.setStyle(Qt::DotLine);
    pen.setWidth(1);
    painter_->setPen(pen);
    painter_->setBrush(Qt::NoBrush);
    painter_->setRenderHint(QPainter::Antialiasing, false);
    // A one-pixel outline drawn from a QRect covers one pixel more than its size, hence the minus
    // one: a width of 10 is passed as 9 and touches columns 0 to 9.
    painter_->drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
    painter_->restore();
}

void QtCanvas::Image(const TRect& target, const backend::ImageImpl& image) {
    const auto& img = static_cast<const QtImage&>(image).image;
    painter_->save();
    painter_->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter_->drawImage(ToQRect(target), img);
    painter_->restore();
}

void QtCanvas::Clip(const TRect& r) {
    // Replaces the previous clip rather than narrowing it.
    painter_->setClipRect(ToQRect(r));
}

void QtCanvas::Antialias(bool on) {
    painter_->setRenderHint(QPainter::Antialiasing, on);
}

// Returns the colour as 0xRRGGBB with alpha masked off. The result is 0, the same as black,
// outside the image or when the canvas was built on a caller's painter.
std::uint32_t QtCanvas::Pixel(int x, int y) const {
    if (image_ == nullptr || !image_->image.valid(x, y)) {
        return 0;
    }
    return image_->image.pixel(x, y) & 0xFFFFFF;
}

double QtCanvas::Scale() const {
    QPaintDevice* device = painter_->device();
    return device != nullptr ? device->devicePixelRatioF() : 1.0;
}

void QtCanvas::DevicePixels(bool on) {
    // Repeated calls with the same value do nothing, which keeps save and restore paired.
    if (on == device_pixels_) {
        return;
    }
    device_pixels_ = on;
    if (on) {
        painter_->save();
        const double s = Scale();
        // At a scale of 2 the painter shrinks by 0.5, so one unit is one device pixel. Switching
        // off restores the saved state, which also undoes any clip, pen or antialiasing set in
        // between.
        painter_->scale(1 / s, 1 / s);
    } else {
        painter_->restore();
    }
}

} // namespace forms::qt

namespace forms::backend {

std::unique_ptr<ImageImpl> DecodeImage(std::span<const std::uint8_t> bytes) {
    // Naming the format keeps Qt from trying (and loading) every image plugin it has.
    const char* format = bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M' ? "BMP" : "PNG";
    QImage image;
    if (!image.loadFromData(bytes.data(), static_cast<int>(bytes.size()), format)) {
        return nullptr;
    }
    return std::make_unique<qt::QtImage>(
        image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

std::unique_ptr<ImageImpl> CreateImage(int width, int height) {
    // A QImage with a zero side is null and cannot be painted on, so 0 by 5 becomes 1 by 5.
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory until it is filled.
    image.fill(Qt::transparent);
    return std::make_unique<qt::QtImage>(std::move(image));
}

std::unique_ptr<CanvasImpl> CreateImageCanvas(ImageImpl& image) {
    return std::make_unique<qt::QtCanvas>(static_cast<qt::QtImage&>(image));
}

bool SavePng(const ImageImpl& image, std::vector<std::uint8_t>& out) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!static_cast<const qt::QtImage&>(image).image.save(&buffer, "PNG")) {
        return false;
    }
    // Reached only after a successful save, so a failure leaves out untouched.
    out.assign(bytes.begin(), bytes.end());
    return true;
}

} // namespace forms::backend

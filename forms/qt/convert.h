// Conversions between the library's value types and Qt's; used only inside the Qt backend.
#pragma once

#include "forms/graphics.h"
#include "forms/types.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

namespace forms::qt {

inline QColor ToQColor(TColor c) {
    const std::uint32_t rgb = ColorToRGB(c);
    return QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}
inline QString ToQString(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}
inline std::string ToStd(const QString& s) {
    return s.toStdString();
}
inline QRect ToQRect(const TRect& r) {
    return QRect(r.left, r.top, r.Width(), r.Height());
}
inline TRect ToTRect(const QRect& r) {
    return TRect::FromSize(r.x(), r.y(), r.width(), r.height());
}

// The Qt font for a font description; families that are not installed fall back (see fonts.cpp).
// Bold text is drawn from a face with a real bold for `text`'s script where the family has none.
QFont ToQFont(const TFont& font, std::string_view text = {});
// Makes the interface fonts known to Qt; called once when the application starts.
void RegisterFonts();

} // namespace forms::qt

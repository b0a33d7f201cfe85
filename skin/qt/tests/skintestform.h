// The skin's test window (skin/tests/skintestform.h) and the mouse helpers that drive it through
// the Qt widgets.
#pragma once

#include "forms/qt/testing.h"
#include "skin/tests/skintestform.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace skintest {

inline QWidget* WidgetOf(const forms::TControl& c) {
    return forms::qt::WidgetOf(c);
}

inline void SendMouse(const forms::TControl& c, QEvent::Type type, QPoint local,
                      Qt::MouseButton button, Qt::MouseButtons held) {
    QWidget* w = WidgetOf(c);
    QMouseEvent e(type, QPointF(local), QPointF(w->mapToGlobal(local)), button, held,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

inline void Press(const forms::TControl& c, forms::TPoint p,
                  Qt::MouseButton button = Qt::LeftButton) {
    SendMouse(c, QEvent::MouseButtonPress, {p.x, p.y}, button, button);
}
inline void Release(const forms::TControl& c, forms::TPoint p,
                    Qt::MouseButton button = Qt::LeftButton) {
    SendMouse(c, QEvent::MouseButtonRelease, {p.x, p.y}, button, Qt::NoButton);
}
// The mouse moves to p with no button held.
inline void Hover(const forms::TControl& c, forms::TPoint p) {
    SendMouse(c, QEvent::MouseMove, {p.x, p.y}, Qt::NoButton, Qt::NoButton);
}
// With the left button held, the mouse moves to p (in the control's coordinates).
inline void Drag(const forms::TControl& c, forms::TPoint p) {
    SendMouse(c, QEvent::MouseMove, {p.x, p.y}, Qt::NoButton, Qt::LeftButton);
}
// With the left button held, the mouse moves to a point of the screen; the window may have moved
// under it since the last event.
inline void DragToScreen(const forms::TControl& c, forms::TPoint screen) {
    const QPoint local = WidgetOf(c)->mapFromGlobal(QPoint(screen.x, screen.y));
    Drag(c, {local.x(), local.y()});
}
inline void Click(const forms::TControl& c, forms::TPoint p) {
    Press(c, p);
    Release(c, p);
}
inline void DoubleClick(const forms::TControl& c, forms::TPoint p) {
    Press(c, p);
    Release(c, p);
    SendMouse(c, QEvent::MouseButtonDblClick, {p.x, p.y}, Qt::LeftButton, Qt::LeftButton);
    Release(c, p);
}

} // namespace skintest

/*
 * Feeds synthetic key and mouse events to widgets and runs the event loop until a state is
 * reached. The input helpers deliver with sendEvent, so the widget has handled the event when they
 * return; typed text passes through TypeChar and KeyClick, and a click on a control through
 * ClickAt. The waiting helpers let queued and window-system events run instead.
 */
#include "forms/qt/testing.h"

#include "forms/qt/widget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QtCore/qtestsupport_core.h>

namespace forms::qt {

QWidget* WidgetOf(const TControl& control) {
    return WidgetOf(control.Impl());
}

int BeepCount() {
    return g_beeps;
}

void KeyClick(QWidget* widget, int key, Qt::KeyboardModifiers mods, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(widget, &release);
}

void TypeChar(QWidget* widget, char32_t c) {
    // Qt numbers a letter's key by its upper case: 'a' (0x61) becomes 0x41, which is Qt::Key_A,
    // while a space stays 0x20.
    const int key =
        c >= 0x20 && c < 0x7F ? QChar(char16_t(c)).toUpper().unicode() : int(Qt::Key_unknown);
    // Not QString::fromUcs4, which drops a leading U+FEFF as a byte order mark.
    KeyClick(widget, key, Qt::NoModifier, QStringView(QChar::fromUcs4(c)).toString());
}

void TypeText(QWidget* widget, const std::u32string& text) {
    for (char32_t c : text) {
        TypeChar(widget, c);
    }
}

void ClickAt(QWidget* widget, QPoint p) {
    const QPoint global = widget->mapToGlobal(p);
    QMouseEvent press(QEvent::MouseButtonPress, p, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    // The last button argument is the state after the event, so the left button is held on the
    // press and no longer on the release.
    QMouseEvent release(QEvent::MouseButtonRelease, p, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

void Click(const TControl& control) {
    ClickAt(WidgetOf(control), QPoint(control.Width() / 2, control.Height() / 2));
}

void Pump(int ms) {
    QElapsedTimer t;
    t.start();
    do {
        // The 5 ms limit on a pass lets the elapsed time be checked even while events keep coming.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    } while (t.elapsed() < ms);
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    return QTest::qWaitFor(done, timeoutMs);
}

bool WaitForActive(QWidget* window, int timeoutMs) {
    return WaitFor([window] { return window->isVisible() && window->isActiveWindow(); }, timeoutMs);
}

bool WaitForActive(const TControl& form, int timeoutMs) {
    return WaitForActive(WidgetOf(form), timeoutMs);
}

} // namespace forms::qt

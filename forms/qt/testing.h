// Test support: the Qt widgets behind controls, beeps, and answering modal windows.
// For tests only; programs use the library's own headers.
#pragma once

#include "forms/application.h"
#include "forms/controls.h"

#include <QWidget>
#include <functional>
#include <string>

namespace forms::qt {

QWidget* WidgetOf(const TControl& control);
TControl* ControlOf(const QWidget* widget);
// Presses and releases a key on the widget, with the text the key types.
void KeyClick(QWidget* widget, int key, Qt::KeyboardModifiers mods = Qt::NoModifier,
              const QString& text = {});
// Types one character as a keyboard would: its key where it has one (ASCII), and its text.
void TypeChar(QWidget* widget, char32_t c);
void TypeText(QWidget* widget, const std::u32string& text);
// A left click at a point of the widget, or at the middle of the control.
void ClickAt(QWidget* widget, QPoint p);
void Click(const TControl& control);
// Beeps since the start of the process.
int BeepCount();
// Runs the event loop for `ms` milliseconds (at least one pass).
void Pump(int ms = 0);
// Calls `answer` with the first modal window (or popup menu) that appears while the caller then
// blocks in a modal loop; polls every 10 ms, gives up after `timeoutMs`. Returns at once.
void WhenModal(std::function<void(QWidget*)> answer, int timeoutMs = 5000);
// Stops every watch still waiting; the test main does it after each test, so no watch outlives
// the test whose variables it answers into.
void CancelModalWatches();

} // namespace forms::qt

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
// Whether the interface font's file can be used: a valid Tahoma with outlines for the letters of
// the interface.
bool FontFileUsable(const QString& file);
// Beeps since the start of the process.
int BeepCount();
// Runs the event loop for `ms` milliseconds (at least one pass). Not a way to wait for a state in
// a test: WaitFor the state instead.
void Pump(int ms = 0);

// How long a test waits for a state (focus, a shown window) before it gives up: long enough for a
// busy machine, far shorter than the test runner's own timeout, so a state that never comes fails
// the test that waits for it and no other.
inline constexpr int kWaitMs = 10000;
// Handles events until `done` holds; false if it still did not after `timeoutMs`.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = kWaitMs);
// Waits until the window is shown and is the active window: the focus given inside it has
// arrived (the window system reports activation after the show, in a later pass of the loop).
bool WaitForActive(QWidget* window, int timeoutMs = kWaitMs);
bool WaitForActive(const TControl& form, int timeoutMs = kWaitMs);

// In the test programs' main library (it reports through GoogleTest):
// Calls `answer` with the first modal window (or popup menu) that appears while the caller then
// blocks in a modal loop, once it is shown and active, so its focus has arrived. Returns at once.
// It also guards the loop: if no window has come after `timeoutMs`, or the window is still open
// `timeoutMs` after `answer` returned, it closes the window, which ends the loop, and fails the
// test with what it saw.
void WhenModal(std::function<void(QWidget*)> answer, int timeoutMs = kWaitMs);
// For a test that runs the application's main loop, in a child process since the loop ends for
// good: if the loop still runs after `timeoutMs`, says so and ends the process with exit code 124,
// which no test expects.
void GuardMainLoop(int timeoutMs = kWaitMs);
// Stops every watch still waiting; the test main does it after each test, so no watch outlives
// the test whose variables it answers into.
void CancelModalWatches();

} // namespace forms::qt

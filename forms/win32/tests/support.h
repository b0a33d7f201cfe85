// What the backend's tests share: reading the windows of this thread as a user sees them,
// answering the ones a nested loop brings up, and input through the system's queue.
#pragma once

#include "forms/win32/win32.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace win32test {

std::string TextOf(HWND hwnd);
std::string ClassOf(HWND hwnd);
// Visible top-level windows of a thread, this one unless another is named.
std::vector<HWND> VisibleWindows(DWORD thread = GetCurrentThreadId());
// The texts of a window's visible descendants, in order.
std::vector<std::string> ChildTexts(HWND hwnd);

// How long a test waits for a state or a window before it gives up: long enough for a busy
// machine, far shorter than the test runner's own timeout, so what never comes fails the test
// that waits for it and no other.
constexpr int kWaitMs = 10000;

// Calls `f` once, from whichever loop is running (a modal form's, a message box's, a menu's),
// with the first visible window of this thread that is not in `known`, once it is the active
// window (a menu at once), so keys sent to it reach it. It also guards that loop:
// if no window has come after `timeoutMs`, or the window is still there `timeoutMs` after `f`
// returned, it ends the window (its menu, its dialog, its close; destroys it if that does not do)
// and fails the test saying which. One watch at a time; a new one replaces the last.
void WhenShown(std::vector<HWND> known, std::function<void(HWND)> f, int timeoutMs = kWaitMs);
// Stops watching, for a test that expects no window or has seen its window go.
void StopWatching();

// Handles messages until `done` holds; false if it still did not after `timeoutMs`.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = kWaitMs);

// Brings the window to the front and waits until the system has made it the foreground window,
// where key strokes from the input queue go.
bool MakeForeground(HWND hwnd);

// Key strokes into the input queue: the keys pressed in order and released in reverse.
// With `keypad`, the last key is the keypad's (its Enter is an extended key).
void SendChord(const std::vector<WORD>& keys, bool keypad = false);
void SendCharacter(wchar_t c);

void SetClipboardText(const std::wstring& text);
std::wstring ClipboardText();

} // namespace win32test

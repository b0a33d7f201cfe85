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

// Calls `f` once, from whichever loop is running (a modal form's, a message box's, a menu's),
// with the first visible window of this thread that is not in `known`.
void WhenShown(std::vector<HWND> known, std::function<void(HWND)> f);
// Stops looking: the window did not come.
void StopWatching();

// Handles messages until `done` holds, or gives up after a few seconds.
bool PumpUntil(const std::function<bool()>& done);

// Key strokes into the input queue: the keys pressed in order and released in reverse.
void SendChord(const std::vector<WORD>& keys);
void SendCharacter(wchar_t c);

void SetClipboardText(const std::wstring& text);

} // namespace win32test

// Microsoft Active Accessibility for our windows (accessible.cpp). Internal to the backend.
#pragma once

#include "forms/win32/win32.h"

namespace forms::win32 {

// Answers WM_GETOBJECT, and runs the press a screen reader asked for; true when `msg` was one.
bool AccessibilityMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result);
// The press runs from the loop once the screen reader's call has returned: a click may open a
// modal window.
void PostPress(HWND hwnd, int part);
// Tells screen readers that the control behind the window (part < 0), or a part, changed.
void NotifyAccessible(HWND hwnd, TAccessibleEvent event, int part);
// A modal form came up or went.
void NotifyDialog(HWND hwnd, bool start);

} // namespace forms::win32

// What the program's tests under Wine share: finding, reading and answering the windows of a
// thread, as a user (or a screen reader) would see them.
#pragma once

#include "forms/win32/win32.h"

#include <string>
#include <vector>

namespace wintest {

// The executables given on the command line: the program and the one with a broken description.
extern std::string g_program, g_broken;

std::string TextOf(HWND hwnd);
std::string ClassOf(HWND hwnd);
// Visible top-level windows of a thread.
std::vector<HWND> VisibleWindows(DWORD thread);
// The texts of a window's visible descendants, in order.
std::vector<std::string> ChildTexts(HWND hwnd);

} // namespace wintest

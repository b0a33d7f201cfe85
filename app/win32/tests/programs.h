// What the program's tests under Wine share: finding, reading and answering the windows of a
// thread, as a user (or a screen reader) would see them.
#pragma once

#include "forms/win32/tests/support.h"

#include <algorithm>
#include <string>

namespace wintest {

using namespace win32test;

// The executables given on the command line: the program and the one with a broken description.
extern std::string g_program, g_broken;

// A path of the Unix side as Windows names it: Wine maps the Unix root to Z:.
inline std::wstring WindowsPath(const std::string& path) {
    std::string p = path;
    if (!p.empty() && p[0] == '/') {
        p = "Z:" + p;
    }
    std::replace(p.begin(), p.end(), '/', '\\');
    return forms::win32::Widen(p);
}

} // namespace wintest

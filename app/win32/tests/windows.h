// What the program's tests under Wine share: finding, reading and answering the windows of a
// thread, as a user (or a screen reader) would see them.
#pragma once

#include "forms/win32/tests/support.h"

#include <string>

namespace wintest {

using namespace win32test;

// The executables given on the command line: the program and the one with a broken description.
extern std::string g_program, g_broken;

} // namespace wintest

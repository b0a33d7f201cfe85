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

// The real depositor-check.exe, started as a user starts it, for the tests that read it from
// outside: its windows found by class, its end and exit code.
class Program {
public:
    // `show`: the show state a shortcut or the shell would ask for; 0 for none.
    explicit Program(const std::string& exe, WORD show = 0) {
        std::wstring command = L"\"" + WindowsPath(exe) + L"\"";
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        if (show != 0) {
            si.dwFlags = STARTF_USESHOWWINDOW;
            si.wShowWindow = show;
        }
        started_ = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                  nullptr, &si, &pi_) != FALSE;
    }
    ~Program() {
        if (started_) {
            if (WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) {
                TerminateProcess(pi_.hProcess, 99);
            }
            CloseHandle(pi_.hProcess);
            CloseHandle(pi_.hThread);
        }
    }
    bool Started() const { return started_; }
    DWORD ThreadId() const { return pi_.dwThreadId; }
    DWORD ProcessId() const { return pi_.dwProcessId; }
    // The first visible window of the program's main thread whose class is `cls` (any if empty).
    HWND WaitForWindow(const std::string& cls = {}) const {
        for (int i = 0; i < 300; ++i) {
            for (HWND w : VisibleWindows(pi_.dwThreadId)) {
                if (cls.empty() || ClassOf(w) == cls) {
                    return w;
                }
            }
            if (WaitForSingleObject(pi_.hProcess, 50) != WAIT_TIMEOUT) {
                return nullptr;
            }
        }
        return nullptr;
    }
    HWND FindHidden(const std::string& cls) const {
        struct Find {
            std::string cls;
            HWND found = nullptr;
        } find{cls};
        EnumThreadWindows(
            pi_.dwThreadId,
            [](HWND h, LPARAM p) -> BOOL {
                auto* f = reinterpret_cast<Find*>(p);
                if (ClassOf(h) == f->cls) {
                    f->found = h;
                    return FALSE;
                }
                return TRUE;
            },
            LPARAM(&find));
        return find.found;
    }
    // The exit code, or -1 when the program is still running after a while.
    int ExitCode() const {
        if (WaitForSingleObject(pi_.hProcess, 20000) != WAIT_OBJECT_0) {
            return -1;
        }
        DWORD code = 0;
        GetExitCodeProcess(pi_.hProcess, &code);
        return int(code);
    }

private:
    PROCESS_INFORMATION pi_{};
    bool started_ = false;
};

} // namespace wintest

#include "bench/win32/first_paint.h"

#include <cstdio>
#include <windows.h>

namespace bench {
namespace {

HHOOK g_hook = nullptr;
UINT g_check = 0;

void Report() {
    FILETIME ft{};
    GetSystemTimePreciseAsFileTime(&ft);
    const unsigned long long ticks =
        (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    // 100 ns units since 1601 to nanoseconds since 1970, the clock the harness reads too.
    std::printf("first-paint %llu\n", (ticks - 116444736000000000ull) * 100);
    std::fflush(stdout);
    ExitProcess(0); // tear-down is not start-up
}

BOOL CALLBACK NeedsPaint(HWND child, LPARAM found) {
    if (IsWindowVisible(child) && GetUpdateRect(child, nullptr, FALSE)) {
        *reinterpret_cast<bool*>(found) = true;
        return FALSE;
    }
    return TRUE;
}

// Whether the window or a visible child of it still has something to paint.
bool Unpainted(HWND window) {
    bool found = GetUpdateRect(window, nullptr, FALSE) != FALSE;
    if (!found) {
        EnumChildWindows(window, NeedsPaint, reinterpret_cast<LPARAM>(&found));
    }
    return found;
}

HWND g_window = nullptr;
bool g_check_posted = false;

// Sees every message the thread takes from its queue. A paint is taken before it is handled, so
// a check is posted behind it; the check comes back once that paint is over, and the time is
// told when the first window that got a paint has nothing left to paint, its children included.
// (A check is posted only from a paint: posted messages come before paints, so a check posted
// from a check would keep the paints from coming at all.)
LRESULT CALLBACK OnMessage(int code, WPARAM w, LPARAM l) {
    if (code == HC_ACTION && w == PM_REMOVE) {
        const MSG& m = *reinterpret_cast<const MSG*>(l);
        if (m.message == WM_PAINT && m.hwnd != nullptr) {
            if (g_window == nullptr && GetAncestor(m.hwnd, GA_ROOT) == m.hwnd) {
                g_window = m.hwnd;
            }
            if (g_window != nullptr && !g_check_posted) {
                g_check_posted = PostMessageW(g_window, g_check, 0, 0) != FALSE;
            }
        } else if (m.message == g_check) {
            g_check_posted = false;
            if (!Unpainted(g_window)) {
                Report();
            }
        }
    }
    return CallNextHookEx(g_hook, code, w, l);
}

} // namespace

void ExitAtFirstPaint() {
    g_check = RegisterWindowMessageW(L"depositor-check.bench.first-paint");
    g_hook = SetWindowsHookExW(WH_GETMESSAGE, OnMessage, nullptr, GetCurrentThreadId());
}

} // namespace bench

/*
 * Reads the windows of a thread, answers the ones a nested loop brings up, and feeds keys and
 * clipboard text to them. One watch, held in a single static object, is polled by a thread timer,
 * so it runs inside whichever loop is dispatching messages. It goes from waiting to answered, or
 * to ending when time runs out, and clears itself once the window is gone. Key strokes go through
 * the system's input queue, so their target must be in the foreground before they are sent.
 */
#include "support.h"

#include "forms/application.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace win32test {

std::string TextOf(HWND hwnd) {
    const int n = GetWindowTextLengthW(hwnd);
    // GetWindowTextW counts the terminator in its limit: for "abc", n is 3, the buffer holds 4,
    // and the string is cut back to 3.
    std::wstring w(std::size_t(n) + 1, L'\0');
    GetWindowTextW(hwnd, w.data(), n + 1);
    w.resize(std::size_t(n));
    return forms::win32::Narrow(w);
}

std::string ClassOf(HWND hwnd) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return forms::win32::Narrow(name);
}

std::vector<HWND> VisibleWindows(DWORD thread) {
    std::vector<HWND> out;
    EnumThreadWindows(
        thread,
        [](HWND h, LPARAM p) -> BOOL {
            if (IsWindowVisible(h)) {
                reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
            }
            return TRUE;
        },
        LPARAM(&out));
    return out;
}

std::vector<std::string> ChildTexts(HWND hwnd) {
    std::vector<std::string> out;
    EnumChildWindows(
        hwnd,
        [](HWND h, LPARAM p) -> BOOL {
            if (IsWindowVisible(h) && GetWindowTextLengthW(h) > 0) {
                reinterpret_cast<std::vector<std::string>*>(p)->push_back(TextOf(h));
            }
            return TRUE;
        },
        LPARAM(&out));
    return out;
}

namespace {

struct Watch {
    enum class Phase { Waiting, Answered, Ending } phase = Phase::Waiting;
    UINT_PTR timer = 0;
    std::vector<HWND> known;
    std::function<void(HWND)> then;
    int timeoutMs = 0;
    ULONGLONG since = 0; // since it was armed, answered or told to end
    HWND window = nullptr;
};

// A timer callback gets no pointer of the caller's, so the watch has to be reachable without one.
Watch& TheWatch() {
    static Watch watch;
    return watch;
}

// A hidden window counts as gone, so a form that closes by hiding ends the watch too.
bool StillThere(HWND h) {
    return IsWindow(h) && IsWindowVisible(h);
}

std::string Describe(HWND h) {
    return ClassOf(h) + " \"" + TextOf(h) + "\"";
}

// Ends the loop of a window the test did not end: a menu's, a dialog's (a message box is one),
// or a form's through its close.
void EndIt(HWND h) {
    EndMenu();
    if (ClassOf(h) == "#32770") {
        EndDialog(h, IDCANCEL);
    } else {
        // Posted, not sent: the close runs from the window's own loop after the timer callback has
        // returned.
        PostMessageW(h, WM_CLOSE, 0, 0);
    }
}

void CALLBACK LookForWindow(HWND, UINT, UINT_PTR, DWORD) {
    Watch& w = TheWatch();
    // Each change of phase resets `since`, so each phase has the full timeout. With 10000 ms, a
    // window answered 4 s after arming may stay until 14 s before it is told to end.
    const ULONGLONG elapsed = GetTickCount64() - w.since;
    const std::string seconds = std::to_string(elapsed / 1000) + " s";
    switch (w.phase) {
    case Watch::Phase::Waiting:
        for (HWND h : VisibleWindows()) {
            if (std::find(w.known.begin(), w.known.end(), h) == w.known.end()) {
                // Keys for it go where the focus is: a window (not a menu, which takes the keys
                // of its loop) is answered once it is the active one.
                if (ClassOf(h) != "#32768" && GetActiveWindow() != h) {
                    if (elapsed > ULONGLONG(w.timeoutMs)) {
                        ADD_FAILURE()
                            << "the window " << Describe(h) << " was shown but had not "
                            << "become active after " << seconds << ". The guard ended it.";
                        w.phase = Watch::Phase::Ending;
                        w.window = h;
                        w.since = GetTickCount64();
                        EndIt(h);
                    }
                    // Still waiting: the next tick looks again, and no later window is considered
                    // before this one.
                    return;
                }
                // The phase is set and the function moved out before the call, because `then` may
                // pump messages, which runs this callback again, or arm or stop a watch, which
                // overwrites w.then while it is running.
                w.phase = Watch::Phase::Answered;
                w.window = h;
                w.since = GetTickCount64();
                auto then = std::move(w.then);
                w.then = nullptr;
                then(h);
                return;
            }
        }
        if (elapsed > ULONGLONG(w.timeoutMs)) {
            ADD_FAILURE() << "no new window appeared within " << seconds << " of arming the watch";
            StopWatching();
        }
        return;
    case Watch::Phase::Answered:
        if (!StillThere(w.window)) {
            StopWatching();
        } else if (elapsed > ULONGLONG(w.timeoutMs)) {
            ADD_FAILURE() << "the window " << Describe(w.window) << " was still there " << seconds
                          << " after the test answered it: the answer did not end its loop. "
                             "The guard ended it.";
            w.phase = Watch::Phase::Ending;
            w.since = GetTickCount64();
            EndIt(w.window);
        }
        return;
    case Watch::Phase::Ending:
        if (!StillThere(w.window)) {
            StopWatching();
        } else if (elapsed > ULONGLONG(w.timeoutMs)) {
            // StopWatching clears w.window, so the handle is copied first.
            HWND h = w.window;
            StopWatching();
            DestroyWindow(h);
        }
        return;
    }
}

} // namespace

void WhenShown(std::vector<HWND> known, std::function<void(HWND)> f, int timeoutMs) {
    // The old timer is killed before its id is overwritten; otherwise it would go on firing with
    // nothing left to stop it by.
    StopWatching();
    Watch& w = TheWatch();
    w.phase = Watch::Phase::Waiting;
    w.known = std::move(known);
    w.then = std::move(f);
    w.timeoutMs = timeoutMs;
    w.since = GetTickCount64();
    w.window = nullptr;
    // Without a window the system chooses the id and returns it. The callback is run by
    // DispatchMessage, which a modal or menu loop calls as well.
    w.timer = SetTimer(nullptr, 0, 30, LookForWindow);
}

void StopWatching() {
    Watch& w = TheWatch();
    if (w.timer != 0) {
        KillTimer(nullptr, w.timer);
        w.timer = 0;
    }
    w.then = nullptr;
    w.window = nullptr;
}

// Messages are handled and `done` is asked at least once, even with a timeout of 0. The wait is
// cut to the time left: 4 ms before the deadline it lasts at most 4 ms, not 10.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + ULONGLONG(timeoutMs);
    for (;;) {
        forms::Application->ProcessMessages();
        if (done()) {
            return true;
        }
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) {
            return false;
        }
        // Until a message comes, or a short while for a state that comes without one.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(std::min<ULONGLONG>(10, deadline - now)),
                                  QS_ALLINPUT);
    }
}

bool MakeForeground(HWND hwnd) {
    // The system may refuse this or finish it later, so the result is judged by the state the pump
    // sees.
    SetForegroundWindow(hwnd);
    return PumpUntil([hwnd] { return GetForegroundWindow() == hwnd && GetActiveWindow() == hwnd; });
}

namespace {
INPUT Key(WORD vk, bool up, bool keypad = false) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = WORD(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    // Without the extended flag the arrows, Home, End and Delete would be the keypad's keys, and
    // the keypad's Enter would be the main one, which shares its virtual key.
    const bool extended = keypad || vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP ||
                          vk == VK_DOWN || vk == VK_HOME || vk == VK_END || vk == VK_DELETE;
    if (extended) {
        in.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
    }
    return in;
}
} // namespace

// Control, Shift, Z becomes Control down, Shift down, Z down, Z up, Shift up, Control up: six
// inputs in one call, so no other input falls between them.
void SendChord(const std::vector<WORD>& keys, bool keypad) {
    std::vector<INPUT> inputs;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        inputs.push_back(Key(keys[i], false, keypad && i + 1 == keys.size()));
    }
    for (std::size_t i = keys.size(); i-- > 0;) {
        inputs.push_back(Key(keys[i], true, keypad && i + 1 == keys.size()));
    }
    ASSERT_EQ(SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
}

void SendCharacter(wchar_t c) {
    INPUT in[2] = {};
    for (int i = 0; i < 2; ++i) {
        in[i].type = INPUT_KEYBOARD;
        // With KEYEVENTF_UNICODE the scan code carries the UTF-16 unit and the virtual key stays
        // 0, so the keyboard layout plays no part.
        in[i].ki.wScan = c;
        in[i].ki.dwFlags = KEYEVENTF_UNICODE | (i == 1 ? KEYEVENTF_KEYUP : 0);
    }
    ASSERT_EQ(SendInput(2, in, sizeof(INPUT)), 2u);
}

void SetClipboardText(const std::wstring& text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    std::copy_n(text.c_str(), text.size() + 1, static_cast<wchar_t*>(GlobalLock(mem)));
    GlobalUnlock(mem);
    // Once the clipboard has taken the block the system owns it, so it is not freed here.
    SetClipboardData(CF_UNICODETEXT, mem);
    CloseClipboard();
}

// Empty when the clipboard holds no text, which is no failure; not being able to open it is one.
// The block stays the clipboard's, so the text is copied before closing.
std::wstring ClipboardText() {
    std::wstring text;
    if (!OpenClipboard(nullptr)) {
        ADD_FAILURE() << "the clipboard did not open";
        return text;
    }
    if (HANDLE mem = GetClipboardData(CF_UNICODETEXT)) {
        text = static_cast<const wchar_t*>(GlobalLock(mem));
        GlobalUnlock(mem);
    }
    CloseClipboard();
    return text;
}

} // namespace win32test

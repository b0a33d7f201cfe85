#include "support.h"

#include "forms/application.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace win32test {

std::string TextOf(HWND hwnd) {
    const int n = GetWindowTextLengthW(hwnd);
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
    UINT_PTR timer = 0;
    std::vector<HWND> known;
    std::function<void(HWND)> then;
};

Watch& TheWatch() {
    static Watch watch;
    return watch;
}

void CALLBACK LookForWindow(HWND, UINT, UINT_PTR, DWORD) {
    Watch& w = TheWatch();
    for (HWND h : VisibleWindows()) {
        if (std::find(w.known.begin(), w.known.end(), h) == w.known.end()) {
            auto then = std::move(w.then);
            StopWatching();
            then(h);
            return;
        }
    }
}

} // namespace

void WhenShown(std::vector<HWND> known, std::function<void(HWND)> f) {
    StopWatching();
    Watch& w = TheWatch();
    w.known = std::move(known);
    w.then = std::move(f);
    w.timer = SetTimer(nullptr, 0, 30, LookForWindow);
}

void StopWatching() {
    Watch& w = TheWatch();
    if (w.timer != 0) {
        KillTimer(nullptr, w.timer);
        w.timer = 0;
    }
    w.then = nullptr;
}

bool PumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 300; ++i) {
        forms::Application->ProcessMessages();
        if (done()) {
            return true;
        }
        Sleep(10);
    }
    return false;
}

namespace {
INPUT Key(WORD vk, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = WORD(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    const bool extended = vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN ||
                          vk == VK_HOME || vk == VK_END || vk == VK_DELETE;
    if (extended) {
        in.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
    }
    return in;
}
} // namespace

void SendChord(const std::vector<WORD>& keys) {
    std::vector<INPUT> inputs;
    for (WORD k : keys) {
        inputs.push_back(Key(k, false));
    }
    for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) {
        inputs.push_back(Key(*it, true));
    }
    ASSERT_EQ(SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
}

void SendCharacter(wchar_t c) {
    INPUT in[2] = {};
    for (int i = 0; i < 2; ++i) {
        in[i].type = INPUT_KEYBOARD;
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
    SetClipboardData(CF_UNICODETEXT, mem);
    CloseClipboard();
}

} // namespace win32test

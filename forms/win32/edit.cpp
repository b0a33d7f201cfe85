// The system's EDIT control, subclassed for the classic key model: the control's key handlers
// see every character, whole, and may replace or swallow it. The window procedure is replaced
// with user32's own means, not the common controls' subclassing, which would load that library
// at start for this alone.
#include "forms/win32/widget.h"

#include <string>
#include <string_view>

namespace forms::win32 {

namespace {

class EditImpl final : public Win32Widget<backend::EditImpl> {
public:
    explicit EditImpl(TEdit& edit) : Win32Widget(edit) {
        Attach(CreateChild(L"EDIT", ES_AUTOHSCROLL | ES_LEFT, WS_EX_CLIENTEDGE));
        color_ = clWindow;
        g_system = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditProc)));
        SetMaxLength(0);
    }
    ~EditImpl() override {
        SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_system));
    }
    void SetText(const std::string& text) override { SetWindowTextW(hwnd_, Widen(text).c_str()); }
    void SetMaxLength(int n) override {
        // 0 would be the system's largest limit; the library's "no limit" is the classic one.
        SendMessageW(hwnd_, EM_LIMITTEXT, n > 0 ? WPARAM(n) : WPARAM(0x7FFFFFFE), 0);
    }
    void SetReadOnly(bool v) override { SendMessageW(hwnd_, EM_SETREADONLY, v, 0); }
    void SelectAll() override { SendMessageW(hwnd_, EM_SETSEL, 0, -1); }

private:
    // The EDIT class's own procedure, the same for every EDIT.
    static inline WNDPROC g_system = nullptr;

    static LRESULT System(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
        return CallWindowProcW(g_system, hwnd, msg, w, l);
    }
    static LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
        if (msg == WM_NCDESTROY) {
            LeaveWindow(hwnd);
        }
        auto* self = dynamic_cast<EditImpl*>(AccessOf(hwnd));
        if (self == nullptr) {
            return System(hwnd, msg, w, l); // being destroyed, after its control
        }
        try {
            return self->Message(hwnd, msg, w, l);
        } catch (...) {
            KeepException(std::current_exception());
            return 0;
        }
    }

    LRESULT Message(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
        auto& edit = static_cast<TEdit&>(owner_);
        switch (msg) {
        case WM_CHAR: {
            if (w == VK_TAB) {
                return 0;
            }
            char32_t c = char32_t(w);
            // A character beyond the first plane comes in two halves: the filter sees it whole.
            if (w >= 0xD800 && w < 0xDC00) {
                high_surrogate_ = wchar_t(w);
                return 0;
            }
            if (w >= 0xDC00 && w < 0xE000 && high_surrogate_ != 0) {
                c = 0x10000 + ((char32_t(high_surrogate_) - 0xD800) << 10) + (char32_t(w) - 0xDC00);
            }
            high_surrogate_ = 0;
            const char32_t key = backend::Dispatch::KeyPress(edit, c);
            if (!IsWindow(hwnd) || ControlOf(hwnd) != &edit) {
                return 0;
            }
            return Act(hwnd, key, c, l);
        }
        case WM_KEYDOWN:
        case WM_KEYUP:
            if (msg == WM_KEYDOWN) {
                backend::Dispatch::KeyDown(edit, int(w), KeyShift());
            } else {
                backend::Dispatch::KeyUp(edit, int(w), KeyShift());
            }
            if (!IsWindow(hwnd) || ControlOf(hwnd) != &edit) {
                return 0;
            }
            // The control pastes Shift+Insert without a WM_PASTE: it would keep every line.
            if (msg == WM_KEYDOWN && w == VK_INSERT && (GetKeyState(VK_SHIFT) & 0x8000) &&
                !(GetKeyState(VK_CONTROL) & 0x8000)) {
                SendMessageW(hwnd, WM_PASTE, 0, 0);
                return 0;
            }
            break;
        case WM_PASTE:
            Paste(hwnd);
            return 0;
        case WM_SETFOCUS:
            RememberFocus(hwnd);
            backend::Dispatch::Enter(edit);
            break;
        case WM_KILLFOCUS:
            backend::Dispatch::Exit(edit);
            break;
        case WM_GETDLGCODE:
            return System(hwnd, msg, w, l) | DLGC_WANTALLKEYS;
        case WM_NCPAINT:
            if (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) {
                PaintEdge(hwnd);
                return 0;
            }
            break;
        default: {
            LRESULT result = 0;
            if (AccessibilityMessage(hwnd, msg, w, l, result)) {
                return result;
            }
            break;
        }
        }
        return System(hwnd, msg, w, l);
    }

    // The two pixels of the client edge as the common controls' field draws them: a line of the
    // shadow colour, then one of the field's own, instead of the sunken edge of the plain EDIT.
    void PaintEdge(HWND hwnd) {
        RECT r;
        GetWindowRect(hwnd, &r);
        OffsetRect(&r, -r.left, -r.top);
        if (HDC dc = GetWindowDC(hwnd)) {
            FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
            InflateRect(&r, -1, -1);
            FrameRect(dc, &r, Background());
            ReleaseDC(hwnd, dc);
        }
    }

    LRESULT Act(HWND hwnd, char32_t key, char32_t typed, LPARAM l) {
        if (key == 0) {
            return 0;
        }
        // Ctrl+A selects the whole text, as in every field of the system's own; the EDIT
        // control itself does so only in its common-controls version.
        if (key == 1) {
            SendMessageW(hwnd, EM_SETSEL, 0, -1);
            return 0;
        }
        if (key == typed && typed < 0x10000) {
            System(hwnd, WM_CHAR, WPARAM(typed), l);
        } else if (key < 0x10000) {
            System(hwnd, WM_CHAR, WPARAM(key), l);
        } else {
            const char32_t v = key - 0x10000;
            System(hwnd, WM_CHAR, WPARAM(0xD800 + (v >> 10)), l);
            System(hwnd, WM_CHAR, WPARAM(0xDC00 + (v & 0x3FF)), l);
        }
        return 0;
    }

    // A one-line field keeps one line of what is pasted (a spreadsheet cell copies as
    // "123\r\n"); the length limit then cuts what is left.
    static void Paste(HWND hwnd) {
        if (GetWindowLongW(hwnd, GWL_STYLE) & ES_READONLY) {
            return;
        }
        std::wstring clip;
        if (!OpenClipboard(hwnd)) {
            return;
        }
        if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
            if (const auto* p = static_cast<const wchar_t*>(GlobalLock(h))) {
                clip = p;
                GlobalUnlock(h);
            }
        }
        CloseClipboard();
        static_assert(sizeof(wchar_t) == sizeof(char16_t));
        const std::u16string_view line = backend::FirstLine(
            std::u16string_view(reinterpret_cast<const char16_t*>(clip.data()), clip.size()));
        const std::wstring kept(reinterpret_cast<const wchar_t*>(line.data()), line.size());
        DWORD start = 0;
        DWORD end = 0;
        SendMessageW(hwnd, EM_GETSEL, WPARAM(&start), LPARAM(&end));
        if (!kept.empty() || start != end) {
            SendMessageW(hwnd, EM_REPLACESEL, TRUE, LPARAM(kept.c_str()));
        }
    }

    wchar_t high_surrogate_ = 0;
};

} // namespace
} // namespace forms::win32

namespace forms::backend {

std::unique_ptr<EditImpl> CreateEdit(TEdit& edit) {
    return std::make_unique<win32::EditImpl>(edit);
}

} // namespace forms::backend

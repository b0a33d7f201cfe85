// The window contract through Win32: the window a nested loop brings up, read as a screen reader
// reads it (its owner, its texts and icon, whether the other windows are disabled), answered
// through its messages.
#include "window_driver.h"

#include "forms/application.h"
#include "forms/win32/canvas.h"
#include "ink.h"
#include "support.h"

using namespace win32test;

namespace windowdriver {

namespace {

// Null for no window, a window that is not the backend's, or a control that is not a form.
// WhenModal takes a null form to mean a message box.
forms::TForm* FormOf(HWND w) {
    return w != nullptr ? dynamic_cast<forms::TForm*>(forms::win32::ControlOf(w)) : nullptr;
}

// The message box's own text: its static control with text.
HWND MessageOf(HWND box) {
    HWND found = nullptr;
    EnumChildWindows(
        box,
        [](HWND h, LPARAM p) -> BOOL {
            // A box's icon is a static control too, but without text, so the text test passes over
            // it.
            if (ClassOf(h) == "Static" && !TextOf(h).empty()) {
                *reinterpret_cast<HWND*>(p) = h;
                return FALSE;
            }
            return TRUE;
        },
        LPARAM(&found));
    return found;
}

// Whether the line's first ink, from the left, is high (a quote mark), as it paints itself.
bool StartsAtTheLeft(HWND text) {
    RECT rc{};
    GetClientRect(text, &rc);
    forms::win32::GdiImage image(int(rc.right), int(rc.bottom), false);
    {
        forms::win32::GdiCanvas canvas(image);
        SendMessageW(text, WM_PRINTCLIENT, WPARAM(canvas.Dc()), PRF_CLIENT | PRF_ERASEBKGND);
        // GDI may hold drawing back in a batch; the pixels are read straight from memory below, so
        // the batch has to be finished first.
        GdiFlush();
    }
    return formstest::LeftmostInk(image.Width(), image.Height(), [&](int x, int y) {
               return image.Bits()[std::size_t(y) * std::size_t(image.Width()) + std::size_t(x)] &
                      0xFFFFFF;
           }) == formstest::InkEnd::High;
}

} // namespace

// Must be called before the modal window opens: the windows visible now are the known ones, and
// the next new one is answered. The Modal lives only for the callback, so `answer` copies what it
// wants to keep.
void WhenModal(std::function<void(const Modal&)> answer) {
    WhenShown(VisibleWindows(), [answer](HWND w) {
        Modal m;
        m.window = w;
        m.caption = TextOf(w);
        m.form = FormOf(w);
        m.owner = FormOf(GetWindow(w, GW_OWNER));
        // True when no other window is visible; one enabled window besides the modal one makes it
        // false.
        m.othersWait = true;
        for (HWND other : VisibleWindows()) {
            m.othersWait = m.othersWait && (other == w || !IsWindowEnabled(other));
        }
        if (m.form == nullptr) {
            if (HWND text = MessageOf(w)) {
                m.text = TextOf(text);
                m.startsAtTheLeft = StartsAtTheLeft(text);
            }
            // System icons are shared, so loading the same one again gives the same handle and
            // comparing handles recognises it. The pair carries both values through the one
            // LPARAM, as the callback cannot capture.
            std::pair<Modal*, HICON> look{&m, LoadIconW(nullptr, IDI_HAND)};
            EnumChildWindows(
                w,
                [](HWND h, LPARAM p) -> BOOL {
                    auto* l = reinterpret_cast<std::pair<Modal*, HICON>*>(p);
                    if (ClassOf(h) == "Button" && IsWindowVisible(h)) {
                        ++l->first->buttons;
                    }
                    if (ClassOf(h) == "Static" &&
                        HICON(SendMessageW(h, STM_GETICON, 0, 0)) == l->second) {
                        l->first->stopIcon = true;
                    }
                    return TRUE;
                },
                LPARAM(&look));
        }
        answer(m);
    });
}

void StopWatching() {
    // The qualification matters: the bare name would find this function and call it without end.
    win32test::StopWatching();
}

// Posted, so the answer callback returns first and the window's own loop then handles the command.
void Accept(const Modal& window) {
    PostMessageW(static_cast<HWND>(window.window), WM_COMMAND, IDOK, 0);
}

void Close(const Modal& window) {
    PostMessageW(static_cast<HWND>(window.window), WM_CLOSE, 0, 0);
}

bool ShowActive(forms::TForm& form) {
    form.Show();
    return MakeForeground(forms::win32::WindowOf(form.Impl()));
}

// Null when the focus is nowhere on this thread or in a window the backend does not know.
forms::TWinControl* Focused() {
    return dynamic_cast<forms::TWinControl*>(forms::win32::ControlOf(GetFocus()));
}

void Type(forms::TEdit& edit, char32_t c) {
    // Sent straight to the edit's window, past the input queue and the focus, so it has been
    // handled when this returns.
    SendMessageW(forms::win32::WindowOf(edit.Impl()), WM_CHAR, WPARAM(c), 1);
}

bool WaitFor(const std::function<bool()>& done) {
    return PumpUntil(done);
}

} // namespace windowdriver

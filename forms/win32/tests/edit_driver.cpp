// The edit contract's driver on Win32: typed text as WM_CHAR, one per UTF-16 unit, straight to
// the EDIT control; key strokes through the system's input queue (SendInput, then
// TranslateMessage), handled when the loop gets to them; the system's clipboard.
#include "edit_driver.h"

#include "forms/win32/win32.h"
#include "support.h"

#include <gtest/gtest.h>

namespace editdriver {

namespace {
HWND Hwnd(const forms::TControl& c) {
    return forms::win32::WindowOf(c.Impl());
}
} // namespace

// The window must be in the foreground first, since injected key strokes go to the focus of the
// foreground window, not simply to ours.
bool Focus(forms::TForm& form, forms::TEdit& edit) {
    if (!win32test::MakeForeground(Hwnd(form))) {
        return false;
    }
    SetFocus(Hwnd(edit));
    return WaitFor([&edit] { return GetFocus() == Hwnd(edit); });
}

void Type(forms::TEdit& edit, const std::u32string& text) {
    for (char32_t c : text) {
        std::u16string units;
        if (c < 0x10000) {
            units = {char16_t(c)};
        } else {
            // A surrogate pair carries 20 bits, ten in each half: U+1F600 gives v = 0xF600, so
            // 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
            const char32_t v = c - 0x10000;
            units = {char16_t(0xD800 + (v >> 10)), char16_t(0xDC00 + (v & 0x3FF))};
        }
        for (char16_t u : units) {
            // SendMessageW returns only after the control has handled the unit, so the caller can
            // check the text at once, without WaitFor.
            SendMessageW(Hwnd(edit), WM_CHAR, WPARAM(u), 1);
        }
    }
}

// Builds the chord with the modifiers in front of the key, then sends it as one. The strokes are
// only queued here, so a caller has to wait for their effect.
void Press(Stroke s) {
    std::vector<WORD> chord;
    if (s.shift) {
        chord.push_back(VK_SHIFT);
    }
    if (s.ctrl) {
        chord.push_back(VK_CONTROL);
    }
    if ((s.key >= 'A' && s.key <= 'Z') || (s.key >= '0' && s.key <= '9')) {
        chord.push_back(WORD(s.key)); // their virtual keys are their capitals
    } else {
        switch (s.key) {
        case kBackspace:
            chord.push_back(VK_BACK);
            break;
        case kTab:
            chord.push_back(VK_TAB);
            break;
        case kEnter:
            chord.push_back(VK_RETURN);
            break;
        // Both Enter keys share VK_RETURN and only the extra argument sets this one apart, so it
        // is sent here and returns before the plain send at the end.
        case kKeypadEnter:
            chord.push_back(VK_RETURN);
            win32test::SendChord(chord, true);
            return;
        case kEscape:
            chord.push_back(VK_ESCAPE);
            break;
        case kLeft:
            chord.push_back(VK_LEFT);
            break;
        case kRight:
            chord.push_back(VK_RIGHT);
            break;
        case kHome:
            chord.push_back(VK_HOME);
            break;
        case kEnd:
            chord.push_back(VK_END);
            break;
        case kDelete:
            chord.push_back(VK_DELETE);
            break;
        case kF1:
            chord.push_back(VK_F1);
            break;
        case kShift:
            // With s.shift set, Shift is in the chord already and must not go in twice.
            if (!s.shift) {
                chord.push_back(VK_SHIFT);
            }
            break;
        default:
            // FAIL returns from the function, so an unknown key sends nothing, not even its
            // modifiers.
            FAIL() << "no virtual key for " << s.key;
        }
    }
    win32test::SendChord(chord);
}

// Goes past the keyboard: the control pastes without any key stroke or WM_CHAR.
void PasteCommand(forms::TEdit& edit) {
    SendMessageW(Hwnd(edit), WM_PASTE, 0, 0);
}

void SetClipboard(const std::string& text) {
    win32test::SetClipboardText(forms::win32::Widen(text));
}

std::string Clipboard() {
    return forms::win32::Narrow(win32test::ClipboardText());
}

bool WaitFor(const std::function<bool()>& done) {
    return win32test::PumpUntil(done);
}

} // namespace editdriver

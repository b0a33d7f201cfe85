// How the edit contract (edit_contract.cpp) reaches one backend's edit control: typed characters,
// key strokes as the keyboard makes them, the clipboard, and waiting for what they do. Each
// backend's tests define these.
#pragma once

#include "forms/form.h"
#include "forms/stdctrls.h"

#include <functional>
#include <string>

namespace editdriver {

// A key: a letter or digit by its capital ASCII character, or one of these.
enum Key : int {
    kBackspace = 0x100,
    kTab,
    kEnter,
    kKeypadEnter,
    kEscape,
    kLeft,
    kRight,
    kHome,
    kEnd,
    kDelete,
    kF1,
    kShift,
};

struct Stroke {
    int key;
    bool ctrl = false;
    bool shift = false;
};

// Makes the form the active window with the edit focused, and waits until the system says so.
bool Focus(forms::TForm& form, forms::TEdit& edit);
// Characters as the system delivers typed text to the control, without key strokes.
void Type(forms::TEdit& edit, const std::u32string& text);
// A key stroke as the keyboard makes it, to whichever control has the focus; it may be handled
// later, so wait for what it does.
void Press(Stroke stroke);
// Paste without a key, as the control's context menu does.
void PasteCommand(forms::TEdit& edit);
void SetClipboard(const std::string& text);
std::string Clipboard();
// Handles events until `done` holds; false if it did not within the tests' bound.
bool WaitFor(const std::function<bool()>& done);

} // namespace editdriver

// How the window contract (window_contract.cpp) reaches one backend's windows: the modal window a
// nested loop brings up (a form shown modally, the error report's message box), answering it,
// the keyboard focus, and typing. Each backend's tests define these.
#pragma once

#include "forms/form.h"
#include "forms/stdctrls.h"

#include <functional>
#include <string>

namespace windowdriver {

// A window that a nested loop brought up, as the window system shows it.
struct Modal {
    forms::TForm* form = nullptr; // the form, or null for a message box
    std::string caption;
    std::string text; // a message box's message
    bool stopIcon = false;
    int buttons = 0;
    forms::TForm* owner = nullptr; // the form it belongs to, if any
    bool othersWait = false;       // the other windows take no input while it is up
    // A message box's line starts at the left: its first ink is a quote mark's, high, not a
    // full stop's (for messages that start with one and end with the other).
    bool startsAtTheLeft = false;
    void* window = nullptr; // the backend's own window, for Accept and Close
};

// Calls `answer` with the next such window once it is shown and active, from inside its loop,
// and guards that loop as the backend's suite does (a window that never comes, or stays, fails the
// test and is ended). The answer ends the window: SetModalResult, Accept or Close.
void WhenModal(std::function<void(const Modal&)> answer);
// Stops waiting, for a test whose window did not come or has gone.
void StopWatching();
// A message box's OK button.
void Accept(const Modal& window);
// The window's own close, as its title bar's close button.
void Close(const Modal& window);

// Shows the form and waits until it is the active window, its focus arrived.
bool ShowActive(forms::TForm& form);
// The control with the keyboard focus; null for none of ours.
forms::TWinControl* Focused();
// A character typed into the edit, as the keyboard delivers it.
void Type(forms::TEdit& edit, char32_t c);
// Handles events until `done` holds; false if it did not within the tests' bound.
bool WaitFor(const std::function<bool()>& done);

} // namespace windowdriver

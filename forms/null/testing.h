// Test support of the headless backend: its window system as data to read and drive. Keys,
// clicks and the clipboard go to the same control paths as a window system's events, through
// forms::backend::Dispatch; modal windows and message boxes are answered by what a test queues.
// For tests only; programs use the library's own headers.
#pragma once

#include "forms/application.h"
#include "forms/controls.h"
#include "forms/graphics.h"
#include "forms/stdctrls.h"

#include <functional>
#include <string>
#include <vector>

namespace forms::null {

// The form whose window is active (null while none is, or a message box is up).
TForm* ActiveForm();
// The control with the keyboard focus: the active window's focused control; null for none.
TWinControl* FocusedControl();

// A key stroke to the focused control (or the active form): virtual key codes, letters by their
// capital ('A' with ssCtrl is Ctrl+A). Tab and Shift+Tab move the focus along the tab chain.
void Press(int key, TShiftState shift = 0);
// Characters typed, each with its key where it has one.
void Type(const std::u32string& text);
// Paste as an edit's context menu does, without a key.
void PasteCommand(TEdit& edit);
void SetClipboard(const std::string& text);
std::string Clipboard();

// A press and release of the left button at a point of the control (its middle by default).
void ClickAt(TControl& control, TPoint p);
void Click(TControl& control);
void MouseDown(TControl& control, TPoint p, TMouseButton b = TMouseButton::mbLeft);
void MouseMove(TControl& control, TPoint p, TShiftState s = 0);
void MouseUp(TControl& control, TPoint p, TMouseButton b = TMouseButton::mbLeft);
// A double click as a window system delivers it: a click, then the double click and its release.
void DoubleClick(TControl& control, TPoint p);
// The window system asks to close the form (its close button, Alt+F4).
void RequestClose(TForm& form);

// Work for the application's loop, as a timer or a posted message brings it.
void Post(std::function<void()> work);

// A message box as it was shown.
struct MessageBoxSeen {
    std::string text;
    std::string caption;
    TMsgBoxFlags flags = 0;
    bool rightToLeft = false;
    TForm* opener = nullptr;
};
// The boxes shown since the last Reset.
std::vector<MessageBoxSeen> MessageBoxes();
// Answers the next message box (the default button where none is queued).
void WhenMessageBox(std::function<TModalResult(const MessageBoxSeen&)> answer);
// Calls `answer` with the next form shown modally, inside its loop. A loop that the answer and
// what is posted leave running ends by itself; its caption is then in UnendedModalLoops.
void WhenModal(std::function<void(TForm&)> answer);
std::vector<std::string> UnendedModalLoops();
// Drops the answers still queued for modal windows and message boxes.
void CancelAnswers();
// The window menus shown (their entries joined by '|'); ChooseMenuEntry answers the next one.
std::vector<std::string> MenusShown();
void ChooseMenuEntry(int index);

int BeepCount();
// Forgets what was shown, queued and posted: the test main calls it after each test.
void Reset();

// Where a form's window is: shown, frameless, owned by the form it was opened over.
bool WindowShown(const TForm& form);
bool WindowFrameless(const TForm& form);
TForm* WindowOpener(const TForm& form);
TCursor CursorOf(const TControl& control);
// What the library handed the control's native side: how many fonts (the last is FontOf), and
// how many times a parent.
int NativeFontSets(const TControl& control);
int NativeParentSets(const TControl& control);
const TFont* NativeFontOf(const TControl& control);

// The texts drawn on a bitmap's canvas, in the faces the library chose.
struct TextSeen {
    TRect rect;
    std::string text;
    std::string family;
    int height = 0;
    TFontStyles style = 0;
    TTextFlags flags = 0;
};
std::vector<TextSeen> TextsDrawn(TBitmap& bitmap);

// What a screen reader reads of a control: its node, its parts first, then its child controls.
struct AccessibleNode {
    TAccessibleRole role = TAccessibleRole::arClient;
    std::string name;
    std::string description;
    unsigned state = 0;
    bool pressable = false;
    TRect bounds;
    int part = -1; // the index of a part; -1 for a control
    std::vector<AccessibleNode> children;
};
AccessibleNode Describe(const TControl& control);
// A screen reader's default action, run from the loop after the call (ProcessMessages).
void AccessibleActivate(TControl& control, int part = -1);
// How many times the components said they changed.
int AccessibleEvents();

} // namespace forms::null

// Calls from the window system into components. Nothing thrown by a handler crosses back into
// the window system: it goes to the application's error report, and the loop goes on.
#include "forms/application.h"
#include "forms/backend.h"
#include "forms/form.h"

namespace forms::backend {

// Takes whatever type is thrown, not just std::exception, since the report gets it as an
// exception_ptr. f runs to its end before Guard returns, which is why the callers' lambdas may
// capture their arguments by reference.
void Dispatch::Guard(const std::function<void()>& f) {
    try {
        f();
    } catch (...) {
        try {
            Application->HandleException(std::current_exception());
        } catch (...) {
            // The report itself failed; the loop must still go on.
        }
    }
}

void Dispatch::Paint(TCustomControl& c, TCanvas& canvas) {
    Guard([&] { c.PaintOn(canvas); });
}

void Dispatch::MouseDown(TControl& c, TMouseButton b, TShiftState s, int x, int y) {
    Guard([&] { c.MouseDown(b, s, x, y); });
}

void Dispatch::MouseMove(TControl& c, TShiftState s, int x, int y) {
    Guard([&] { c.MouseMove(s, x, y); });
}

void Dispatch::MouseUp(TControl& c, TMouseButton b, TShiftState s, int x, int y) {
    Guard([&] { c.MouseUp(b, s, x, y); });
}

void Dispatch::DblClick(TControl& c) {
    Guard([&] { c.DblClick(); });
}
void Dispatch::MouseEnter(TControl& c) {
    Guard([&] { c.MouseEnter(); });
}
void Dispatch::MouseLeave(TControl& c) {
    Guard([&] { c.MouseLeave(); });
}

char32_t Dispatch::KeyPress(TWinControl& c, char32_t key) {
    char32_t k = key;
    // Cleared only after the handler has returned normally. If it throws, the result is 0 whatever
    // k holds by then, so a key whose handler failed is not passed on as a character.
    bool failed = true;
    Guard([&] {
        c.KeyPress(k);
        failed = false;
    });
    return failed ? 0 : k;
}

void Dispatch::KeyDown(TWinControl& c, int key, TShiftState s) {
    Guard([&] { c.KeyDown(key, s); });
}
void Dispatch::KeyUp(TWinControl& c, int key, TShiftState s) {
    Guard([&] { c.KeyUp(key, s); });
}
void Dispatch::Enter(TWinControl& c) {
    Guard([&] { c.DoEnter(); });
}
void Dispatch::Exit(TWinControl& c) {
    Guard([&] { c.DoExit(); });
}
void Dispatch::TextEdited(TControl& c) {
    Guard([&] { c.TextChanged(); });
}
void Dispatch::Moved(TControl& c, const TRect& r) {
    Guard([&] { c.BoundsChangedByUser(r); });
}
void Dispatch::CloseRequested(TForm& f) {
    Guard([&] { f.CloseRequested(); });
}
void Dispatch::WindowStateChanged(TForm& f) {
    Guard([&] { f.WindowStateChanged(); });
}
void Dispatch::AccessiblePress(TControl& c, int part) {
    Guard([&] {
        // A negative part presses the control itself. The count is read at the moment of the
        // press, so a part that has gone since is ignored: with three parts, 0 to 2 are pressed
        // and 3 does nothing. Reading it inside Guard means that an exception from the count is
        // reported too.
        if (part < 0) {
            c.AccessiblePress();
        } else if (part < c.AccessiblePartCount()) {
            c.AccessiblePartPress(part);
        }
    });
}

} // namespace forms::backend

/*
 * Feeds keys, mouse events and posted work into the headless window system and reads back what it
 * recorded. Keys start at the active window's focused widget and climb its parents until one takes
 * them, while mouse events are dispatched straight to the control a test names. The queues and
 * records live in the one World that TheWorld() returns. Answers and menu choices must be queued
 * before the call that uses them up, and records can be read until Reset clears them.
 */
#include "forms/null/testing.h"

#include "forms/form.h"
#include "forms/null/canvas.h"
#include "forms/null/widget.h"
#include "forms/stdctrls.h"

#include <algorithm>

namespace forms::null {

namespace {
NullWidgetBase* Base(const TControl& control) {
    return BaseOf(control.Impl());
}

// The widgets of a window that Tab stops at, in the order the library chained them.
std::vector<NullWidgetBase*> TabStops(NullForm& window) {
    std::vector<NullWidgetBase*> all;
    // A std::function, because the lambda calls itself. A widget comes before its own children,
    // and the children of a widget that is no tab stop are still searched.
    const std::function<void(NullWidgetBase*)> collect = [&](NullWidgetBase* w) {
        for (NullWidgetBase* c : w->Children()) {
            if (c->TabStopFlag()) {
                all.push_back(c);
            }
            collect(c);
        }
    };
    collect(&window);
    // The chain starts at the stop nothing leads to, and follows the links.
    NullWidgetBase* head = nullptr;
    // If the links form a closed ring, every stop has a predecessor and head stays null; the chain
    // is then filled in tree order by the last loop.
    for (NullWidgetBase* w : all) {
        if (std::none_of(all.begin(), all.end(),
                         [w](NullWidgetBase* o) { return o->TabNext() == w; })) {
            head = w;
            break;
        }
    }
    std::vector<NullWidgetBase*> chain;
    // Links may run back into the chain, as in A to B to C to B; the size bound and the search
    // below each keep the walk finite.
    for (NullWidgetBase* w = head; w != nullptr && chain.size() < all.size(); w = w->TabNext()) {
        if (std::find(chain.begin(), chain.end(), w) != chain.end()) {
            break;
        }
        chain.push_back(w);
    }
    for (NullWidgetBase* w : all) {
        if (std::find(chain.begin(), chain.end(), w) == chain.end()) {
            chain.push_back(w); // never chained: after the others, in the order of the tree
        }
    }
    return chain;
}

// Tries each stop at most once, starting next to the focused one. If none can take the focus, it
// stays where it is.
void MoveFocus(bool back) {
    NullForm* window = TheWorld().active;
    if (window == nullptr) {
        return;
    }
    const std::vector<NullWidgetBase*> chain = TabStops(*window);
    if (chain.empty()) {
        return;
    }
    const auto at = std::find(chain.begin(), chain.end(), window->FocusWidget());
    const std::ptrdiff_t n = std::ptrdiff_t(chain.size());
    // Without a focused stop the start lies just outside the chain: going forward, -1 steps to 0;
    // going back, 0 steps to the last stop.
    std::ptrdiff_t i = at == chain.end() ? (back ? 0 : -1) : at - chain.begin();
    for (std::ptrdiff_t step = 0; step < n; ++step) {
        // The remainder of a negative number is negative in C++, hence the second one: back from 0
        // with three stops gives -1, then 2.
        i = ((back ? i - 1 : i + 1) % n + n) % n;
        if (chain[std::size_t(i)]->CanTakeFocus()) {
            chain[std::size_t(i)]->DoSetFocus();
            return;
        }
    }
}

// The characters a key types in the classic model: control codes for Backspace, Enter, Escape
// and Ctrl+letter; nothing for keys without a character.
std::u32string ClassicChars(int key, TShiftState shift) {
    if (key == vkBack) {
        return U"\b";
    }
    if (key == vkReturn) {
        return U"\r";
    }
    if (key == vkEscape) {
        return U"\x1b";
    }
    // Ctrl+A gives 1 and Ctrl+V gives 22, whatever other modifiers are held.
    if ((shift & ssCtrl) && key >= 'A' && key <= 'Z') {
        return std::u32string(1, char32_t(key - 'A' + 1));
    }
    if (key == vkSpace) {
        return U" ";
    }
    // A plain letter ends here too: Press('A') sends a key without a character, and Type is what
    // enters text.
    return {};
}

// Offers the key to the focused widget, then to each parent in turn until one takes it; a form's
// TakeKey accepts whatever reaches it. A hidden or absent focus widget is replaced by the window
// itself.
void Deliver(int key, TShiftState shift, const std::u32string& chars) {
    World& w = TheWorld();
    if (w.active == nullptr) {
        return;
    }
    NullWidgetBase* target = w.active->FocusWidget();
    if (target == nullptr || !target->IsShowing()) {
        target = w.active;
    }
    NullWidgetBase* first = target;
    auto* firstControl = dynamic_cast<TWinControl*>(&first->Owner());
    while (target != nullptr) {
        // Read before TakeKey, since a key handler may destroy the target and its parent link with
        // it.
        NullWidgetBase* parent = target->ParentWidget();
        if (target->TakeKey(key, shift, chars)) {
            break;
        }
        target = Alive(parent) ? parent : nullptr;
    }
    // The key up goes to the widget the key was first offered to, even when a parent took the key
    // down, and is dropped if that widget died on the way.
    if (Alive(first) && firstControl != nullptr) {
        backend::Dispatch::KeyUp(*firstControl, key, shift);
    }
}
} // namespace

TForm* ActiveForm() {
    NullForm* f = TheWorld().active;
    return f != nullptr ? &f->Form() : nullptr;
}

// A focus widget that is not showing counts as no focus here, though Deliver would still send keys
// to its window.
TWinControl* FocusedControl() {
    NullForm* f = TheWorld().active;
    if (f == nullptr || f->FocusWidget() == nullptr || !f->FocusWidget()->IsShowing()) {
        return nullptr;
    }
    return dynamic_cast<TWinControl*>(&f->FocusWidget()->Owner());
}

void Press(int key, TShiftState shift) {
    // Plain Tab moves the focus without reaching a key handler; with Ctrl or Alt it is delivered
    // like other keys.
    if (key == vkTab && !(shift & (ssCtrl | ssAlt))) {
        MoveFocus((shift & ssShift) != 0);
        return;
    }
    Deliver(key, shift, ClassicChars(key, shift));
}

void Type(const std::u32string& text) {
    for (char32_t c : text) {
        // Stays 0 for characters outside these ranges, such as punctuation or Arabic letters,
        // which arrive as a character alone. 'a' and 'A' share key 65 and differ in ssShift.
        int key = 0;
        if (c >= 'a' && c <= 'z') {
            key = int(c - 'a' + 'A');
        } else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            key = int(c);
        } else if (c == ' ') {
            key = vkSpace;
        }
        const TShiftState shift = c >= 'A' && c <= 'Z' ? TShiftState(ssShift) : 0u;
        Deliver(key, shift, std::u32string(1, c));
    }
}

void PasteCommand(TEdit& edit) {
    if (auto* e = dynamic_cast<NullEdit*>(Base(edit))) {
        e->Paste();
    }
}

void SetClipboard(const std::string& text) {
    TheWorld().clipboard = text;
}

std::string Clipboard() {
    return TheWorld().clipboard;
}

void MouseDown(TControl& control, TPoint p, TMouseButton b) {
    const TShiftState s = b == TMouseButton::mbLeft    ? TShiftState(ssLeft)
                          : b == TMouseButton::mbRight ? TShiftState(ssRight)
                                                       : TShiftState(ssMiddle);
    backend::Dispatch::MouseDown(control, b, s, p.x, p.y);
}

void MouseMove(TControl& control, TPoint p, TShiftState s) {
    backend::Dispatch::MouseMove(control, s, p.x, p.y);
}

void MouseUp(TControl& control, TPoint p, TMouseButton b) {
    // No button in the shift state: the one released is no longer held.
    backend::Dispatch::MouseUp(control, b, 0, p.x, p.y);
}

// A handler at any step may destroy the control, so the widget's life is checked before the
// reference is used again.
void DoubleClick(TControl& control, TPoint p) {
    NullWidgetBase* w = Base(control);
    MouseDown(control, p);
    if (Alive(w)) {
        MouseUp(control, p);
    }
    if (Alive(w)) {
        backend::Dispatch::DblClick(control);
    }
    if (Alive(w)) {
        // Dispatched directly because the MouseDown helper has no way to add ssDouble.
        backend::Dispatch::MouseDown(control, TMouseButton::mbLeft, ssLeft | ssDouble, p.x, p.y);
    }
    if (Alive(w)) {
        MouseUp(control, p);
    }
}

void ClickAt(TControl& control, TPoint p) {
    NullWidgetBase* w = Base(control);
    backend::Dispatch::MouseEnter(control);
    if (!Alive(w)) {
        return;
    }
    MouseDown(control, p);
    if (Alive(w)) {
        MouseUp(control, p);
    }
}

void Click(TControl& control) {
    ClickAt(control, {control.Width() / 2, control.Height() / 2});
}

void RequestClose(TForm& form) {
    backend::Dispatch::CloseRequested(form);
}

void Post(std::function<void()> work) {
    TheWorld().posted.push_back(std::move(work));
}

std::vector<MessageBoxSeen> MessageBoxes() {
    std::vector<MessageBoxSeen> out;
    for (const ShownMessageBox& b : TheWorld().boxes) {
        out.push_back({b.text, b.caption, b.flags, b.rightToLeft, b.opener});
    }
    return out;
}

void WhenMessageBox(std::function<TModalResult(const MessageBoxSeen&)> answer) {
    // The queued function owns the answer, as it runs long after this call has returned.
    TheWorld().box_answers.push_back([answer = std::move(answer)](const ShownMessageBox& b) {
        return answer({b.text, b.caption, b.flags, b.rightToLeft, b.opener});
    });
}

void WhenModal(std::function<void(TForm&)> answer) {
    // Each modal loop takes one answer from the front, so nested or successive dialogs are
    // answered in the order queued.
    TheWorld().modal_answers.push_back(std::move(answer));
}

std::vector<std::string> UnendedModalLoops() {
    return TheWorld().unended_modal_loops;
}

void CancelAnswers() {
    TheWorld().modal_answers.clear();
    TheWorld().box_answers.clear();
}

std::vector<std::string> MenusShown() {
    return TheWorld().menus;
}

// An index out of range, such as -1, or one of a disabled entry runs nothing but still uses up the
// choice.
void ChooseMenuEntry(int index) {
    TheWorld().menu_choices.push_back(index);
}

int BeepCount() {
    return TheWorld().beeps;
}

// The clipboard, the beep count and the windows are left as they are, so a test should compare
// BeepCount before and after.
void Reset() {
    World& w = TheWorld();
    w.posted.clear();
    w.boxes.clear();
    w.box_answers.clear();
    w.modal_answers.clear();
    w.unended_modal_loops.clear();
    w.menus.clear();
    w.menu_choices.clear();
}

bool WindowShown(const TForm& form) {
    auto* f = dynamic_cast<NullForm*>(Base(form));
    return f != nullptr && f->Shown();
}

bool WindowFrameless(const TForm& form) {
    auto* f = dynamic_cast<NullForm*>(Base(form));
    return f != nullptr && f->Frameless();
}

TForm* WindowOpener(const TForm& form) {
    auto* f = dynamic_cast<NullForm*>(Base(form));
    return f != nullptr && f->Opener() != nullptr ? &f->Opener()->Form() : nullptr;
}

TCursor CursorOf(const TControl& control) {
    NullWidgetBase* w = Base(control);
    return w != nullptr ? w->CursorSet() : TCursor::crDefault;
}

int NativeFontSets(const TControl& control) {
    NullWidgetBase* w = Base(control);
    return w != nullptr ? w->FontSets() : 0;
}

int NativeParentSets(const TControl& control) {
    NullWidgetBase* w = Base(control);
    return w != nullptr ? w->ParentSets() : 0;
}

// Gives an address and not a copy, so it must not be kept beyond the widget's life.
const TFont* NativeFontOf(const TControl& control) {
    NullWidgetBase* w = Base(control);
    return w != nullptr ? &w->FontSet() : nullptr;
}

std::vector<TextSeen> TextsDrawn(TBitmap& bitmap) {
    std::vector<TextSeen> out;
    // The cast is unchecked and relies on bitmaps having this backend's canvas.
    for (const DrawnText& t : static_cast<NullCanvas&>(bitmap.Canvas().Impl()).Texts()) {
        out.push_back({t.rect, t.text, t.family, t.height, t.style, t.flags});
    }
    return out;
}

} // namespace forms::null

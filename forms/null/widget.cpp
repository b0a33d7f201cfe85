// The headless window system: every control's state as plain data, the focus in each window and
// the activation of windows.
#include "forms/null/widget.h"

#include "forms/form.h"
#include "forms/null/canvas.h"

#include <algorithm>
#include <unordered_set>

namespace forms::null {

namespace {
// Widgets enter on construction and leave on destruction, so a bare address can be looked up here
// without reading the object behind it.
std::unordered_set<const NullWidgetBase*>& Living() {
    static std::unordered_set<const NullWidgetBase*> living;
    return living;
}

// Null when nothing has the focus or the owner is not a TWinControl, and then the callers send no
// enter or exit event.
TWinControl* WinControlOf(NullWidgetBase* w) {
    return w != nullptr ? dynamic_cast<TWinControl*>(&w->Owner()) : nullptr;
}
} // namespace

World& TheWorld() {
    static World world;
    return world;
}

bool Alive(const NullWidgetBase* widget) {
    return widget != nullptr && Living().count(widget) != 0;
}

// The queue is swapped out before any task runs. A task may therefore post more work without
// disturbing this loop, and that work waits for the next call.
bool RunPosted() {
    World& w = TheWorld();
    if (w.posted.empty()) {
        return false;
    }
    std::vector<std::function<void()>> now;
    now.swap(w.posted);
    for (auto& task : now) {
        backend::Dispatch::Guard(task);
    }
    return true;
}

// The new active form is set before any event goes out, so an exit handler already sees it. Each
// form keeps its own focus widget throughout; only the events follow the activation.
void Activate(NullForm* form) {
    World& w = TheWorld();
    if (w.active == form) {
        return;
    }
    NullForm* old = w.active;
    w.active = form;
    if (old != nullptr) {
        if (TWinControl* c = WinControlOf(old->FocusWidget())) {
            backend::Dispatch::Exit(*c);
        }
    }
    // The exit handler may have activated another form in the meantime, in which case this one
    // must not get an enter event.
    if (form != nullptr && w.active == form) {
        if (TWinControl* c = WinControlOf(form->FocusWidget())) {
            backend::Dispatch::Enter(*c);
        }
    }
}

// WidgetImpl and NullWidgetBase are separate bases that meet only in NullWidget, so getting from
// one to the other takes a dynamic_cast. An impl of another kind gives null.
NullWidgetBase* BaseOf(const backend::WidgetImpl* impl) {
    return impl != nullptr ? dynamic_cast<NullWidgetBase*>(const_cast<backend::WidgetImpl*>(impl))
                           : nullptr;
}

NullWidgetBase::NullWidgetBase(TControl& owner) : owner_(owner) {
    Living().insert(this);
}

// Parent, child, focus and tab links are plain pointers that own nothing. Whatever still points
// here is cleared by hand, and children are left without a parent, not deleted.
NullWidgetBase::~NullWidgetBase() {
    Living().erase(this);
    World& w = TheWorld();
    for (NullForm* f : w.windows) {
        if (f->FocusWidget() == this) {
            f->SetFocusWidget(nullptr);
        }
    }
    for (NullWidgetBase* c : children_) {
        c->parent_ = nullptr;
    }
    if (parent_ != nullptr) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    // Links of the tab chain into this widget go with it.
    for (const NullWidgetBase* other : Living()) {
        if (other->tab_next_ == this) {
            const_cast<NullWidgetBase*>(other)->tab_next_ = nullptr;
        }
    }
}

// Climbs to the topmost ancestor, which gives null when that root is not a form.
NullForm* NullWidgetBase::Window() const {
    const NullWidgetBase* w = this;
    while (w->parent_ != nullptr) {
        w = w->parent_;
    }
    return dynamic_cast<NullForm*>(const_cast<NullWidgetBase*>(w));
}

// At a form its shown state decides, not its visible flag. Below it, one hidden ancestor is enough
// to hide the control.
bool NullWidgetBase::IsShowing() const {
    for (const NullWidgetBase* w = this; w != nullptr; w = w->parent_) {
        if (const auto* f = dynamic_cast<const NullForm*>(w)) {
            return f->Shown();
        }
        if (!w->visible_) {
            return false;
        }
    }
    return false; // a control on no window is not on the screen
}

bool NullWidgetBase::CanTakeFocus() const {
    for (const NullWidgetBase* w = this; w != nullptr; w = w->parent_) {
        if (!w->enabled_) {
            return false;
        }
    }
    return IsShowing();
}

// The count goes up even when the parent stays the same. The focus has to be cleared while the old
// parent link stands, since Window() climbs through it. A new child goes to the end of the list,
// so it is painted last.
void NullWidgetBase::DoSetParent(backend::WidgetImpl* parent) {
    ++parent_sets_;
    NullWidgetBase* p = BaseOf(parent);
    if (p == parent_) {
        return;
    }
    if (NullForm* window = Window(); window != nullptr && window->FocusWidget() == this) {
        window->SetFocusWidget(nullptr); // a control that leaves its window leaves its focus
    }
    if (parent_ != nullptr) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = p;
    if (p != nullptr) {
        p->children_.push_back(this);
    }
}

// In an inactive window this only records the widget, and Activate sends the enter event later. In
// the active one the old control's exit comes first, and enter follows only if its handler left
// the focus here.
void NullWidgetBase::DoSetFocus() {
    NullForm* window = Window();
    if (window == nullptr || !CanTakeFocus()) {
        return;
    }
    NullWidgetBase* old = window->FocusWidget();
    if (old == this) {
        return;
    }
    window->SetFocusWidget(this);
    if (TheWorld().active == window) {
        if (TWinControl* c = WinControlOf(old)) {
            backend::Dispatch::Exit(*c);
        }
        if (TWinControl* c = WinControlOf(this); c != nullptr && window->FocusWidget() == this) {
            backend::Dispatch::Enter(*c);
        }
    }
}

bool NullWidgetBase::IsFocused() const {
    NullForm* window = Window();
    return window != nullptr && TheWorld().active == window && window->FocusWidget() == this &&
           IsShowing();
}

// One key-down is followed by a key-press for each character. Any handler may destroy this widget,
// so Alive is asked before every further step, and true then stops the stroke from being passed
// on.
bool NullWidgetBase::TakeKey(int key, TShiftState shift, std::u32string_view chars) {
    auto* c = dynamic_cast<TWinControl*>(&owner_);
    if (c == nullptr) {
        return false;
    }
    backend::Dispatch::KeyDown(*c, key, shift);
    for (char32_t ch : chars) {
        if (!Alive(this)) {
            return true;
        }
        backend::Dispatch::KeyPress(*c, ch);
    }
    // What an owner-drawn control does not take goes on to its parent (Escape to the form).
    return !Alive(this);
}

void NullWidgetBase::PaintSelf(TCanvas& canvas) const {
    canvas.Brush.Color = color_;
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.FillRect({0, 0, bounds_.Width(), bounds_.Height()});
}

// The canvas must be backed by a NullCanvas. Children are drawn in list order, later ones over
// earlier ones, and a hidden child takes its whole subtree with it. This widget's own visible flag
// is not consulted, so a hidden control can still be rendered directly.
void NullWidgetBase::PaintTree(TCanvas& canvas) const {
    auto& c = static_cast<NullCanvas&>(canvas.Impl());
    PaintSelf(canvas);
    for (const NullWidgetBase* child : children_) {
        if (!child->visible_) {
            continue;
        }
        const NullCanvas::Saved saved = c.Enter(child->bounds_);
        child->PaintTree(canvas);
        c.Leave(saved);
    }
}

} // namespace forms::null

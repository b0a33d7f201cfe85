// What every control of the headless backend shares: the window system as plain data (windows,
// the active one, the focus in each, posted work, the clipboard) and the base of the controls.
// Internal to the backend; tests reach it through testing.h.
#pragma once

#include "forms/backend.h"
#include "forms/controls.h"
#include "forms/form.h"
#include "forms/graphics.h"
#include "forms/stdctrls.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace forms::null {

class NullWidgetBase;
class NullForm;

// A message box as it was shown.
struct ShownMessageBox {
    std::string text;
    std::string caption;
    TMsgBoxFlags flags = 0;
    bool rightToLeft = false;
    // The form that was active when it came up, which the focus goes back to.
    TForm* opener = nullptr;
};

// The one headless window system of the process.
struct World {
    std::vector<NullForm*> windows; // in creation order
    NullForm* active = nullptr;     // null while no form (or a message box) is active
    std::vector<std::function<void()>> posted;
    std::string clipboard;
    int beeps = 0;
    std::vector<ShownMessageBox> boxes;
    std::vector<std::function<TModalResult(const ShownMessageBox&)>> box_answers;
    std::vector<std::function<void(TForm&)>> modal_answers;
    std::vector<std::string> unended_modal_loops; // captions of loops the guard ended
    std::vector<std::string> menus;               // captions of the window menus shown, joined
    std::vector<int> menu_choices; // the entry each next menu is answered with; -1: none
    int accessible_events = 0;
};
World& TheWorld();

// Whether the widget still exists: a handler may destroy the control it was called for.
bool Alive(const NullWidgetBase* widget);

// Runs what was posted before this call; true if there was anything.
bool RunPosted();

// Activates the form (null: none), moving the focus out of the control that had it and into the
// one the form last had, as a window system does on activation.
void Activate(NullForm* form);

// The operations every control keeps as plain data.
class NullWidgetBase {
public:
    explicit NullWidgetBase(TControl& owner);
    virtual ~NullWidgetBase();

    TControl& Owner() const { return owner_; }
    NullWidgetBase* ParentWidget() const { return parent_; }
    const std::vector<NullWidgetBase*>& Children() const { return children_; }
    // The form whose window this widget is in (itself for a form), or null.
    NullForm* Window() const;
    bool VisibleFlag() const { return visible_; }
    bool EnabledFlag() const { return enabled_; }
    bool TabStopFlag() const { return tab_stop_; }
    const TRect& Bounds() const { return bounds_; }
    const TFont& FontSet() const { return font_; }
    TColor ColorSet() const { return color_; }
    TCursor CursorSet() const { return cursor_; }
    const std::string& HintSet() const { return hint_; }
    const std::string& AccessibleNameSet() const { return accessible_name_; }
    NullWidgetBase* TabNext() const { return tab_next_; }
    // How many times the library handed the widget a font, and a parent.
    int FontSets() const { return font_sets_; }
    int ParentSets() const { return parent_sets_; }
    // Shown and enabled, its parents too, in a shown window.
    bool CanTakeFocus() const;
    bool IsShowing() const;
    // A key stroke that reaches this widget, as the window system delivers it, with the
    // characters it types in the classic model; false passes it on to the parent.
    virtual bool TakeKey(int key, TShiftState shift, std::u32string_view chars);

    void DoSetParent(backend::WidgetImpl* parent);
    void DoSetFocus();
    bool IsFocused() const;
    // Draws the widget itself (without its children) at the canvas's origin.
    virtual void PaintSelf(TCanvas& canvas) const;
    void PaintTree(TCanvas& canvas) const;

protected:
    friend class NullForm;
    TControl& owner_;
    NullWidgetBase* parent_ = nullptr;
    std::vector<NullWidgetBase*> children_;
    NullWidgetBase* tab_next_ = nullptr;
    TRect bounds_;
    bool visible_ = true;
    bool enabled_ = true;
    bool tab_stop_ = false;
    TColor color_ = clBtnFace;
    TFont font_;
    TCursor cursor_ = TCursor::crDefault;
    std::string text_;
    std::string hint_;
    std::string accessible_name_;
    int font_sets_ = 0;
    int parent_sets_ = 0;
};

NullWidgetBase* BaseOf(const backend::WidgetImpl* impl);

// The seam's operations on the plain data. Iface is the seam's interface of this kind of control.
template <class Iface> class NullWidget : public Iface, public NullWidgetBase {
public:
    explicit NullWidget(TControl& owner) : NullWidgetBase(owner) {}

    void SetParent(backend::WidgetImpl* parent) override { DoSetParent(parent); }
    void SetBounds(const TRect& r) override { bounds_ = r; }
    void SetVisible(bool v) override { visible_ = v; }
    void SetEnabled(bool v) override { enabled_ = v; }
    void SetColor(TColor c) override { color_ = c; }
    void SetFont(const TFont& f) override {
        font_.Assign(f);
        ++font_sets_;
    }
    void SetCursor(TCursor c) override { cursor_ = c; }
    void SetText(const std::string& text) override { text_ = text; }
    std::string Text() const override { return text_; }
    void SetHint(const std::string& hint) override { hint_ = hint; }
    void SetAccessibleName(const std::string& name) override { accessible_name_ = name; }
    void AccessibleChanged(TAccessibleEvent, int) override { ++TheWorld().accessible_events; }
    void SetFocus() override { DoSetFocus(); }
    bool Focused() const override { return IsFocused(); }
    void SetTabStop(bool v) override { tab_stop_ = v; }
    void SetTabOrderAfter(backend::WidgetImpl& next) override { tab_next_ = BaseOf(&next); }
    void Invalidate() override {}
    TPoint ClientToScreen(TPoint p) const override;
    TPoint ScreenToClient(TPoint p) const override;
    void RenderTo(TCanvas& canvas) const override { PaintTree(canvas); }
    bool Showing() const override { return IsShowing(); }
};

template <class Iface> TPoint NullWidget<Iface>::ClientToScreen(TPoint p) const {
    for (const NullWidgetBase* w = this; w != nullptr; w = w->ParentWidget()) {
        p.x += w->Bounds().left;
        p.y += w->Bounds().top;
    }
    return p;
}

template <class Iface> TPoint NullWidget<Iface>::ScreenToClient(TPoint p) const {
    for (const NullWidgetBase* w = this; w != nullptr; w = w->ParentWidget()) {
        p.x -= w->Bounds().left;
        p.y -= w->Bounds().top;
    }
    return p;
}

// A top-level window: shown or not, its state, its focus, and the modal loop it may run.
class NullForm final : public NullWidget<backend::FormImpl> {
public:
    explicit NullForm(TForm& form);
    ~NullForm() override;

    TForm& Form() const { return static_cast<TForm&>(owner_); }
    // The control that has the focus while the window is active, and gets it back when the
    // window is activated again.
    NullWidgetBase* FocusWidget() const { return focus_; }
    void SetFocusWidget(NullWidgetBase* w) { focus_ = w; }
    bool Frameless() const { return frameless_; }
    TSize MinSize() const { return min_; }
    TSize MaxSize() const { return max_; }
    // The form this one was opened over as a modal window, which it belongs to.
    NullForm* Opener() const { return opener_; }
    bool InModalLoop() const { return in_loop_; }
    bool Shown() const { return shown_; }

    void SetFrameless(bool frameless) override { frameless_ = frameless; }
    void SetMinMaxSize(TSize min, TSize max) override {
        min_ = min;
        max_ = max;
    }
    void Show() override;
    void Hide() override;
    void RunModal() override;
    void EndModal() override;
    TWindowState WindowState() const override { return state_; }
    void SetWindowState(TWindowState s) override;
    bool StartSystemMove() override { return false; }
    bool StartSystemResize(unsigned) override { return false; }
    void ShowMenu(TPoint screenPos, const std::vector<backend::WindowMenuItem>& items,
                  bool rightToLeft) override;
    bool Active() const override { return TheWorld().active == this; }
    void Raise() override;
    TRect FrameBounds() const override { return bounds_; }
    bool TakeKey(int key, TShiftState shift, std::u32string_view chars) override;
    void PaintSelf(TCanvas& canvas) const override;

private:
    NullWidgetBase* focus_ = nullptr;
    NullForm* opener_ = nullptr;
    TWindowState state_ = TWindowState::wsNormal;
    TRect normal_; // the bounds to restore while maximised
    TSize min_, max_;
    bool frameless_ = false;
    bool shown_ = false;
    bool in_loop_ = false;
    bool end_requested_ = false;
};

// A one-line edit: its text in UTF-16 units (as the limit counts them), the caret and the
// selection between the anchor and the caret.
class NullEdit final : public NullWidget<backend::EditImpl> {
public:
    explicit NullEdit(TEdit& edit);

    void SetText(const std::string& text) override;
    std::string Text() const override;
    void SetMaxLength(int n) override { max_length_ = n; }
    void SetReadOnly(bool v) override { read_only_ = v; }
    void SelectAll() override;
    bool TakeKey(int key, TShiftState shift, std::u32string_view chars) override;
    void PaintSelf(TCanvas& canvas) const override;

    // Paste as the control's context menu does.
    void Paste();
    std::size_t Caret() const { return caret_; }
    std::u16string SelectedText() const;

private:
    void Insert(std::u16string_view s);
    void Act(char32_t key);
    void Changed();
    void Move(std::size_t to, bool extend);
    void EraseSelection();
    TEdit& edit_;
    std::u16string text_;
    std::size_t caret_ = 0, anchor_ = 0;
    int max_length_ = 0;
    bool read_only_ = false;
};

} // namespace forms::null

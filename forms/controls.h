// Visual components: controls placed on a parent, windowed controls that take the focus, and
// owner-drawn custom controls.
#pragma once

#include "forms/classes.h"
#include "forms/graphics.h"

#include <memory>
#include <string>
#include <vector>

namespace forms {

class TWinControl;
class TForm;

namespace backend {
class WidgetImpl;
struct Dispatch;
} // namespace backend

FORMS_ENUM_NAMES(TCursor, {"crDefault", TCursor::crDefault}, {"crArrow", TCursor::crArrow},
                 {"crHandPoint", TCursor::crHandPoint}, {"crIBeam", TCursor::crIBeam},
                 {"crSizeAll", TCursor::crSizeAll}, {"crSizeNS", TCursor::crSizeNS},
                 {"crSizeWE", TCursor::crSizeWE}, {"crSizeNWSE", TCursor::crSizeNWSE},
                 {"crSizeNESW", TCursor::crSizeNESW}, {"crHourGlass", TCursor::crHourGlass});
FORMS_ENUM_NAMES(TAnchorKind, {"akLeft", akLeft}, {"akTop", akTop}, {"akRight", akRight},
                 {"akBottom", akBottom});
FORMS_ENUM_NAMES(TAlignment, {"taLeftJustify", TAlignment::taLeftJustify},
                 {"taRightJustify", TAlignment::taRightJustify},
                 {"taCenter", TAlignment::taCenter});

// What a point of a control is to the window system: where a press there moves or resizes the
// window rather than reaching the control.
enum class THitArea {
    haClient,
    haCaption,
    haLeft,
    haRight,
    haTop,
    haBottom,
    haTopLeft,
    haTopRight,
    haBottomLeft,
    haBottomRight
};
// The area that resizes these edges (TWindowEdge); haClient for none. And back.
THitArea HitAreaOfEdges(unsigned edges);
unsigned EdgesOfHitArea(THitArea area);
// A window's bounds with its `edges` dragged by (dx, dy) from `bounds`: the opposite edges stay,
// and the window keeps at least the least size given.
TRect DraggedEdges(const TRect& bounds, unsigned edges, int dx, int dy, int minWidth,
                   int minHeight);

// What a control, or a part of one, is to a screen reader, which cannot tell from pixels. Each
// backend hands it to the platform's interface (AT-SPI through Qt, MSAA on Win32).
enum class TAccessibleRole {
    arClient,
    arPane,
    arPushButton,
    arStaticText,
    arGraphic,
    arFrame,        // a main window
    arDialog,       // a window that asks or tells something, usually modal
    arEditableText, // a one-line field the user types into
    arLabel         // text that names another control
};

// What a screen reader is told a control is doing now.
enum TAccessibleState : unsigned {
    asFocusable = 1u << 0,
    asFocused = 1u << 1,
    asDefault = 1u << 2, // the button Enter presses
    asPressed = 1u << 3,
    asModal = 1u << 4,
    asUnavailable = 1u << 5, // disabled
    asInvisible = 1u << 6,
};

// A part of a control that a screen reader presents as a control of its own although it has
// no window: a button drawn in a title bar.
struct TAccessiblePart {
    TAccessibleRole role = TAccessibleRole::arPushButton;
    std::string name;
    std::string description;
    unsigned state = 0;     // TAccessibleState
    TRect bounds;           // in the control's client coordinates
    bool pressable = false; // the default action presses it
};

// What changed, for the screen reader to read it again.
enum class TAccessibleEvent { aeNameChanged, aeDescriptionChanged, aeStateChanged };

class TControl : public TComponent {
    FORMS_CLASS(TControl)
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);
    // The form this control is on (itself for a form), or null.
    TForm* ParentForm() const;

    int Left() const { return bounds_.left; }
    int Top() const { return bounds_.top; }
    int Width() const { return bounds_.Width(); }
    int Height() const { return bounds_.Height(); }
    TRect BoundsRect() const { return bounds_; }
    TRect ClientRect() const { return {0, 0, Width(), Height()}; }
    void SetLeft(int v) { SetBounds(v, Top(), Width(), Height()); }
    void SetTop(int v) { SetBounds(Left(), v, Width(), Height()); }
    void SetWidth(int v) { SetBounds(Left(), Top(), v, Height()); }
    void SetHeight(int v) { SetBounds(Left(), Top(), Width(), v); }
    virtual void SetBounds(int left, int top, int width, int height);
    TAnchors Anchors() const { return anchors_; }
    void SetAnchors(TAnchors anchors) { anchors_ = anchors; }

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    // The colour the control's text is drawn in: its font's, made readable over what is behind
    // it (ReadableTextColor), with the colour its parent names for text over its own painting.
    TColor DrawnTextColor() const;
    // What is behind the control's text: its own colour, or its parent's where the control
    // shows its parent's background (a label).
    virtual TColor TextBackground() const { return color_; }
    // The colour text is designed in over this control's own painting (a skin's panel); clNone:
    // none of its own, black or white, whichever stands out.
    virtual TColor TextColorOver() const { return clNone; }
    TFont& Font() { return font_; }
    const TFont& Font() const { return font_; }
    bool ParentFont() const { return parent_font_; }
    void SetParentFont(bool v);
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor);
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& hint);
    // The name a screen reader announces, where set. Empty: what the control shows (SpokenName:
    // an owner-drawn control's text, the caption of the label whose FocusControl an edit is).
    const std::string& AccessibleName() const { return accessible_name_; }
    void SetAccessibleName(const std::string& name);
    // The name a screen reader announces: AccessibleName when set, else what the control shows.
    virtual std::string SpokenName() const;
    // What a screen reader reads after the name and role (a message window: its message).
    const std::string& AccessibleDescription() const { return accessible_description_; }
    void SetAccessibleDescription(const std::string& description);
    virtual TAccessibleRole AccessibleRole() const { return TAccessibleRole::arClient; }
    // TAccessibleState flags; the backend reads them whenever it is asked.
    virtual unsigned AccessibleState() const;
    // Whether the default action (a screen reader's "activate") presses the control, and
    // pressing it as a click would. Backends run it from their event loop, never inside the
    // screen reader's call: a click may open a modal window.
    virtual bool Pressable() const { return false; }
    virtual void AccessiblePress() {}
    // Parts without a window of their own, numbered from 0; the backends present them before
    // the child controls.
    virtual int AccessiblePartCount() const { return 0; }
    virtual TAccessiblePart AccessiblePart(int /*index*/) const { return {}; }
    virtual void AccessiblePartPress(int /*index*/) {}
    // Tells the screen reader that the control (part < 0) or one of its parts changed.
    void AccessibleChanged(TAccessibleEvent event, int part = -1);

    // The text of the control: a label's or button's caption, an edit's text, a form's title.
    virtual std::string GetText() const { return text_; }
    virtual void SetText(const std::string& text);

    // Asked by backends whose window system moves and resizes windows from a hit test.
    virtual THitArea HitArea(int /*x*/, int /*y*/) const { return THitArea::haClient; }
    // The window menu asked for by keyboard: a control that draws the window's control box opens
    // it there, as a click on the box does; false leaves it to the form.
    virtual bool OpenWindowMenu() { return false; }

    void Invalidate();
    TPoint ClientToScreen(TPoint p) const;
    TPoint ScreenToClient(TPoint p) const;

    // Renders the control (and its children) into a new bitmap of its size.
    std::unique_ptr<TBitmap> Render() const;

    TNotifyEvent OnClick;

    backend::WidgetImpl* Impl() const { return impl_.get(); }

    void Loaded() override;

protected:
    friend struct backend::Dispatch;
    friend class TWinControl;
    friend class TForm;
    void Created() override;
    // Each concrete control gives itself its native counterpart in its constructor.
    void SetImpl(std::unique_ptr<backend::WidgetImpl> impl);
    virtual void Click();
    virtual void FontChanged();
    virtual void TextChanged() {}
    // The parent's size changed by (dw, dh): anchored controls follow.
    void ParentResized(int dw, int dh);
    // Called when the bounds were changed, by the program or by the window system.
    virtual void Resized() {}
    // From the window system: the native control now has these bounds.
    void BoundsChangedByUser(const TRect& r);
    virtual void MouseDown(TMouseButton, TShiftState, int /*x*/, int /*y*/) {}
    virtual void MouseMove(TShiftState, int /*x*/, int /*y*/) {}
    virtual void MouseUp(TMouseButton, TShiftState, int /*x*/, int /*y*/) {}
    virtual void DblClick() {}
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}
    // The form was maximised, minimised or restored: what draws itself by the state repaints.
    virtual void FormStateChanged() { Invalidate(); }

    std::string text_;

private:
    void AdoptFont(const TFont& font);
    bool adopting_font_ = false;
    // Outside the loading phase and creation (TComponent::Loading), the native side is told of
    // each change; in them, once at their end (Created, Loaded).
    bool Settled() const { return Phase() == TComponentPhase::Ready; }
    void HandOver();
    void ApplyParent();
    TWinControl* parent_ = nullptr;
    TRect bounds_;
    TAnchors anchors_ = akLeft | akTop;
    bool visible_ = true;
    bool enabled_ = true;
    TColor color_ = clBtnFace;
    TFont font_;
    bool parent_font_ = true;
    TCursor cursor_ = TCursor::crDefault;
    std::string hint_;
    std::string accessible_name_;
    std::string accessible_description_;
    std::unique_ptr<backend::WidgetImpl> impl_;
};

// A control that holds other controls and can take the keyboard focus.
class TWinControl : public TControl {
    FORMS_CLASS(TWinControl)
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int i) const { return controls_.at(static_cast<std::size_t>(i)); }
    int TabOrder() const { return tab_order_; }
    void SetTabOrder(int order);
    bool TabStop() const { return tab_stop_; }
    void SetTabStop(bool v);
    bool CanFocus() const;
    void SetFocus();
    bool Focused() const;
    unsigned AccessibleState() const override;
    void SetBounds(int left, int top, int width, int height) override;
    // The controls Tab moves through, in order: TabStop controls by TabOrder, depth first.
    std::vector<TWinControl*> TabChain() const;

    TKeyPressEvent OnKeyPress;

protected:
    friend class TControl;
    friend struct backend::Dispatch;
    // The classic key model: every character typed reaches KeyPress first; setting Key to 0
    // drops it.
    virtual void KeyPress(char32_t& key);
    virtual void KeyDown(int /*key*/, TShiftState) {}
    virtual void KeyUp(int /*key*/, TShiftState) {}
    virtual void DoEnter() {}
    virtual void DoExit() {}
    // Orders the children's native tab chain by TabOrder.
    void UpdateTabChain();

private:
    void InsertControl(TControl* c);
    void RemoveControl(TControl* c);
    std::vector<TControl*> controls_;
    int tab_order_ = -1;
    bool tab_stop_ = false;
};

// An owner-drawn control: it paints itself on its canvas and reads the mouse and keyboard.
class TCustomControl : public TWinControl {
    FORMS_CLASS(TCustomControl)
public:
    explicit TCustomControl(TComponent* owner);
    ~TCustomControl() override;
    TAccessibleRole AccessibleRole() const override { return accessible_role_; }
    void SetAccessibleRole(TAccessibleRole role);
    bool MouseInside() const { return mouse_inside_; }
    // While captured, the control keeps receiving mouse moves and the release outside itself.
    bool MouseCaptured() const { return captured_; }

protected:
    friend struct backend::Dispatch;
    // The canvas is valid only during Paint.
    TCanvas& Canvas() { return *canvas_; }
    virtual void Paint() {}
    void SetMouseCapture(bool on);
    void MouseEnter() override;
    void MouseLeave() override;

private:
    void PaintOn(TCanvas& canvas);
    TCanvas* canvas_ = nullptr;
    TAccessibleRole accessible_role_ = TAccessibleRole::arClient;
    bool mouse_inside_ = false;
    bool captured_ = false;
};

} // namespace forms

/*
 * Runs the behaviour of a top-level window: its size limits, first placement, showing, modal loop,
 * edge dragging and window menu. Bounds take one path: SetBounds clamps them to the constraints,
 * hands them to TWinControl and remembers them as the restored bounds while the window is normal;
 * changed limits and edge drags come in the same way. Window state and showing are asked of the
 * backend object, which must therefore be set before they are used. ShowModal runs a loop that
 * Close and SetModalResult end, sharing modal_ and modal_result_.
 */
#include "forms/form.h"

#include "forms/application.h"
#include "forms/backend.h"
#include "forms/text.h"

#include <algorithm>
#include <functional>

namespace forms {

// The setters are registered, not the fields, so a value set through a property is checked and
// announced through OnChange like one set in code.
const ClassInfo& TSizeConstraints::StaticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TSizeConstraints>("TSizeConstraints", &TPersistent::StaticClassInfo())
            .Property("MinWidth", &TSizeConstraints::SetMinWidth)
            .Property("MinHeight", &TSizeConstraints::SetMinHeight)
            .Property("MaxWidth", &TSizeConstraints::SetMaxWidth)
            .Property("MaxHeight", &TSizeConstraints::SetMaxHeight)
            .Build();
    return info;
}

namespace {
int NonNegative(int v) {
    // Throws before the calling setter assigns, so a refused value leaves the old limit in place
    // and OnChange is not called. Zero passes, as it stands for no limit.
    if (v < 0) {
        throw EFormsError("a size limit cannot be negative");
    }
    return v;
}
} // namespace

void TSizeConstraints::SetMinWidth(int v) {
    MinWidth = NonNegative(v);
    if (OnChange) {
        OnChange();
    }
}
void TSizeConstraints::SetMinHeight(int v) {
    MinHeight = NonNegative(v);
    if (OnChange) {
        OnChange();
    }
}
void TSizeConstraints::SetMaxWidth(int v) {
    MaxWidth = NonNegative(v);
    if (OnChange) {
        OnChange();
    }
}
void TSizeConstraints::SetMaxHeight(int v) {
    MaxHeight = NonNegative(v);
    if (OnChange) {
        OnChange();
    }
}

TRect TScreen::Bounds() {
    return Application->Impl().ScreenBounds();
}
TRect TScreen::WorkArea() {
    return Application->Impl().WorkArea();
}

// PixelsPerInch and TextHeight are only converted with a range check (1 to 10000 and 0 to 10000)
// and then dropped: a description may contain them, but they change nothing on the form.
const ClassInfo& TForm::StaticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TForm>("TForm", &TWinControl::StaticClassInfo())
            .Property("Caption", &TForm::SetCaption)
            .Property("Position", &TForm::SetPosition)
            .Object("Constraints", &TForm::Constraints)
            .Property("BorderStyle", &TForm::SetBorderStyle)
            .Property("Scaled", &TForm::SetScaled)
            .Property("ClientWidth", &TForm::SetClientWidth)
            .Property("ClientHeight", &TForm::SetClientHeight)
            .Custom("PixelsPerInch",
                    [](TForm&, const formtext::Value& v) { convert::Integer(v, 1, 10000); })
            .Custom("TextHeight",
                    [](TForm&, const formtext::Value& v) { convert::Integer(v, 0, 10000); })
            .Event("OnShow", &TForm::OnShow)
            .Event("OnClose", &TForm::OnClose)
            .Event("OnResize", &TForm::OnResize)
            .Build();
    return info;
}

namespace {
// Known by name to every description, so that one placing a form inside a form is told why.
[[maybe_unused]] const bool kRegistered = [] {
    RegisterComponentClass(TForm::StaticClassInfo());
    return true;
}();
} // namespace

TForm::TForm(TComponent* owner) : TWinControl(owner) {
    SetVisible(false); // a form shows itself only when asked
    // Must come before SetBounds, which asks WindowState and so needs the backend object. The
    // constraints callback is attached last, as it relies on both.
    SetImpl(backend::CreateForm(*this));
    SetBounds(0, 0, 320, 240);
    constraints_.OnChange = [this] { ApplyConstraints(); };
}

TForm::~TForm() {
    // The callback captures this, so it is detached before the form is taken apart.
    constraints_.OnChange = nullptr;
    if (modal_) {
        FormImpl().EndModal();
    }
}

backend::FormImpl& TForm::FormImpl() const {
    // The cast is to a reference, so an Impl of another kind gives std::bad_cast rather than a
    // null pointer to test for.
    return dynamic_cast<backend::FormImpl&>(*Impl());
}

void TForm::ApplyConstraints() {
    FormImpl().SetMinMaxSize({constraints_.MinWidth, constraints_.MinHeight},
                             {constraints_.MaxWidth, constraints_.MaxHeight});
    // Setting the same bounds again makes SetBounds clamp them to the new limits: a form 320 wide
    // whose MinWidth becomes 400 grows to 400 at once.
    SetBounds(Left(), Top(), Width(), Height());
}

// The maximum is applied first and the minimum last, so the minimum wins when they conflict: width
// 250 with MaxWidth 200 and MinWidth 300 becomes 200, then 300. A maximum of 0 is skipped, or it
// would shrink the form to nothing.
TSize TForm::Constrained(int width, int height) const {
    if (constraints_.MaxWidth > 0) {
        width = std::min(width, constraints_.MaxWidth);
    }
    if (constraints_.MaxHeight > 0) {
        height = std::min(height, constraints_.MaxHeight);
    }
    return {std::max(width, constraints_.MinWidth), std::max(height, constraints_.MinHeight)};
}

void TForm::SetBounds(int left, int top, int width, int height) {
    const TSize s = Constrained(width, height);
    TWinControl::SetBounds(left, top, s.cx, s.cy);
    // Maximised or minimised bounds must not overwrite the normal ones, which RestoredBounds still
    // reports in those states. BoundsRect is read after the base call, so it holds what was really
    // set.
    if (WindowState() == TWindowState::wsNormal) {
        restored_ = BoundsRect();
    }
}

void TForm::Resized() {
    if (WindowState() == TWindowState::wsNormal) {
        restored_ = BoundsRect();
    }
    if (OnResize) {
        OnResize(this);
    }
}

void TForm::SetBorderStyle(TFormBorderStyle s) {
    border_style_ = s;
    FormImpl().SetFrameless(s == TFormBorderStyle::bsNone);
}

void TForm::PlaceOnFirstShow() {
    TRect area;
    switch (position_) {
    case TPosition::poScreenCenter:
    case TPosition::poDesktopCenter:
        area = TScreen::Bounds();
        break;
    case TPosition::poMainFormCenter:
    case TPosition::poOwnerFormCenter: {
        TForm* main = Application->MainForm();
        // The main form serves as the area only if it is another form and is showing; otherwise
        // the form is centred on the screen. On a 1920 by 1080 screen at the origin, a 320 by 240
        // form lands at 800, 420.
        area = main != nullptr && main != this && main->Showing() ? main->BoundsRect()
                                                                  : TScreen::Bounds();
        break;
    }
    default:
        return;
    }
    SetBounds(area.left + (area.Width() - Width()) / 2, area.top + (area.Height() - Height()) / 2,
              Width(), Height());
}

void TForm::Show() {
    // Placement happens once, so a form that the user has moved comes back where it was when it is
    // hidden and shown again.
    if (!shown_before_) {
        shown_before_ = true;
        PlaceOnFirstShow();
        UpdateTabChain();
    }
    TControl::SetVisible(true);
    FormImpl().Show();
    bool focused = false;
    // The loops run over a local copy, which stays valid if a focus handler changes the form's
    // controls list. A control that already has the focus keeps it; otherwise the first in tab
    // order that can take it does. OnShow runs after this, on every call, so its handler can still
    // move the focus.
    const std::vector<TWinControl*> chain = TabChain();
    for (TWinControl* c : chain) {
        focused = focused || c->Focused();
    }
    if (!focused) {
        for (TWinControl* c : chain) {
            if (c->CanFocus()) {
                c->SetFocus();
                break;
            }
        }
    }
    if (OnShow) {
        OnShow(this);
    }
}

bool TForm::Showing() const {
    return Impl()->Showing();
}

TAccessibleRole TForm::AccessibleRole() const {
    return modal_ ? TAccessibleRole::arDialog : TAccessibleRole::arFrame;
}

unsigned TForm::AccessibleState() const {
    return TWinControl::AccessibleState() | (modal_ ? asModal : 0u);
}

void TForm::Close() {
    // Called before the result is looked at, so a handler may set ModalResult itself; mrCancel is
    // filled in only if it is still mrNone. In the modal case hiding is left to ShowModal, once
    // its loop has returned.
    if (OnClose) {
        OnClose(this);
    }
    if (modal_) {
        if (modal_result_ == mrNone) {
            modal_result_ = mrCancel;
        }
        FormImpl().EndModal();
        return;
    }
    if (Application->MainForm() == this) {
        Application->Terminate();
    }
    TControl::SetVisible(false);
    FormImpl().Hide();
}

void TForm::CloseRequested() {
    Close();
}

TModalResult TForm::ShowModal() {
    // Thrown before Done exists, so a second call leaves the running modal session untouched.
    if (modal_) {
        throw EFormsError("the form is already shown modally");
    }
    modal_ = true;
    modal_result_ = mrNone;
    // The destructor ends the modal state and hides the form on every way out, also when Show or
    // RunModal throws. Without it modal_ would stay set and later calls would be refused.
    struct Done {
        TForm& f;
        ~Done() {
            f.modal_ = false;
            f.TControl::SetVisible(false);
            f.FormImpl().Hide();
        }
    } done{*this};
    Show();
    FormImpl().RunModal();
    if (modal_result_ == mrNone) {
        modal_result_ = mrCancel; // the loop ended for another reason: the session is ending
    }
    return modal_result_;
}

void TForm::SetModalResult(TModalResult r) {
    modal_result_ = r;
    // Setting mrNone only resets the result; any other value also ends the loop while the form is
    // modal.
    if (modal_ && r != mrNone) {
        FormImpl().EndModal();
    }
}

TWindowState TForm::WindowState() const {
    return FormImpl().WindowState();
}

void TForm::SetWindowState(TWindowState s) {
    // A window of a fixed size is not maximised, as the platform's message box is not.
    if (s == TWindowState::wsMaximized && !Sizeable()) {
        return;
    }
    FormImpl().SetWindowState(s);
}

// The window system maximised, minimised or restored the window: what draws itself by the state
// (a title bar's maximise button) paints again.
void TForm::WindowStateChanged() {
    // A std::function, because the lambda has to call itself through a captured name. It reaches
    // controls at every depth, but does not notify the form itself.
    const std::function<void(TWinControl&)> repaint = [&repaint](TWinControl& w) {
        for (int i = 0; i < w.ControlCount(); ++i) {
            w.Controls(i)->FormStateChanged();
            if (auto* child = dynamic_cast<TWinControl*>(w.Controls(i))) {
                repaint(*child);
            }
        }
    };
    repaint(*this);
}

bool TForm::StartSystemMove() {
    return FormImpl().StartSystemMove();
}
bool TForm::StartSystemResize(unsigned edges) {
    return FormImpl().StartSystemResize(edges);
}

void TForm::Minimize() {
    if (Application->MainForm() == this) {
        Application->Minimize();
    } else {
        SetWindowState(TWindowState::wsMinimized);
    }
}

THitArea TForm::HitArea(int x, int y) const {
    // Goes from the last control to the first, so a later one wins where two claim the point. Each
    // is asked in its own coordinates, and also about points outside its bounds: x 95 with Left
    // 100 becomes -5. A caption answer is passed over, leaving the form's own pixels to count only
    // as edges or client area.
    for (int i = ControlCount() - 1; i >= 0; --i) {
        const TControl* c = Controls(i);
        if (!c->Visible()) {
            continue;
        }
        const THitArea area = c->HitArea(x - c->Left(), y - c->Top());
        if (area != THitArea::haClient && area != THitArea::haCaption) {
            return area;
        }
    }
    return THitArea::haClient;
}

void TForm::MouseDown(TMouseButton b, TShiftState, int x, int y) {
    // The order matters: the window system is asked to resize only for a left press on an edge,
    // and the form starts its own drag only if that is refused.
    if (const unsigned edges = EdgesOfHitArea(HitArea(x, y));
        edges != 0 && b == TMouseButton::mbLeft && !StartSystemResize(edges)) {
        drag_edges_ = edges;
        // Kept in screen coordinates, because dragging the left or top edge moves the form and its
        // client origin with it.
        drag_start_ = ClientToScreen({x, y});
        drag_bounds_ = BoundsRect();
    }
}

void TForm::MouseUp(TMouseButton b, TShiftState, int, int) {
    if (b == TMouseButton::mbLeft) {
        drag_edges_ = 0;
    }
}

void TForm::MouseMove(TShiftState, int x, int y) {
    if (drag_edges_ != 0) {
        const TPoint at = ClientToScreen({x, y});
        // Reckoned from the bounds and point at the press, not from the last move, so steps do not
        // add up errors: pressed at 500 and now at 520, the offset is 20 however many moves came
        // between.
        const TRect r =
            DraggedEdges(drag_bounds_, drag_edges_, at.x - drag_start_.x, at.y - drag_start_.y,
                         constraints_.MinWidth, constraints_.MinHeight);
        SetBounds(r.left, r.top, r.Width(), r.Height());
        return;
    }
    const unsigned edges = EdgesOfHitArea(HitArea(x, y));
    const bool l = edges & weLeft, r = edges & weRight, t = edges & weTop, b = edges & weBottom;
    // Corners are tested before single edges, since a corner has both its bits set and would
    // otherwise get a straight cursor.
    SetCursor(((l && t) || (r && b))   ? TCursor::crSizeNWSE
              : ((r && t) || (l && b)) ? TCursor::crSizeNESW
              : (l || r)               ? TCursor::crSizeWE
              : (t || b)               ? TCursor::crSizeNS
                                       : TCursor::crDefault);
}

void TForm::ShowWindowMenu(TPoint screenPos) {
    // Read once, so that all entries agree. For a maximised window the flags are true for Restore,
    // Minimize and Close, and false for Move, Size and Maximize.
    const TWindowState state = WindowState();
    const TWindowMenuCaptions& captions = Application->WindowMenuCaptions;
    std::vector<backend::WindowMenuItem> items;
    items.push_back({captions.Restore, state != TWindowState::wsNormal,
                     [this] { SetWindowState(TWindowState::wsNormal); }});
    items.push_back(
        {captions.Move, state == TWindowState::wsNormal, [this] { StartKeyboardMove(); }});
    items.push_back({captions.Size, state == TWindowState::wsNormal && Sizeable(),
                     [this] { StartKeyboardSize(); }});
    items.push_back(
        {captions.Minimize, state != TWindowState::wsMinimized, [this] { Minimize(); }});
    items.push_back({captions.Maximize, state != TWindowState::wsMaximized,
                     [this] { SetWindowState(TWindowState::wsMaximized); }});
    items.push_back({captions.Close, true, [this] { Close(); }});
    // The menu reads in the direction of its entries.
    FormImpl().ShowMenu(screenPos, items, IsRightToLeft(captions.Restore));
}

void TForm::ShowWindowMenu() {
    for (int i = 0; i < ControlCount(); ++i) {
        // The first visible control that opens the menu ends the search; if none does, it opens at
        // the client origin.
        if (Controls(i)->Visible() && Controls(i)->OpenWindowMenu()) {
            return;
        }
    }
    ShowWindowMenu(ClientToScreen({0, 0}));
}

bool TForm::Sizeable() const {
    if (border_style_ != TFormBorderStyle::bsNone &&
        border_style_ != TFormBorderStyle::bsSizeable &&
        border_style_ != TFormBorderStyle::bsSizeToolWin) {
        return false;
    }
    const TSizeConstraints& c = constraints_;
    // A dimension is fixed when its maximum is set and leaves no room above the minimum, as with
    // both at 300. The form stays sizeable while either dimension can still change.
    const bool fixedWidth = c.MaxWidth > 0 && c.MaxWidth <= c.MinWidth;
    const bool fixedHeight = c.MaxHeight > 0 && c.MaxHeight <= c.MinHeight;
    return !(fixedWidth && fixedHeight);
}

bool TForm::StartKeyboardMove() {
    return Showing() && WindowState() == TWindowState::wsNormal &&
           FormImpl().StartKeyboardPlacement(false);
}

bool TForm::StartKeyboardSize() {
    // The backend is asked last, only once the form is known to be showing, normal and sizeable.
    // The argument tells sizing (true) from moving (false).
    return Showing() && WindowState() == TWindowState::wsNormal && Sizeable() &&
           FormImpl().StartKeyboardPlacement(true);
}

bool TForm::Active() const {
    return FormImpl().Active();
}
void TForm::BringToFront() {
    FormImpl().Raise();
}

} // namespace forms

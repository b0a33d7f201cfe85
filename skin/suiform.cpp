// The frame panel: its settings and style, the form it frames and sizes, and moving and resizing
// that form by the title bar and the edges. Its title bar and buttons are suiform_titlebar.cpp
// and suiform_buttons.cpp.
#include "skin/suiform.h"

#include <algorithm>
#include <cstdlib>

namespace skin {

using forms::TCanvas;
using forms::TColor;
using forms::TForm;
using forms::TPoint;
using forms::TRect;
using forms::TWindowState;

namespace {
constexpr int kGrip = 4;          // edge band that resizes
constexpr int kCornerGrip = 12;   // along an edge, this near a corner resizes both ways
constexpr int kDragThreshold = 3; // a press must move this far before the window moves

// Corners are tested before single sides, since a corner's mask contains both of its sides. Left
// with top and right with bottom share one diagonal cursor, the other two corners the other; no
// edge gives the default cursor.
forms::TCursor CursorFor(unsigned edges) {
    using forms::TCursor;
    const bool l = edges & forms::weLeft, r = edges & forms::weRight, t = edges & forms::weTop,
               b = edges & forms::weBottom;
    if ((l && t) || (r && b)) {
        return TCursor::crSizeNWSE;
    }
    if ((r && t) || (l && b)) {
        return TCursor::crSizeNESW;
    }
    if (l || r) {
        return TCursor::crSizeWE;
    }
    if (t || b) {
        return TCursor::crSizeNS;
    }
    return TCursor::crDefault;
}
} // namespace

// ---- TsuiForm ----

const forms::ClassInfo& TsuiForm::StaticClassInfo() {
    static const forms::ClassInfo info =
        forms::ClassBuilder<TsuiForm>("TsuiForm", &forms::TCustomControl::StaticClassInfo())
            .Property("Caption", &TsuiForm::SetCaption)
            .Property("UIStyle", &TsuiForm::SetUIStyle)
            .Property("TitleBarCustom", &TsuiForm::SetTitleBarCustom)
            .Ignored<bool>("UIStyleAutoUpdateSub")
            .Color("BorderColor", &TsuiForm::SetBorderColor)
            .Property("BorderWidth", &TsuiForm::SetBorderWidth)
            .Ignored<bool>("TitleBarDrawAppIcon")
            .Ignored<int>("RoundCorner")
            .IgnoredColor("MenuBarColor")
            .Ignored<int>("MenuBarHeight")
            .Collection("TitleBarButtons", &TsuiForm::TitleBarButtons)
            .Collection("TitleBarSections", &TsuiForm::TitleBarSections)
            .Build();
    return info;
}

TsuiForm::TsuiForm(forms::TComponent* owner)
    : TCustomControl(owner), border_color_(StyleOf(TsuiUIStyle::DeepBlue).borderColor),
      border_width_(StyleOf(TsuiUIStyle::DeepBlue).borderWidth), buttons_(*this), sections_(*this) {
    SetColor(StyleOf(style_).color);
    Font().SetName("Tahoma");
    Font().SetHeight(-11);
    Font().SetColor(forms::clWhite);
    Font().SetStyle(forms::fsBold);
    for (auto type : {TsuiTitleBarButtonType::suiControlBox, TsuiTitleBarButtonType::suiClose,
                      TsuiTitleBarButtonType::suiMax, TsuiTitleBarButtonType::suiMin}) {
        buttons_.Add(type, style_);
    }
    SetAccessibleRole(forms::TAccessibleRole::arPane);
    SetBounds(0, 0, 320, 240);
}

TsuiForm::~TsuiForm() = default;

// hot_ and pressed_ are indexes into buttons_, with -1 for none. After a change they could point
// to another button or past the end, so both are dropped.
void TsuiForm::PartChanged() {
    hot_ = pressed_ = -1;
    Invalidate();
}

void TsuiForm::SetUIStyle(TsuiUIStyle s) {
    style_ = s;
    // A style brings its own border, colour and button styles and overwrites the current ones.
    // While loading, only the style is stored, so values read from the description survive
    // whatever the order they come in.
    if (!Loading()) {
        const StyleData& d = StyleOf(s);
        SetBorderColor(d.borderColor);
        SetBorderWidth(d.borderWidth);
        SetColor(d.color);
        for (int i = 0; i < buttons_.Count(); ++i) {
            buttons_[i].SetUIStyle(s);
        }
    }
    Invalidate();
}

void TsuiForm::SetTitleBarCustom(bool v) {
    title_bar_custom_ = v;
    Invalidate();
}

// The form's own background is what shows around the panel as the border, so the form takes the
// colour.
void TsuiForm::SetBorderColor(TColor c) {
    border_color_ = c;
    if (framed_) {
        if (TForm* form = ParentForm()) {
            form->SetColor(c);
        }
    }
}

void TsuiForm::SetBorderWidth(int w) {
    border_width_ = std::max(w, 0);
    if (framed_) {
        SizeFormFromPanel();
    }
}

// A panel created in code frames its form as soon as it gets a parent. One being loaded waits for
// Loaded(), when its size and settings are known.
void TsuiForm::SetParent(forms::TWinControl* parent) {
    TCustomControl::SetParent(parent);
    if (!Loading()) {
        FrameForm();
    }
}

void TsuiForm::SetBounds(int left, int top, int width, int height) {
    TCustomControl::SetBounds(left, top, width, height);
    // Giving the panel a size sizes the form around it. syncing_ stops this from running again
    // when SizeFormFromPanel() itself resizes the form.
    if (framed_ && !syncing_ && !Loading()) {
        SizeFormFromPanel();
    }
}

void TsuiForm::Loaded() {
    TCustomControl::Loaded();
    FrameForm();
}

// Makes the parent form borderless and fits it to the panel. In a parent that is not a form, the
// panel stays unframed and leaves its surroundings alone.
void TsuiForm::FrameForm() {
    auto* form = dynamic_cast<TForm*>(Parent());
    if (form == nullptr) {
        framed_ = false;
        return;
    }
    framed_ = true;
    // Anchored to the left and top only, the panel keeps its size while the changes below may
    // resize the form. SizeFormFromPanel() puts back the anchors it found, so all four sides are
    // set after it, and from then on the panel follows the form.
    SetAnchors(forms::akLeft | forms::akTop);
    form->SetBorderStyle(forms::TFormBorderStyle::bsNone);
    form->SetColor(border_color_);
    form->Constraints().SetMinWidth(kMinimumSize.cx);
    form->Constraints().SetMinHeight(kMinimumSize.cy);
    form->SetCaption(text_);
    SizeFormFromPanel();
    SetAnchors(forms::akLeft | forms::akTop | forms::akRight | forms::akBottom);
}

// Sizes the form as the panel plus its border, then fits the panel into the size the form really
// got. The border lies left, right and below; the title bar reaches the top. With a border of 3, a
// panel of 320 by 240 gives a form of 326 by 243 and sits at (3, 0). With formToo false, only the
// panel is fitted.
void TsuiForm::SizeFormFromPanel(bool formToo) {
    auto* form = dynamic_cast<TForm*>(Parent());
    if (form == nullptr) {
        return;
    }
    const int bw = border_width_;
    int w = Width(), h = Height();
    // Taking the border off again keeps the form from growing by it: with a border of 3, a panel
    // of 326 by 243 counts as 320 by 240.
    if (inset_for_maximised_ && !Maximized()) {
        // Placed for a maximised window, the panel covers the border too.
        w -= 2 * bw;
        h -= bw;
    }
    const forms::TAnchors anchors = Anchors();
    // With right and bottom anchors, resizing the form would stretch the panel at the same time.
    // Restore brings the anchors back and clears syncing_ on every way out, after the last
    // SetBounds() below.
    SetAnchors(forms::akLeft | forms::akTop);
    syncing_ = true;
    struct Restore {
        TsuiForm& p;
        forms::TAnchors a;
        ~Restore() {
            p.syncing_ = false;
            p.SetAnchors(a);
        }
    } restore{*this, anchors};
    if (formToo && !sizeable_) {
        // A window the user may not resize keeps the size the panel gives it, as the platform's
        // message box does: no window manager's maximise or resize changes it.
        forms::TSizeConstraints& c = form->Constraints();
        // Equal minimum and maximum pin the size; they replace the minimum that FrameForm() set.
        c.SetMinWidth(w + 2 * bw);
        c.SetMinHeight(h + bw);
        c.SetMaxWidth(w + 2 * bw);
        c.SetMaxHeight(h + bw);
    }
    if (formToo && !Maximized()) {
        form->SetBounds(form->Left(), form->Top(), w + 2 * bw, h + bw);
    }
    // The form may have its own limits; the panel fills whatever size it got. Maximised, the
    // border is beyond the screen's edges, as a native frame's is: the panel reaches the edges,
    // and its title-bar buttons with it.
    inset_for_maximised_ = Maximized();
    const int inset = inset_for_maximised_ ? 0 : bw;
    // The inherited SetBounds() is called directly, so the override that sizes the form does not
    // run.
    TCustomControl::SetBounds(inset, 0, form->Width() - 2 * inset, form->Height() - inset);
}

bool TsuiForm::Maximized() const {
    const TForm* form = ParentForm();
    return form != nullptr && form->WindowState() == TWindowState::wsMaximized;
}

// Returns the edges that a press at p would resize, or 0 if the window cannot be resized now.
// Points outside the panel count too: a negative x is on the left edge, which HitArea() relies on
// for the border.
unsigned TsuiForm::EdgesAt(TPoint p) const {
    if (!sizeable_ || !framed_ || Maximized()) {
        return 0;
    }
    const int w = Width(), h = Height();
    unsigned e = 0;
    if (p.x < kGrip) {
        e |= forms::weLeft;
    } else if (p.x >= w - kGrip) {
        e |= forms::weRight;
    }
    // The top band is a pixel thinner than the others, leaving more of the title bar for dragging.
    if (p.y < kGrip - 1) {
        e |= forms::weTop;
    } else if (p.y >= h - kGrip) {
        e |= forms::weBottom;
    }
    // Near a corner, one edge brings in its neighbour. At (2, 8) only the left edge matches at
    // first, then 8 is below 12 and adds the top; at (2, 100) in a tall panel it stays the left
    // edge alone. The next block does the same along the top and bottom, so (8, 1) also gives top
    // and left.
    if (e & (forms::weLeft | forms::weRight)) {
        if (p.y < kCornerGrip) {
            e |= forms::weTop;
        } else if (p.y >= h - kCornerGrip) {
            e |= forms::weBottom;
        }
    }
    if (e & (forms::weTop | forms::weBottom)) {
        if (p.x < kCornerGrip) {
            e |= forms::weLeft;
        } else if (p.x >= w - kCornerGrip) {
            e |= forms::weRight;
        }
    }
    return e;
}

void TsuiForm::Paint() {
    TCanvas& canvas = Canvas();
    // The title bar paints its own area, so the fill starts below it. In a panel shorter than the
    // title bar nothing is left to fill.
    const int th = std::min(TitleBarHeight(), Height());
    canvas.Brush.Style = forms::TBrushStyle::bsSolid;
    canvas.Brush.Color = Color();
    canvas.FillRect({0, th, Width(), Height()});
    PaintTitleBar();
}

void TsuiForm::TextChanged() {
    // Keeps the form's caption the same as the panel's; FrameForm() makes the first copy.
    if (framed_) {
        if (TForm* form = ParentForm()) {
            form->SetCaption(text_);
        }
    }
    Invalidate();
}

void TsuiForm::FontChanged() {
    TCustomControl::FontChanged();
    Invalidate();
}

void TsuiForm::Resized() {
    TCustomControl::Resized();
    Invalidate();
}

forms::TColor TsuiForm::TextColorOver() const {
    return StyleOf(style_).text;
}

void TsuiForm::FormStateChanged() {
    TCustomControl::FormStateChanged();
    // Runs only when the maximised state differs from the one the panel was last placed for. The
    // form already has its new size, so just the panel is fitted to it.
    if (framed_ && !syncing_ && Maximized() != inset_for_maximised_) {
        SizeFormFromPanel(false);
    }
    // The maximise button turns into "restore" and back, so screen readers are told that its name
    // changed. Parts are numbered apart from buttons_, hence ButtonOfPart().
    for (int part = 0; part < AccessiblePartCount(); ++part) {
        if (buttons_[ButtonOfPart(part)].ButtonType() == TsuiTitleBarButtonType::suiMax) {
            AccessibleChanged(forms::TAccessibleEvent::aeNameChanged, part);
        }
    }
}

// Tells what lies at a point of the panel. The order decides overlaps: title-bar buttons come
// first, so one that reaches into an edge band can still be clicked, then the edges, then the
// title bar.
forms::THitArea TsuiForm::HitArea(int x, int y) const {
    const TPoint p = {x, y};
    if (!framed_ || ParentForm() == nullptr || ButtonAt(p) >= 0) {
        return forms::THitArea::haClient;
    }
    // The form's border around the panel is the outer part of the panel's edges.
    const int bw = border_width_;
    if (!TRect{0, 0, Width(), Height()}.Contains(p)) {
        // There is no border above the panel, so y starts at 0. With a border of 3, x = -2 is on
        // the border and resizes, while x = -4 is outside the form.
        const bool border = x >= -bw && x < Width() + bw && y >= 0 && y < Height() + bw;
        const unsigned edges = border ? EdgesAt(p) : 0;
        return edges != 0 ? forms::HitAreaOfEdges(edges) : forms::THitArea::haClient;
    }
    if (const unsigned edges = EdgesAt(p)) {
        return forms::HitAreaOfEdges(edges);
    }
    return y < TitleBarHeight() ? forms::THitArea::haCaption : forms::THitArea::haClient;
}

void TsuiForm::MouseDown(forms::TMouseButton b, forms::TShiftState, int x, int y) {
    const TPoint p = {x, y};
    // DblClick() gets no position, so it uses this one.
    last_press_ = p;
    TForm* form = ParentForm();
    // Without a parent form this is haClient, so the branches below that use form are reached only
    // when it is not null.
    const forms::THitArea area = HitArea(x, y);
    if (b == forms::TMouseButton::mbRight) {
        if (area == forms::THitArea::haCaption) {
            form->ShowWindowMenu(ClientToScreen(p));
        }
        return;
    }
    if (b != forms::TMouseButton::mbLeft) {
        return;
    }
    if (const int button = ButtonAt(p); button >= 0) {
        pressed_ = hot_ = button;
        // The capture brings the release here even when the mouse has left the button; MouseUp()
        // then decides whether it counts.
        SetMouseCapture(true);
        Invalidate();
        return;
    }
    if (area == forms::THitArea::haClient) {
        return;
    }
    if (area == forms::THitArea::haCaption) {
        // A maximised window is not dragged. Otherwise the press only prepares a move, so a plain
        // click or a double-click leaves the window where it is.
        if (!Maximized()) {
            drag_ = Drag::PendingMove;
            drag_start_ = ClientToScreen(p);
            drag_bounds_ = form->BoundsRect();
            SetMouseCapture(true);
        }
        return;
    }
    const unsigned edges = forms::EdgesOfHitArea(area);
    // The window system is asked to do the resizing first; only if it does not take it over does
    // the panel follow the mouse itself.
    if (!form->StartSystemResize(edges)) {
        drag_ = Drag::Resize;
        drag_edges_ = edges;
        drag_start_ = ClientToScreen(p);
        drag_bounds_ = form->BoundsRect();
        SetMouseCapture(true);
    }
}

void TsuiForm::MouseMove(forms::TShiftState, int x, int y) {
    const TPoint p = {x, y};
    TForm* form = ParentForm();
    if (drag_ != Drag::None && form != nullptr) {
        // Screen coordinates are needed because the panel moves along with the form. Distances are
        // taken from the press and applied to the bounds at that time, so rounding or a limited
        // step does not add up.
        const TPoint at = ClientToScreen(p);
        const int dx = at.x - drag_start_.x, dy = at.y - drag_start_.y;
        if (drag_ == Drag::PendingMove) {
            // The two distances are added: (1, 1) makes 2 and still waits, (2, 1) makes 3 and
            // starts the move.
            if (std::abs(dx) + std::abs(dy) < kDragThreshold) {
                return;
            }
            // Once the system moves the window, the panel's own drag and capture must end.
            if (form->StartSystemMove()) {
                EndDrag();
                return;
            }
            drag_ = Drag::Move;
        }
        TRect r = drag_bounds_;
        if (drag_ == Drag::Move) {
            form->SetBounds(r.left + dx, r.top + dy, r.Width(), r.Height());
            return;
        }
        r = forms::DraggedEdges(r, drag_edges_, dx, dy, form->Constraints().MinWidth,
                                form->Constraints().MinHeight);
        form->SetBounds(r.left, r.top, r.Width(), r.Height());
        return;
    }
    // While a button is held, no other button lights up. Sliding off it clears hot_, and sliding
    // back sets it again.
    if (pressed_ >= 0) {
        const int over = ButtonAt(p) == pressed_ ? pressed_ : -1;
        if (over != hot_) {
            hot_ = over;
            Invalidate();
        }
        return;
    }
    UpdateHover(p);
}

void TsuiForm::UpdateHover(TPoint p) {
    const int over = ButtonAt(p);
    if (over != hot_) {
        hot_ = over;
        Invalidate();
    }
    // Over a button the cursor stays an arrow even within an edge band, in line with HitArea(),
    // where buttons win.
    SetCursor(over >= 0 ? forms::TCursor::crDefault : CursorFor(EdgesAt(p)));
}

void TsuiForm::MouseUp(forms::TMouseButton b, forms::TShiftState, int x, int y) {
    if (b != forms::TMouseButton::mbLeft) {
        return;
    }
    const TPoint p = {x, y};
    if (pressed_ >= 0) {
        // The index is kept and pressed_ cleared before the action, which may change the window or
        // the buttons. The action runs only if the mouse is released over the button that was
        // pressed.
        const int button = pressed_;
        pressed_ = -1;
        SetMouseCapture(false);
        hot_ = ButtonAt(p);
        Invalidate();
        if (hot_ == button) {
            ButtonAction(buttons_[button].ButtonType());
        }
        return;
    }
    EndDrag();
    UpdateHover(p);
}

void TsuiForm::MouseLeave() {
    TCustomControl::MouseLeave();
    // During a press MouseMove() looks after hot_, so leaving clears it only when no button is
    // held. A drag likewise keeps its cursor.
    if (pressed_ < 0 && hot_ >= 0) {
        hot_ = -1;
        Invalidate();
    }
    if (drag_ == Drag::None) {
        SetCursor(forms::TCursor::crDefault);
    }
}

void TsuiForm::DblClick() {
    // The press belonging to the double-click may have prepared a move, which must not go on once
    // the window changes size.
    EndDrag();
    const TPoint p = last_press_;
    if (HitArea(p.x, p.y) != forms::THitArea::haCaption) {
        return;
    }
    // A double-click on the title bar stands for the maximise button, so it does nothing when that
    // button is absent or hidden.
    for (int i = 0; i < buttons_.Count(); ++i) {
        if (buttons_[i].Visible() && buttons_[i].ButtonType() == TsuiTitleBarButtonType::suiMax) {
            ButtonAction(TsuiTitleBarButtonType::suiMax);
            return;
        }
    }
}

void TsuiForm::EndDrag() {
    // Can be called at any time: without a drag it does nothing, and so leaves alone a capture it
    // did not take.
    if (drag_ != Drag::None) {
        drag_ = Drag::None;
        SetMouseCapture(false);
    }
}

} // namespace skin

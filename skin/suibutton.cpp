/*
 * Draws a push button and turns mouse, keyboard and screen-reader input into clicks. The input
 * handlers keep three flags, mouse_down_, over_ and space_down_. State() works out the look from
 * them, and Paint() draws the face, caption and focus rectangle for it. A completed press, by
 * whichever route, ends in Click(), which checks nothing itself, so its callers in this class test
 * Enabled() first. Changes of caption, font or AutoSize go through AdjustSize().
 */
#include "skin/suibutton.h"

#include "forms/form.h"

#include <algorithm>

namespace skin {

namespace {
// Padding on each side of the caption, so it counts twice: text of 40 by 13 pixels gives a button
// of 64 by 23.
constexpr int kPadX = 12, kPadY = 5;
constexpr forms::TSize kMinimumSize = {23, 17};
} // namespace

const forms::ClassInfo& TsuiButton::StaticClassInfo() {
    static const forms::ClassInfo info =
        forms::ClassBuilder<TsuiButton>("TsuiButton", &forms::TCustomControl::StaticClassInfo())
            .Property("Caption", &TsuiButton::SetCaption)
            .Property("UIStyle", &TsuiButton::SetUIStyle)
            .Property("ModalResult", &TsuiButton::SetModalResult)
            .Property("FocusedRectMargin", &TsuiButton::SetFocusedRectMargin)
            .Property("AutoSize", &TsuiButton::SetAutoSize)
            .Property("Transparent", &TsuiButton::SetTransparent)
            .Ignored<TButtonLayout>("Layout")
            .Ignored<int>("Spacing")
            .Ignored<int>("MouseContinuouslyDownInterval")
            .Ignored<int>("ResHandle")
            .Build();
    return info;
}

TsuiButton::TsuiButton(forms::TComponent* owner) : TCustomControl(owner) {
    SetTabStop(true);
    SetAccessibleRole(forms::TAccessibleRole::arPushButton); // a screen reader cannot tell
    SetBounds(0, 0, 75, 25);
}

void TsuiButton::SetUIStyle(TsuiUIStyle s) {
    style_ = s;
    Invalidate();
}

void TsuiButton::SetFocusedRectMargin(int m) {
    focused_rect_margin_ = m;
    Invalidate();
}

void TsuiButton::SetAutoSize(bool v) {
    auto_size_ = v;
    AdjustSize();
}

void TsuiButton::SetTransparent(bool v) {
    transparent_ = v;
    Invalidate();
}

// A held Space shows the button down wherever the mouse is. A mouse press shows it down only while
// the mouse is over it; dragged off with the button held, it falls through both tests to Normal.
TsuiButtonState TsuiButton::State() const {
    if ((mouse_down_ && over_) || space_down_) {
        return TsuiButtonState::MouseDown;
    }
    if (over_ && !mouse_down_) {
        return TsuiButtonState::MouseOn;
    }
    return TsuiButtonState::Normal;
}

forms::TSize TsuiButton::PreferredSize() const {
    // The one-pixel bitmap is there only for its canvas, so the text can be measured outside
    // Paint(). An empty caption is measured as "M" and so keeps the height of a line.
    forms::TBitmap probe(1, 1);
    probe.Canvas().Font.Assign(Font());
    const forms::TSize text = probe.Canvas().TextExtent(text_.empty() ? std::string("M") : text_);
    return {std::max(text.cx + 2 * kPadX, kMinimumSize.cx),
            std::max(text.cy + 2 * kPadY, kMinimumSize.cy)};
}

void TsuiButton::AdjustSize() {
    // While a description is loading, the caption and font may not be set yet, so sizing waits for
    // Loaded(), which calls this again.
    if (auto_size_ && !Loading()) {
        const forms::TSize s = PreferredSize();
        SetBounds(Left(), Top(), s.cx, s.cy);
    }
    Invalidate();
}

void TsuiButton::Loaded() {
    TCustomControl::Loaded();
    AdjustSize();
}

void TsuiButton::Click() {
    // The result is set before the inherited call raises OnClick, so a handler runs with it in
    // place and can still change it.
    if (modal_result_ != forms::mrNone) {
        if (forms::TForm* form = ParentForm()) {
            form->SetModalResult(modal_result_);
        }
    }
    TCustomControl::Click();
}

void TsuiButton::AccessiblePress() {
    if (Enabled()) {
        Click();
    }
}

unsigned TsuiButton::AccessibleState() const {
    return TCustomControl::AccessibleState() |
           (State() == TsuiButtonState::MouseDown ? forms::asPressed : 0u);
}

void TsuiButton::Paint() {
    forms::TCanvas& canvas = Canvas();
    const forms::TRect r = ClientRect();
    // Colour for the corners outside the rounded face: the parent's, so that they blend into what
    // surrounds the button.
    const forms::TColor background = Parent() != nullptr ? Parent()->Color() : Color();
    const TsuiButtonState state = State();
    DrawButtonFace(canvas, style_, state, Enabled(), r, background, transparent_);

    canvas.Font.Assign(Font());
    // The face is the style's own: a system text colour that would not stand out from it (a
    // dark scheme's light text) gives way to the style's text colour.
    const StyleData& look = StyleOf(style_);
    // The states are numbered 0 to 2 in the order of the face array, so the state is the index.
    const StyleData::Face& face = look.button[std::clamp(int(state), 0, 2)];
    // Both ends of the gradient are tested, and failing at one is enough to change the colour. The
    // test reads the control's own font, not the canvas font that the first pass may already have
    // changed.
    for (const forms::TColor behind : {face.top, face.bottom}) {
        if (forms::ReadableTextColor(Font().Color(), behind, look.text) != Font().Color()) {
            canvas.Font.SetColor(look.text);
        }
    }
    // This comes after the readability test so that the disabled colour wins over either choice.
    if (!Enabled()) {
        canvas.Font.SetColor(look.buttonDisabledText);
    }
    canvas.Brush.Style = forms::TBrushStyle::bsClear;
    // A pressed caption moves one pixel right and down: on a 75 by 25 button its rectangle goes
    // from (2, 1, 73, 24) to (3, 2, 74, 25).
    const int shift = state == TsuiButtonState::MouseDown ? 1 : 0;
    canvas.TextRect(
        {r.left + 2 + shift, r.top + 1 + shift, r.right - 2 + shift, r.bottom - 1 + shift}, text_,
        forms::tfCenter | forms::tfVCenter | forms::tfSingleLine);

    const int m = focused_rect_margin_;
    // The rectangle must have something left inside the margins: with a margin of 2, the button
    // must be more than 4 pixels wide and high.
    if (Focused() && m >= 0 && r.Width() > 2 * m && r.Height() > 2 * m) {
        canvas.DrawFocusRect(r.Inflated(-m, -m));
    }
}

void TsuiButton::TextChanged() {
    TCustomControl::TextChanged();
    AdjustSize();
}

void TsuiButton::FontChanged() {
    TCustomControl::FontChanged();
    AdjustSize();
}

void TsuiButton::MouseDown(forms::TMouseButton b, forms::TShiftState, int x, int y) {
    if (b != forms::TMouseButton::mbLeft || !Enabled()) {
        return;
    }
    if (CanFocus() && !Focused()) {
        SetFocus();
    }
    mouse_down_ = true;
    over_ = ClientRect().Contains({x, y});
    // With the capture, the release arrives here even if the mouse has left the button, so
    // mouse_down_ does not stay set.
    SetMouseCapture(true);
    Invalidate();
}

void TsuiButton::MouseMove(forms::TShiftState, int x, int y) {
    const bool over = ClientRect().Contains({x, y});
    if (over != over_) {
        over_ = over;
        Invalidate();
    }
}

void TsuiButton::MouseUp(forms::TMouseButton b, forms::TShiftState, int x, int y) {
    if (b != forms::TMouseButton::mbLeft || !mouse_down_) {
        return;
    }
    // The press is over and the capture given up before Click(), because an OnClick handler may
    // run for long or open another window.
    mouse_down_ = false;
    SetMouseCapture(false);
    over_ = ClientRect().Contains({x, y});
    Invalidate();
    // Releasing outside the button cancels the click. Enabled() is asked again because the button
    // may have been disabled during the press.
    if (over_ && Enabled()) {
        Click();
    }
}

void TsuiButton::MouseEnter() {
    TCustomControl::MouseEnter();
    over_ = true;
    Invalidate();
}

void TsuiButton::MouseLeave() {
    TCustomControl::MouseLeave();
    over_ = false;
    Invalidate();
}

void TsuiButton::KeyDown(int key, forms::TShiftState) {
    if (!Enabled()) {
        return;
    }
    if (key == forms::vkSpace) {
        // A held key repeats its KeyDown; only the first one changes anything. Space clicks on
        // release, Enter at once on the press.
        if (!space_down_) {
            space_down_ = true;
            Invalidate();
        }
    } else if (key == forms::vkReturn) {
        Click();
    }
}

void TsuiButton::KeyUp(int key, forms::TShiftState) {
    // The flag keeps out a Space that was pressed in another control and released here.
    if (key == forms::vkSpace && space_down_) {
        space_down_ = false;
        Invalidate();
        if (Enabled()) {
            Click();
        }
    }
}

void TsuiButton::DoEnter() {
    TCustomControl::DoEnter();
    Invalidate();
}

void TsuiButton::DoExit() {
    TCustomControl::DoExit();
    // Losing the focus cancels a held Space, so its later release does not click.
    space_down_ = false;
    Invalidate();
}

} // namespace skin

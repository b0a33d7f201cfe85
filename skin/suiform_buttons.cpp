// The title bar's buttons: the collection item, where each sits, its state under the pointer,
// what a press does, what a screen reader is told of it, and the room left for the caption.
#include "forms/application.h"
#include "skin/suiform.h"

#include <algorithm>

namespace skin {

using forms::TForm;
using forms::TPoint;
using forms::TRect;
using forms::TWindowState;

namespace {
constexpr int kButtonMargin = 3; // from the panel's ends to the first buttons
constexpr int kCloseGap = 3;     // between the close button and its neighbour
constexpr int kButtonGap = 1;    // between other buttons
} // namespace

// ---- TsuiTitleBarButton ----

const forms::ClassInfo& TsuiTitleBarButton::StaticClassInfo() {
    // Built once, on the first call, and shared by all buttons. The names go to setters rather
    // than to the fields, so a value set through them also runs Changed.
    static const forms::ClassInfo info =
        forms::ClassBuilder<TsuiTitleBarButton>("TsuiTitleBarButton",
                                                &forms::TCollectionItem::StaticClassInfo())
            .Property("ButtonType", &TsuiTitleBarButton::SetButtonType)
            .Property("UIStyle", &TsuiTitleBarButton::SetUIStyle)
            .Property("Transparent", &TsuiTitleBarButton::SetTransparent)
            .Property("Top", &TsuiTitleBarButton::SetTop)
            .Property("Visible", &TsuiTitleBarButton::SetVisible)
            .Object("PicNormal", &TsuiTitleBarButton::PicNormal)
            .Object("PicMouseOn", &TsuiTitleBarButton::PicMouseOn)
            .Object("PicMouseDown", &TsuiTitleBarButton::PicMouseDown)
            .Build();
    return info;
}

TsuiTitleBarButton::TsuiTitleBarButton() {
    // The pictures are handed out by reference, so a change made straight to one of them passes by
    // the setters. OnChange brings such a change to Changed as well.
    for (forms::TPicture* p : {&pic_normal_, &pic_mouse_on_, &pic_mouse_down_}) {
        p->OnChange = [this] { Changed(); };
    }
}

TsuiForm* TsuiTitleBarButton::Panel() const {
    // The cast gives null while the button is in no collection, or in one of another type, so
    // callers must test the result.
    auto* c = dynamic_cast<TsuiTitleBarButtons*>(Collection());
    return c != nullptr ? &c->Panel() : nullptr;
}

void TsuiTitleBarButton::Changed() {
    // Without a panel the new value is only stored; nothing has to be told of it.
    if (TsuiForm* p = Panel()) {
        p->PartChanged();
    }
}

void TsuiTitleBarButton::SetButtonType(TsuiTitleBarButtonType t) {
    type_ = t;
    Changed();
}
void TsuiTitleBarButton::SetUIStyle(TsuiUIStyle s) {
    style_ = s;
    Changed();
}
void TsuiTitleBarButton::SetTransparent(bool v) {
    transparent_ = v;
    Changed();
}
void TsuiTitleBarButton::SetTop(int v) {
    top_ = v;
    Changed();
}
void TsuiTitleBarButton::SetVisible(bool v) {
    visible_ = v;
    Changed();
}

const forms::TPicture& TsuiTitleBarButton::Picture(TsuiButtonState state) const {
    const forms::TPicture& p = state == TsuiButtonState::MouseDown ? pic_mouse_down_
                               : state == TsuiButtonState::MouseOn ? pic_mouse_on_
                                                                   : pic_normal_;
    // A missing hover or pressed picture falls back to the normal one. If that is empty too, the
    // caller gets an empty picture, and PaintTitleBar then draws the style's button instead.
    return p.Empty() ? pic_normal_ : p;
}

TsuiTitleBarButton& TsuiTitleBarButtons::Add(TsuiTitleBarButtonType type, TsuiUIStyle style) {
    // The inherited Add makes the item with its default kind and style; the setters then replace
    // both and report each change.
    TsuiTitleBarButton& b = Add();
    b.SetButtonType(type);
    b.SetUIStyle(style);
    return b;
}

void TsuiTitleBarButtons::Changed() {
    panel_.PartChanged();
}

// ---- TsuiForm ----

TRect TsuiForm::ButtonRect(int index) const {
    // Positions are not stored: each call lays the buttons out anew in collection order, until it
    // reaches the one asked for. Control boxes fill up from the left and the others from the
    // right, so the first of the others is the rightmost. In a panel 200 wide, a close button 20
    // wide spans 177 to 197, and a 20 wide button after it spans 154 to 174.
    int left = kButtonMargin, right = Width() - kButtonMargin;
    bool afterClose = false, first = true;
    for (int i = 0; i < buttons_.Count(); ++i) {
        TsuiTitleBarButton& b = buttons_[i];
        if (!b.Visible()) {
            // A hidden button takes no room, so its neighbours close up; asked for itself, it has
            // an empty rectangle.
            if (i == index) {
                return {};
            }
            continue;
        }
        forms::TSize size = TitleButtonSize(b.UIStyle(), b.ButtonType());
        // The normal picture gives the size for all states, so a button keeps its place and hit
        // area when its state changes.
        if (title_bar_custom_ && !b.PicNormal().Empty()) {
            size = {b.PicNormal().Width(), b.PicNormal().Height()};
        }
        TRect r;
        if (b.ButtonType() == TsuiTitleBarButtonType::suiControlBox) {
            r = TRect::FromSize(left, b.Top(), size.cx, size.cy);
            left = r.right + kButtonGap;
        } else {
            // The gap depends on the button placed before this one, not on this one: 3 pixels
            // after a close button, 1 after others, and none before the first.
            if (!first) {
                right -= afterClose ? kCloseGap : kButtonGap;
            }
            r = TRect::FromSize(right - size.cx, b.Top(), size.cx, size.cy);
            right = r.left;
            afterClose = b.ButtonType() == TsuiTitleBarButtonType::suiClose;
            first = false;
        }
        if (i == index) {
            return r;
        }
    }
    // An index outside the collection also gives an empty rectangle.
    return {};
}

int TsuiForm::ButtonAt(TPoint p) const {
    const bool maximised = framed_ && Maximized();
    for (int i = 0; i < buttons_.Count(); ++i) {
        if (!buttons_[i].Visible()) {
            continue;
        }
        // Uses the same rectangles as the painting, so what is drawn and what is hit agree.
        TRect r = ButtonRect(i);
        if (maximised) {
            // The screen's edges belong to the buttons along them, as in a native title bar:
            // the pointer thrown into the top edge or a top corner hits a button, not the margin.
            r.top = 0;
            // Only the outermost buttons touch the margins: the first control box starts at the
            // left one and the first of the other buttons ends at the right one.
            if (r.left == kButtonMargin) {
                r.left = 0;
            }
            if (r.right == Width() - kButtonMargin) {
                r.right = Width();
            }
        }
        if (r.Contains(p)) {
            return i;
        }
    }
    return -1;
}

TsuiButtonState TsuiForm::ButtonState(int index) const {
    // While a button is held, no other lights up, and the held one looks pressed only with the
    // pointer on it. With pressed_ 1 and hot_ 2, both are drawn normal.
    if (pressed_ >= 0) {
        return pressed_ == index && hot_ == index ? TsuiButtonState::MouseDown
                                                  : TsuiButtonState::Normal;
    }
    return hot_ == index ? TsuiButtonState::MouseOn : TsuiButtonState::Normal;
}

TRect TsuiForm::CaptionRect() const {
    // These limits hold when there are no visible buttons; each visible one can only narrow them.
    // A control box spanning 3 to 19 moves the left limit from 6 to 24.
    int left = kButtonMargin + 3, right = Width() - kButtonMargin - 3;
    for (int i = 0; i < buttons_.Count(); ++i) {
        if (!buttons_[i].Visible()) {
            continue;
        }
        const TRect r = ButtonRect(i);
        if (buttons_[i].ButtonType() == TsuiTitleBarButtonType::suiControlBox) {
            left = std::max(left, r.right + 5);
        } else {
            right = std::min(right, r.left - 4);
        }
    }
    // When the buttons leave no room, the right side is set to the left one. The width is then 0,
    // not negative, and PaintTitleBar draws no caption.
    return {left, 0, std::max(left, right), TitleBarHeight() - 1};
}

void TsuiForm::ButtonAction(TsuiTitleBarButtonType type) {
    TForm* form = ParentForm();
    // The window is left alone until the panel has taken over its form.
    if (form == nullptr || !framed_) {
        return;
    }
    switch (type) {
    case TsuiTitleBarButtonType::suiControlBox: {
        // Where the menu opens if no control box is visible, since OpenWindowMenu can ask for it
        // without one. Otherwise it opens at the lower left corner of the first visible box.
        TPoint at = {0, TitleBarHeight()};
        for (int i = 0; i < buttons_.Count(); ++i) {
            if (buttons_[i].Visible() &&
                buttons_[i].ButtonType() == TsuiTitleBarButtonType::suiControlBox) {
                const TRect r = ButtonRect(i);
                at = {r.left, r.bottom};
                break;
            }
        }
        form->ShowWindowMenu(ClientToScreen(at));
        break;
    }
    case TsuiTitleBarButtonType::suiClose:
        form->Close();
        break;
    case TsuiTitleBarButtonType::suiMax:
        // One button does both: it restores a maximised window and maximises any other.
        form->SetWindowState(Maximized() ? TWindowState::wsNormal : TWindowState::wsMaximized);
        Invalidate();
        break;
    case TsuiTitleBarButtonType::suiMin:
        form->Minimize();
        break;
    }
}

bool TsuiForm::OpenWindowMenu() {
    if (!framed_ || ParentForm() == nullptr) {
        return false;
    }
    ButtonAction(TsuiTitleBarButtonType::suiControlBox);
    return true;
}

int TsuiForm::ButtonOfPart(int part) const {
    // Parts number the visible buttons only. With the second of three buttons hidden, part 1 is
    // button 2; n goes up only for visible ones because the left side of the && is tested first.
    for (int i = 0, n = 0; i < buttons_.Count(); ++i) {
        if (buttons_[i].Visible() && n++ == part) {
            return i;
        }
    }
    return -1;
}

int TsuiForm::AccessiblePartCount() const {
    // Must count by the same rule as ButtonOfPart, or a part number below the count would find no
    // button.
    int n = 0;
    for (int i = 0; i < buttons_.Count(); ++i) {
        n += buttons_[i].Visible() ? 1 : 0;
    }
    return n;
}

forms::TAccessiblePart TsuiForm::AccessiblePart(int index) const {
    forms::TAccessiblePart part;
    const int button = ButtonOfPart(index);
    if (button < 0) {
        return part;
    }
    // In the program's language: the words of its window menu.
    const forms::TWindowMenuCaptions& words = forms::Application->WindowMenuCaptions;
    switch (buttons_[button].ButtonType()) {
    case TsuiTitleBarButtonType::suiControlBox:
        part.name = words.Menu;
        break;
    case TsuiTitleBarButtonType::suiClose:
        part.name = words.Close;
        break;
    case TsuiTitleBarButtonType::suiMax:
        // The same test as in ButtonAction, so the name tells what a press will do.
        part.name = Maximized() ? words.Restore : words.Maximize;
        break;
    case TsuiTitleBarButtonType::suiMin:
        part.name = words.Minimize;
        break;
    }
    part.role = forms::TAccessibleRole::arPushButton;
    part.bounds = ButtonRect(button);
    // Repeats the conditions a press has to pass: Enabled in AccessiblePartPress and framed_ in
    // ButtonAction.
    part.pressable = framed_ && Enabled();
    if (ButtonState(button) == TsuiButtonState::MouseDown) {
        part.state |= forms::asPressed;
    }
    if (!Enabled()) {
        part.state |= forms::asUnavailable;
    }
    return part;
}

void TsuiForm::AccessiblePartPress(int index) {
    const int button = ButtonOfPart(index);
    if (button >= 0 && Enabled()) {
        ButtonAction(buttons_[button].ButtonType());
    }
}

} // namespace skin

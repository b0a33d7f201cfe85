#include "skin/suiform.h"

#include "forms/application.h"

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
constexpr int kButtonMargin = 3;  // from the panel's ends to the first buttons
constexpr int kCloseGap = 3;      // between the close button and its neighbour
constexpr int kButtonGap = 1;     // between other buttons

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

// ---- TsuiTitleBarButton ----

const forms::ClassInfo& TsuiTitleBarButton::StaticClassInfo() {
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
    for (forms::TPicture* p : {&pic_normal_, &pic_mouse_on_, &pic_mouse_down_}) {
        p->OnChange = [this] { Changed(); };
    }
}

TsuiForm* TsuiTitleBarButton::Panel() const {
    auto* c = dynamic_cast<TsuiTitleBarButtons*>(Collection());
    return c != nullptr ? &c->Panel() : nullptr;
}

void TsuiTitleBarButton::Changed() {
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
    return p.Empty() ? pic_normal_ : p;
}

// ---- TsuiTitleBarSection ----

const forms::ClassInfo& TsuiTitleBarSection::StaticClassInfo() {
    static const forms::ClassInfo info =
        forms::ClassBuilder<TsuiTitleBarSection>("TsuiTitleBarSection",
                                                 &forms::TCollectionItem::StaticClassInfo())
            .Property("Align", &TsuiTitleBarSection::SetAlign)
            .Property("Width", &TsuiTitleBarSection::SetWidth)
            .Property("AutoSize", &TsuiTitleBarSection::SetAutoSize)
            .Property("Stretch", &TsuiTitleBarSection::SetStretch)
            .Object("Picture", &TsuiTitleBarSection::Picture)
            .Build();
    return info;
}

TsuiTitleBarSection::TsuiTitleBarSection() {
    picture_.OnChange = [this] { Changed(); };
}

TsuiForm* TsuiTitleBarSection::Panel() const {
    auto* c = dynamic_cast<TsuiTitleBarSections*>(Collection());
    return c != nullptr ? &c->Panel() : nullptr;
}

void TsuiTitleBarSection::Changed() {
    if (TsuiForm* p = Panel()) {
        p->PartChanged();
    }
}

void TsuiTitleBarSection::SetAlign(TsuiTitleBarAlign a) {
    align_ = a;
    Changed();
}
void TsuiTitleBarSection::SetWidth(int w) {
    width_ = std::max(w, 0);
    Changed();
}
void TsuiTitleBarSection::SetAutoSize(bool v) {
    auto_size_ = v;
    Changed();
}
void TsuiTitleBarSection::SetStretch(bool v) {
    stretch_ = v;
    Changed();
}

// ---- collections ----

TsuiTitleBarButton& TsuiTitleBarButtons::Add(TsuiTitleBarButtonType type, TsuiUIStyle style) {
    TsuiTitleBarButton& b = Add();
    b.SetButtonType(type);
    b.SetUIStyle(style);
    return b;
}

void TsuiTitleBarButtons::Changed() {
    panel_.PartChanged();
}
void TsuiTitleBarSections::Changed() {
    panel_.PartChanged();
}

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

void TsuiForm::PartChanged() {
    hot_ = pressed_ = -1;
    Invalidate();
}

void TsuiForm::SetUIStyle(TsuiUIStyle s) {
    style_ = s;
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

void TsuiForm::SetParent(forms::TWinControl* parent) {
    TCustomControl::SetParent(parent);
    if (!Loading()) {
        FrameForm();
    }
}

void TsuiForm::SetBounds(int left, int top, int width, int height) {
    TCustomControl::SetBounds(left, top, width, height);
    if (framed_ && !syncing_ && !Loading()) {
        SizeFormFromPanel();
    }
}

void TsuiForm::Loaded() {
    TCustomControl::Loaded();
    FrameForm();
}

void TsuiForm::FrameForm() {
    auto* form = dynamic_cast<TForm*>(Parent());
    if (form == nullptr) {
        framed_ = false;
        return;
    }
    framed_ = true;
    SetAnchors(forms::akLeft | forms::akTop);
    form->SetBorderStyle(forms::TFormBorderStyle::bsNone);
    form->SetColor(border_color_);
    form->Constraints().SetMinWidth(kMinimumSize.cx);
    form->Constraints().SetMinHeight(kMinimumSize.cy);
    form->SetCaption(text_);
    SizeFormFromPanel();
    SetAnchors(forms::akLeft | forms::akTop | forms::akRight | forms::akBottom);
}

void TsuiForm::SizeFormFromPanel(bool formToo) {
    auto* form = dynamic_cast<TForm*>(Parent());
    if (form == nullptr) {
        return;
    }
    const int bw = border_width_;
    int w = Width(), h = Height();
    if (inset_for_maximised_ && !Maximized()) {
        // Placed for a maximised window, the panel covers the border too.
        w -= 2 * bw;
        h -= bw;
    }
    const forms::TAnchors anchors = Anchors();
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
    TCustomControl::SetBounds(inset, 0, form->Width() - 2 * inset, form->Height() - inset);
}

bool TsuiForm::Maximized() const {
    const TForm* form = ParentForm();
    return form != nullptr && form->WindowState() == TWindowState::wsMaximized;
}

int TsuiForm::TitleBarHeight() const {
    if (title_bar_custom_) {
        for (int i = 0; i < sections_.Count(); ++i) {
            const forms::TPicture& pic = sections_[i].Picture();
            if (!pic.Empty()) {
                return pic.Height();
            }
        }
    }
    return StyleOf(style_).titleBarHeight;
}

TRect TsuiForm::ButtonRect(int index) const {
    int left = kButtonMargin, right = Width() - kButtonMargin;
    bool afterClose = false, first = true;
    for (int i = 0; i < buttons_.Count(); ++i) {
        TsuiTitleBarButton& b = buttons_[i];
        if (!b.Visible()) {
            if (i == index) {
                return {};
            }
            continue;
        }
        forms::TSize size = TitleButtonSize(b.UIStyle(), b.ButtonType());
        if (title_bar_custom_ && !b.PicNormal().Empty()) {
            size = {b.PicNormal().Width(), b.PicNormal().Height()};
        }
        TRect r;
        if (b.ButtonType() == TsuiTitleBarButtonType::suiControlBox) {
            r = TRect::FromSize(left, b.Top(), size.cx, size.cy);
            left = r.right + kButtonGap;
        } else {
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
    return {};
}

int TsuiForm::ButtonAt(TPoint p) const {
    const bool maximised = framed_ && Maximized();
    for (int i = 0; i < buttons_.Count(); ++i) {
        if (!buttons_[i].Visible()) {
            continue;
        }
        TRect r = ButtonRect(i);
        if (maximised) {
            // The screen's edges belong to the buttons along them, as in a native title bar:
            // the pointer thrown into the top edge or a top corner hits a button, not the margin.
            r.top = 0;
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
    if (pressed_ >= 0) {
        return pressed_ == index && hot_ == index ? TsuiButtonState::MouseDown
                                                  : TsuiButtonState::Normal;
    }
    return hot_ == index ? TsuiButtonState::MouseOn : TsuiButtonState::Normal;
}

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
    if (p.y < kGrip - 1) {
        e |= forms::weTop;
    } else if (p.y >= h - kGrip) {
        e |= forms::weBottom;
    }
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

TRect TsuiForm::CaptionRect() const {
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
    return {left, 0, std::max(left, right), TitleBarHeight() - 1};
}

void TsuiForm::Paint() {
    TCanvas& canvas = Canvas();
    const int th = std::min(TitleBarHeight(), Height());
    canvas.Brush.Style = forms::TBrushStyle::bsSolid;
    canvas.Brush.Color = Color();
    canvas.FillRect({0, th, Width(), Height()});
    PaintTitleBar();
}

void TsuiForm::PaintSections(const TRect& bar) {
    TCanvas& canvas = Canvas();
    const auto styleSection = [&](TsuiTitleBarAlign align, const TRect& r) {
        DrawTitleSection(canvas, style_, align, r);
    };
    if (!title_bar_custom_ || sections_.Count() == 0) {
        const int lw = std::min(kTitleSectionWidth, bar.Width() / 2);
        const int rw = std::min(kTitleSectionWidth, bar.Width() - lw);
        styleSection(TsuiTitleBarAlign::suiLeft, {bar.left, bar.top, bar.left + lw, bar.bottom});
        styleSection(TsuiTitleBarAlign::suiClient,
                     {bar.left + lw, bar.top, bar.right - rw, bar.bottom});
        styleSection(TsuiTitleBarAlign::suiRight, {bar.right - rw, bar.top, bar.right, bar.bottom});
        return;
    }
    const auto widthOf = [](TsuiTitleBarSection& s) {
        return s.AutoSize() && !s.Picture().Empty() ? s.Picture().Width() : s.Width();
    };
    const auto drawSection = [&](TsuiTitleBarSection& s, const TRect& r) {
        forms::TPicture& pic = s.Picture();
        if (pic.Empty()) {
            styleSection(s.Align(), r);
        } else if (s.Stretch() || s.Align() != TsuiTitleBarAlign::suiClient) {
            canvas.StretchDraw(r, pic);
        } else {
            for (int x = r.left; x < r.right; x += std::max(pic.Width(), 1)) {
                canvas.StretchDraw({x, r.top, std::min(x + pic.Width(), r.right), r.bottom}, pic);
            }
        }
    };
    int left = bar.left, right = bar.right;
    for (int i = 0; i < sections_.Count(); ++i) {
        TsuiTitleBarSection& s = sections_[i];
        if (s.Align() == TsuiTitleBarAlign::suiLeft) {
            const int w = std::min(widthOf(s), right - left);
            drawSection(s, {left, bar.top, left + w, bar.bottom});
            left += w;
        }
    }
    for (int i = 0; i < sections_.Count(); ++i) {
        TsuiTitleBarSection& s = sections_[i];
        if (s.Align() == TsuiTitleBarAlign::suiRight) {
            const int w = std::min(widthOf(s), right - left);
            drawSection(s, {right - w, bar.top, right, bar.bottom});
            right -= w;
        }
    }
    bool client = false;
    for (int i = 0; i < sections_.Count() && !client; ++i) {
        if (sections_[i].Align() == TsuiTitleBarAlign::suiClient) {
            drawSection(sections_[i], {left, bar.top, right, bar.bottom});
            client = true;
        }
    }
    if (!client) {
        styleSection(TsuiTitleBarAlign::suiClient, {left, bar.top, right, bar.bottom});
    }
}

void TsuiForm::PaintTitleBar() {
    TCanvas& canvas = Canvas();
    const TRect bar = {0, 0, Width(), std::min(TitleBarHeight(), Height())};
    PaintSections(bar);

    for (int i = 0; i < buttons_.Count(); ++i) {
        TsuiTitleBarButton& b = buttons_[i];
        if (!b.Visible()) {
            continue;
        }
        const TRect r = ButtonRect(i);
        const TsuiButtonState state = ButtonState(i);
        const forms::TPicture& pic = b.Picture(state);
        if (title_bar_custom_ && !pic.Empty()) {
            canvas.Draw(r.left, r.top, pic);
        } else {
            DrawTitleButton(canvas, b.UIStyle(), b.ButtonType(), state, r,
                            b.ButtonType() == TsuiTitleBarButtonType::suiMax && Maximized(),
                            b.Transparent());
        }
    }

    if (text_.empty()) {
        return;
    }
    const TRect cr = CaptionRect();
    if (cr.Width() <= 0) {
        return;
    }
    canvas.Font.Assign(Font());
    canvas.Brush.Style = forms::TBrushStyle::bsClear;
    const forms::TSize extent = canvas.TextExtent(text_);
    // Exactly as wide as the text, the caption starts after the control box whichever way it
    // reads; only a caption too long for the bar is cut.
    TRect r = cr;
    if (extent.cx + 2 < cr.Width()) {
        r.right = r.left + extent.cx + 2;
    }
    const forms::TTextFlags flags = forms::tfSingleLine | forms::tfVCenter | forms::tfEndEllipsis;
    canvas.Font.SetColor(StyleOf(style_).captionShadow);
    canvas.TextRect({r.left + 1, r.top + 1, r.right + 1, r.bottom + 1}, text_, flags);
    canvas.Font.SetColor(Font().Color());
    canvas.TextRect(r, text_, flags);
}

void TsuiForm::TextChanged() {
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

void TsuiForm::ButtonAction(TsuiTitleBarButtonType type) {
    TForm* form = ParentForm();
    if (form == nullptr || !framed_) {
        return;
    }
    switch (type) {
    case TsuiTitleBarButtonType::suiControlBox: {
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
        form->SetWindowState(Maximized() ? TWindowState::wsNormal : TWindowState::wsMaximized);
        Invalidate();
        break;
    case TsuiTitleBarButtonType::suiMin:
        form->Minimize();
        break;
    }
}

forms::TColor TsuiForm::TextColorOver() const {
    return StyleOf(style_).text;
}

bool TsuiForm::OpenWindowMenu() {
    if (!framed_ || ParentForm() == nullptr) {
        return false;
    }
    ButtonAction(TsuiTitleBarButtonType::suiControlBox);
    return true;
}

int TsuiForm::ButtonOfPart(int part) const {
    for (int i = 0, n = 0; i < buttons_.Count(); ++i) {
        if (buttons_[i].Visible() && n++ == part) {
            return i;
        }
    }
    return -1;
}

int TsuiForm::AccessiblePartCount() const {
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
        part.name = Maximized() ? words.Restore : words.Maximize;
        break;
    case TsuiTitleBarButtonType::suiMin:
        part.name = words.Minimize;
        break;
    }
    part.role = forms::TAccessibleRole::arPushButton;
    part.bounds = ButtonRect(button);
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

void TsuiForm::FormStateChanged() {
    TCustomControl::FormStateChanged();
    if (framed_ && !syncing_ && Maximized() != inset_for_maximised_) {
        SizeFormFromPanel(false);
    }
    for (int part = 0; part < AccessiblePartCount(); ++part) {
        if (buttons_[ButtonOfPart(part)].ButtonType() == TsuiTitleBarButtonType::suiMax) {
            AccessibleChanged(forms::TAccessibleEvent::aeNameChanged, part);
        }
    }
}

forms::THitArea TsuiForm::HitArea(int x, int y) const {
    const TPoint p = {x, y};
    if (!framed_ || ParentForm() == nullptr || ButtonAt(p) >= 0) {
        return forms::THitArea::haClient;
    }
    // The form's border around the panel is the outer part of the panel's edges.
    const int bw = border_width_;
    if (!TRect{0, 0, Width(), Height()}.Contains(p)) {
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
    last_press_ = p;
    TForm* form = ParentForm();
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
        SetMouseCapture(true);
        Invalidate();
        return;
    }
    if (area == forms::THitArea::haClient) {
        return;
    }
    if (area == forms::THitArea::haCaption) {
        if (!Maximized()) {
            drag_ = Drag::PendingMove;
            drag_start_ = ClientToScreen(p);
            drag_bounds_ = form->BoundsRect();
            SetMouseCapture(true);
        }
        return;
    }
    const unsigned edges = forms::EdgesOfHitArea(area);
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
        const TPoint at = ClientToScreen(p);
        const int dx = at.x - drag_start_.x, dy = at.y - drag_start_.y;
        if (drag_ == Drag::PendingMove) {
            if (std::abs(dx) + std::abs(dy) < kDragThreshold) {
                return;
            }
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
    SetCursor(over >= 0 ? forms::TCursor::crDefault : CursorFor(EdgesAt(p)));
}

void TsuiForm::MouseUp(forms::TMouseButton b, forms::TShiftState, int x, int y) {
    if (b != forms::TMouseButton::mbLeft) {
        return;
    }
    const TPoint p = {x, y};
    if (pressed_ >= 0) {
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
    if (pressed_ < 0 && hot_ >= 0) {
        hot_ = -1;
        Invalidate();
    }
    if (drag_ == Drag::None) {
        SetCursor(forms::TCursor::crDefault);
    }
}

void TsuiForm::DblClick() {
    EndDrag();
    const TPoint p = last_press_;
    if (HitArea(p.x, p.y) != forms::THitArea::haCaption) {
        return;
    }
    for (int i = 0; i < buttons_.Count(); ++i) {
        if (buttons_[i].Visible() && buttons_[i].ButtonType() == TsuiTitleBarButtonType::suiMax) {
            ButtonAction(TsuiTitleBarButtonType::suiMax);
            return;
        }
    }
}

void TsuiForm::EndDrag() {
    if (drag_ != Drag::None) {
        drag_ = Drag::None;
        SetMouseCapture(false);
    }
}

} // namespace skin

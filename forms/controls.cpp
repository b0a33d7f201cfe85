/*
 * Keeps the toolkit's control tree in C++ objects and mirrors it to native counterparts reached
 * through impl_. Setters store a value first and pass it on if there is a native side, so a
 * control can be set up before it has one. During loading or creation the font and the native
 * parent are held back until Created or Loaded calls HandOver. Size changes run down the tree
 * through ParentResized and fonts through AdoptFont, while bounds set by the window system enter
 * at BoundsChangedByUser. Tab order is worked out from the same tree on request.
 */
#include "forms/controls.h"

#include "forms/backend.h"
#include "forms/form.h"

#include <algorithm>
#include <utility>

namespace forms {

namespace {
// Read in both directions by the two lookups below. The match is exact, so a set without a row,
// such as weLeft | weRight, gives haClient, and haCaption gives 0.
constexpr std::pair<THitArea, unsigned> kEdgeAreas[] = {
    {THitArea::haLeft, weLeft},
    {THitArea::haRight, weRight},
    {THitArea::haTop, weTop},
    {THitArea::haBottom, weBottom},
    {THitArea::haTopLeft, weTop | weLeft},
    {THitArea::haTopRight, weTop | weRight},
    {THitArea::haBottomLeft, weBottom | weLeft},
    {THitArea::haBottomRight, weBottom | weRight},
};
} // namespace

THitArea HitAreaOfEdges(unsigned edges) {
    for (const auto& [area, e] : kEdgeAreas) {
        if (e == edges) {
            return area;
        }
    }
    return THitArea::haClient;
}

unsigned EdgesOfHitArea(THitArea area) {
    for (const auto& [a, edges] : kEdgeAreas) {
        if (a == area) {
            return edges;
        }
    }
    return 0;
}

TRect DraggedEdges(const TRect& bounds, unsigned edges, int dx, int dy, int minWidth,
                   int minHeight) {
    TRect r = bounds;
    const int minW = std::max(minWidth, 1), minH = std::max(minHeight, 1);
    if (edges & weLeft) {
        // The limit is measured from the opposite edge. With left 100, right 300, minWidth 150 and
        // dx 80, the left edge stops at 150 instead of 180.
        r.left = std::min(r.left + dx, r.right - minW);
    }
    if (edges & weRight) {
        r.right = std::max(r.right + dx, r.left + minW);
    }
    if (edges & weTop) {
        r.top = std::min(r.top + dy, r.bottom - minH);
    }
    if (edges & weBottom) {
        r.bottom = std::max(r.bottom + dy, r.top + minH);
    }
    return r;
}

const ClassInfo& TControl::StaticClassInfo() {
    // Built once, at the first call. Font has a const and a non-const overload, so the cast picks
    // the one that returns a writable font.
    static const ClassInfo info =
        ClassBuilder<TControl>("TControl", &TComponent::StaticClassInfo())
            .Property("Left", &TControl::SetLeft)
            .Property("Top", &TControl::SetTop)
            .Property("Width", &TControl::SetWidth)
            .Property("Height", &TControl::SetHeight)
            .Flags<TAnchorKind>("Anchors", &TControl::SetAnchors)
            .Property("Visible", &TControl::SetVisible)
            .Property("Enabled", &TControl::SetEnabled)
            .Color("Color", &TControl::SetColor)
            .Object("Font", static_cast<TFont& (TControl::*)()>(&TControl::Font))
            .Property("ParentFont", &TControl::SetParentFont)
            .Property("Cursor", &TControl::SetCursor)
            .Property("Hint", &TControl::SetHint)
            .Ignored("ShowHint", formtext::Value::Kind::Identifier)
            .Ignored("ParentShowHint", formtext::Value::Kind::Identifier)
            .Ignored("ParentColor", formtext::Value::Kind::Identifier)
            .Event("OnClick", &TControl::OnClick)
            .Build();
    return info;
}

TControl::TControl(TComponent* owner) : TComponent(owner) {
    font_.OnChange = [this] {
        // A direct change to the font ends the link to the parent's font. A copy made by AdoptFont
        // must not, or the control would stop following its parent after the first one.
        if (!adopting_font_) {
            parent_font_ = false;
        }
        FontChanged();
    };
}

TControl::~TControl() {
    // The handler uses impl_, which is declared after font_ and therefore destroyed before it.
    font_.OnChange = nullptr;
    if (parent_ != nullptr) {
        parent_->RemoveControl(this);
        parent_ = nullptr;
    }
}

void TControl::SetImpl(std::unique_ptr<backend::WidgetImpl> impl) {
    impl_ = std::move(impl);
    impl_->SetBounds(bounds_);
    impl_->SetColor(color_);
    // Before the control is settled the font is left to HandOver, which sends it once at the end
    // of the phase.
    if (Settled()) {
        impl_->SetFont(font_);
    }
    impl_->SetCursor(cursor_);
    impl_->SetEnabled(enabled_);
    impl_->SetVisible(visible_);
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) {
        return;
    }
    // Checked before the old parent is left, so a refused call changes nothing.
    if (parent == this) {
        throw EFormsError("a control cannot be its own parent");
    }
    if (parent_ != nullptr) {
        parent_->RemoveControl(this);
    }
    parent_ = parent;
    // While loading or being created, only the C++ tree changes here; HandOver attaches the native
    // control later.
    if (impl_ && Settled()) {
        ApplyParent();
    }
    if (parent_ != nullptr) {
        parent_->InsertControl(this);
        if (parent_font_) {
            AdoptFont(parent_->Font());
        }
    }
}

TForm* TControl::ParentForm() const {
    // Climbs to the topmost control. The cast gives null when that root is not a form, as for a
    // panel that has no parent yet.
    const TControl* c = this;
    while (c->parent_ != nullptr) {
        c = c->parent_;
    }
    return dynamic_cast<TForm*>(const_cast<TControl*>(c));
}

void TControl::SetBounds(int left, int top, int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    const TRect r = TRect::FromSize(left, top, width, height);
    if (r == bounds_) {
        return;
    }
    // Stored before the native call, so that if the window system reports the same rectangle back,
    // BoundsChangedByUser finds nothing new and the children are not shifted twice.
    bounds_ = r;
    if (impl_) {
        impl_->SetBounds(r);
    }
    Resized();
}

void TControl::BoundsChangedByUser(const TRect& r) {
    if (r == bounds_) {
        return;
    }
    const int dw = r.Width() - bounds_.Width(), dh = r.Height() - bounds_.Height();
    // The native control already has these bounds, so they are only recorded here and not sent
    // back. The size difference has to be taken before this assignment.
    bounds_ = r;
    if (auto* w = dynamic_cast<TWinControl*>(this); w != nullptr && (dw != 0 || dh != 0)) {
        for (TControl* c : w->controls_) {
            c->ParentResized(dw, dh);
        }
    }
    Resized();
}

void TControl::ParentResized(int dw, int dh) {
    // Each axis is handled alone. With dw 20, a control at left 10 and 50 wide becomes 70 wide if
    // anchored left and right, but moves to left 30 if anchored right only. Without akRight it
    // stays where it is. SetBounds is virtual, so a windowed child passes its own size change on
    // to its children.
    int l = Left(), t = Top(), w = Width(), h = Height();
    if (anchors_ & akRight) {
        if (anchors_ & akLeft) {
            w += dw;
        } else {
            l += dw;
        }
    }
    if (anchors_ & akBottom) {
        if (anchors_ & akTop) {
            h += dh;
        } else {
            t += dh;
        }
    }
    SetBounds(l, t, w, h);
}

void TControl::SetVisible(bool visible) {
    visible_ = visible;
    if (impl_) {
        impl_->SetVisible(visible);
    }
}

void TControl::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (impl_) {
        impl_->SetEnabled(enabled);
    }
}

void TControl::SetColor(TColor color) {
    color_ = color;
    if (impl_) {
        impl_->SetColor(color);
    }
}

void TControl::SetParentFont(bool v) {
    // Switching this off keeps the current font. Switching it on without a parent just sets the
    // flag, and SetParent copies the font later.
    parent_font_ = v;
    if (v && parent_ != nullptr) {
        AdoptFont(parent_->Font());
    }
}

void TControl::AdoptFont(const TFont& font) {
    // Tells the OnChange handler that this change comes from the parent, so parent_font_ stays
    // set.
    adopting_font_ = true;
    font_.Assign(font);
    adopting_font_ = false;
}

void TControl::FontChanged() {
    if (impl_ && Settled()) {
        impl_->SetFont(font_);
    }
    // The copy runs each child's own handler and so its FontChanged, which carries the font down
    // until it meets controls with a font of their own. This happens during loading too; only the
    // native call above waits.
    if (auto* w = dynamic_cast<TWinControl*>(this)) {
        for (TControl* c : w->controls_) {
            if (c->parent_font_) {
                c->AdoptFont(font_);
            }
        }
    }
}

void TControl::ApplyParent() {
    // Bounds and visibility are sent again because a native widget can lose them on a change of
    // parent: Qt moves it to the origin and hides it. Callers must have checked impl_.
    impl_->SetParent(parent_ != nullptr ? parent_->Impl() : nullptr);
    impl_->SetBounds(bounds_);
    impl_->SetVisible(visible_);
}

// The end of the loading phase or of creation: the font and then the place in the parent, whose
// font a native text control would otherwise lay its text out in first.
void TControl::HandOver() {
    if (impl_) {
        impl_->SetFont(font_);
        if (parent_ != nullptr) {
            ApplyParent();
        }
    }
}

void TControl::Created() {
    TComponent::Created();
    HandOver();
}

void TControl::Loaded() {
    TComponent::Loaded();
    HandOver();
}

void TControl::SetCursor(TCursor cursor) {
    cursor_ = cursor;
    if (impl_) {
        impl_->SetCursor(cursor);
    }
}

void TControl::SetHint(const std::string& hint) {
    hint_ = hint;
    if (impl_) {
        impl_->SetHint(hint);
    }
}

void TControl::SetAccessibleName(const std::string& name) {
    accessible_name_ = name;
    if (impl_) {
        impl_->SetAccessibleName(name);
    }
}

std::string TControl::SpokenName() const {
    return accessible_name_.empty() ? GetText() : accessible_name_;
}

void TControl::SetAccessibleDescription(const std::string& description) {
    if (description == accessible_description_) {
        return;
    }
    accessible_description_ = description;
    AccessibleChanged(TAccessibleEvent::aeDescriptionChanged);
}

unsigned TControl::AccessibleState() const {
    // Reports the control's own flags, not those of its ancestors. A disabled parent shows up in
    // TWinControl's version, where CanFocus withholds asFocusable.
    unsigned s = 0;
    if (!enabled_) {
        s |= asUnavailable;
    }
    if (!visible_) {
        s |= asInvisible;
    }
    return s;
}

void TControl::AccessibleChanged(TAccessibleEvent event, int part) {
    if (impl_) {
        impl_->AccessibleChanged(event, part);
    }
}

void TControl::SetText(const std::string& text) {
    if (text == text_) {
        return;
    }
    text_ = text;
    if (impl_) {
        impl_->SetText(text);
    }
    TextChanged();
}

void TControl::Invalidate() {
    if (impl_) {
        impl_->Invalidate();
    }
}

TPoint TControl::ClientToScreen(TPoint p) const {
    return impl_ ? impl_->ClientToScreen(p) : p;
}
TPoint TControl::ScreenToClient(TPoint p) const {
    return impl_ ? impl_->ScreenToClient(p) : p;
}

std::unique_ptr<TBitmap> TControl::Render() const {
    // At least one pixel each way, so a control of zero size still yields a bitmap.
    auto bitmap = std::make_unique<TBitmap>(std::max(Width(), 1), std::max(Height(), 1));
    if (impl_) {
        impl_->RenderTo(bitmap->Canvas());
    }
    return bitmap;
}

void TControl::Click() {
    if (OnClick) {
        OnClick(this);
    }
}

const ClassInfo& TWinControl::StaticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TWinControl>("TWinControl", &TControl::StaticClassInfo())
            .Property("TabOrder", &TWinControl::SetTabOrder)
            .Property("TabStop", &TWinControl::SetTabStop)
            .Event("OnKeyPress", &TWinControl::OnKeyPress)
            .Build();
    return info;
}

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
    // Children that outlive their parent lose it first, so no native child dies twice.
    while (!controls_.empty()) {
        // SetParent removes the child from controls_, which is what ends the loop. This control's
        // native side still exists here, since impl_ belongs to the base class destroyed
        // afterwards.
        controls_.back()->SetParent(nullptr);
    }
}

void TWinControl::InsertControl(TControl* c) {
    // The list does not own its controls. Its order is the order of joining this parent, which
    // decides between equal tab orders.
    controls_.push_back(c);
}

void TWinControl::RemoveControl(TControl* c) {
    auto it = std::find(controls_.begin(), controls_.end(), c);
    if (it != controls_.end()) {
        controls_.erase(it);
    }
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
    // Must be taken before the base call changes Width and Height, and with the same clamping:
    // from width 100, a request for -5 gives dw -100. A mere move gives zero and leaves the
    // children alone.
    const int dw = std::max(width, 0) - Width(), dh = std::max(height, 0) - Height();
    TControl::SetBounds(left, top, width, height);
    if (dw != 0 || dh != 0) {
        for (TControl* c : controls_) {
            c->ParentResized(dw, dh);
        }
    }
}

void TWinControl::SetTabOrder(int order) {
    tab_order_ = order;
}

void TWinControl::SetTabStop(bool v) {
    tab_stop_ = v;
    if (Impl() != nullptr) {
        Impl()->SetTabStop(v);
    }
}

bool TWinControl::CanFocus() const {
    // One hidden or disabled ancestor is enough to refuse the focus.
    for (const TControl* c = this; c != nullptr; c = c->Parent()) {
        if (!c->Visible() || !c->Enabled()) {
            return false;
        }
    }
    return true;
}

void TWinControl::SetFocus() {
    if (Impl() != nullptr) {
        Impl()->SetFocus();
    }
}

bool TWinControl::Focused() const {
    return Impl() != nullptr && Impl()->Focused();
}

unsigned TWinControl::AccessibleState() const {
    unsigned s = TControl::AccessibleState();
    if (tab_stop_ && CanFocus()) {
        s |= asFocusable;
    }
    if (Focused()) {
        s |= asFocused;
    }
    return s;
}

void TWinControl::KeyPress(char32_t& key) {
    if (OnKeyPress) {
        OnKeyPress(this, key);
    }
}

namespace {
void CollectTabStops(const TWinControl& w, std::vector<TWinControl*>& out) {
    std::vector<TWinControl*> children;
    for (int i = 0; i < w.ControlCount(); ++i) {
        if (auto* c = dynamic_cast<TWinControl*>(w.Controls(i))) {
            children.push_back(c);
        }
    }
    // Controls without a stored order keep the order of creation, after those with one.
    std::stable_sort(children.begin(), children.end(), [](TWinControl* a, TWinControl* b) {
        // A negative order counts as 1 << 30, so orders 2, -1, 0, -1 are visited as 0, 2 and then
        // the two unset ones in list order.
        const int ta = a->TabOrder() < 0 ? 1 << 30 : a->TabOrder();
        const int tb = b->TabOrder() < 0 ? 1 << 30 : b->TabOrder();
        return ta < tb;
    });
    for (TWinControl* c : children) {
        if (c->TabStop()) {
            out.push_back(c);
        }
        // Descends even when the container itself is no tab stop, so the controls inside a plain
        // panel stay reachable.
        CollectTabStops(*c, out);
    }
}
} // namespace

std::vector<TWinControl*> TWinControl::TabChain() const {
    std::vector<TWinControl*> chain;
    CollectTabStops(*this, chain);
    return chain;
}

void TWinControl::UpdateTabChain() {
    const std::vector<TWinControl*> chain = TabChain();
    for (std::size_t i = 1; i < chain.size(); ++i) {
        // Links neighbours pair by pair: a chain A, B, C links A to B, then B to C. Every control
        // in the chain needs its native side by now.
        chain[i - 1]->Impl()->SetTabOrderAfter(*chain[i]->Impl());
    }
}

const ClassInfo& TCustomControl::StaticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TCustomControl>("TCustomControl", &TWinControl::StaticClassInfo()).Build();
    return info;
}

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner) {
    // Virtual calls made on the control during this call reach this class's versions, as the
    // derived part is not constructed yet.
    SetImpl(backend::CreateCustom(*this));
}

TCustomControl::~TCustomControl() = default;

void TCustomControl::PaintOn(TCanvas& canvas) {
    canvas_ = &canvas;
    // Clears the pointer on leaving, even when Paint throws, so no canvas is kept past its paint
    // call.
    struct Reset {
        TCanvas*& c;
        ~Reset() { c = nullptr; }
    } reset{canvas_};
    Paint();
}

void TCustomControl::SetAccessibleRole(TAccessibleRole role) {
    accessible_role_ = role;
}

void TCustomControl::MouseEnter() {
    mouse_inside_ = true;
}

void TCustomControl::MouseLeave() {
    mouse_inside_ = false;
}

TColor TControl::DrawnTextColor() const {
    const TColor behind = TextBackground();
    // Whoever painted the background names the text colour: the control itself if the background
    // is its own colour, otherwise its parent. Without a parent, clNone is passed.
    const TControl* painter = behind == color_ ? this : static_cast<const TControl*>(parent_);
    return ReadableTextColor(font_.Color(), behind,
                             painter != nullptr ? painter->TextColorOver() : clNone);
}

void TCustomControl::SetMouseCapture(bool on) {
    captured_ = on;
    // The cast gives null for a missing native side or one of another kind; the flag is then still
    // recorded.
    if (auto* impl = dynamic_cast<backend::CustomImpl*>(Impl())) {
        impl->SetCapture(on);
    }
}

} // namespace forms

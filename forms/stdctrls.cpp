/*
 * Connects the label and the single-line edit to the backend objects that do the drawing and
 * editing. Each constructor creates its object and stores it with SetImpl; property setters then
 * keep a field and pass the value on. A label fits its bounds to its text through AdjustSize. The
 * link that names an edit is held by the label alone, so the edit has to search its parent's
 * controls to find it.
 */
#include "forms/stdctrls.h"

#include "forms/backend.h"

namespace forms {

const ClassInfo& TLabel::StaticClassInfo() {
    // FocusControl is a Reference because its value is the name of another component, which may
    // come later in the description than the label itself.
    static const ClassInfo info = ClassBuilder<TLabel>("TLabel", &TControl::StaticClassInfo())
                                      .Property("Caption", &TLabel::SetCaption)
                                      .Property("AutoSize", &TLabel::SetAutoSize)
                                      .Property("Transparent", &TLabel::SetTransparent)
                                      .Property("Alignment", &TLabel::SetAlignment)
                                      .Reference("FocusControl", &TLabel::SetFocusControl)
                                      .Build();
    return info;
}

TLabel::TLabel(TComponent* owner) : TControl(owner) {
    SetImpl(backend::CreateLabel(*this));
    SetBounds(0, 0, 65, 17);
}

backend::LabelImpl& TLabel::LabelImpl() const {
    // Needs Impl() to be set: a null one would be dereferenced here. An object of another kind
    // throws std::bad_cast.
    return dynamic_cast<backend::LabelImpl&>(*Impl());
}

void TLabel::SetAutoSize(bool v) {
    auto_size_ = v;
    AdjustSize();
}

void TLabel::SetTransparent(bool v) {
    transparent_ = v;
    LabelImpl().SetTransparent(v);
}

void TLabel::SetAlignment(TAlignment a) {
    alignment_ = a;
    LabelImpl().SetAlignment(a);
}

void TLabel::SetFocusControl(TWinControl* control) {
    if (control == focus_control_) {
        return;
    }
    if (focus_control_ != nullptr) {
        // The old target is let go before the pointer is replaced, so that only the current one is
        // being watched.
        RemoveFreeNotification(focus_control_);
    }
    focus_control_ = control;
    if (control != nullptr) {
        FreeNotification(control);
    }
    LabelImpl().SetFocusControl(control != nullptr ? control->Impl() : nullptr);
}

// Runs when a watched component is destroyed. It clears the pointer directly, since
// SetFocusControl(nullptr) would call RemoveFreeNotification on the component that is going away.
void TLabel::Notification(TComponent* c) {
    TControl::Notification(c);
    if (c == focus_control_) {
        focus_control_ = nullptr;
        LabelImpl().SetFocusControl(nullptr);
    }
}

void TLabel::Loaded() {
    TControl::Loaded();
    // Setters called while Loading() holds leave the size alone, so the fit is tried again here.
    AdjustSize();
}

void TLabel::TextChanged() {
    AdjustSize();
    if (focus_control_ != nullptr) {
        // The caption serves as the target's spoken name, so the change is announced on the
        // target, not on the label.
        focus_control_->AccessibleChanged(TAccessibleEvent::aeNameChanged);
    }
}

void TLabel::FontChanged() {
    TControl::FontChanged();
    AdjustSize();
}

void TLabel::AdjustSize() {
    if (!auto_size_ || Loading() || Impl() == nullptr) {
        return;
    }
    const TSize s = LabelImpl().TextSize();
    // The top left corner stays put: a label at (10, 20) whose text measures 48 by 13 becomes (10,
    // 20, 48, 13).
    SetBounds(Left(), Top(), s.cx, s.cy);
}

const ClassInfo& TEdit::StaticClassInfo() {
    static const ClassInfo info = ClassBuilder<TEdit>("TEdit", &TWinControl::StaticClassInfo())
                                      .Property("Text", &TEdit::SetText)
                                      .Property("MaxLength", &TEdit::SetMaxLength)
                                      .Property("ReadOnly", &TEdit::SetReadOnly)
                                      .Build();
    return info;
}

namespace {
// Creatable by name from any description, whether or not a form's field names them.
[[maybe_unused]] const bool kRegistered = [] {
    // This runs during static initialization. StaticClassInfo builds its table on the first call,
    // so it is ready even this early.
    RegisterComponentClass(TLabel::StaticClassInfo());
    RegisterComponentClass(TEdit::StaticClassInfo());
    return true;
}();
} // namespace

TEdit::TEdit(TComponent* owner) : TWinControl(owner) {
    SetImpl(backend::CreateEdit(*this));
    SetBounds(0, 0, 121, 21);
    SetTabStop(true);
    SetColor(clWindow);
}

backend::EditImpl& TEdit::EditImpl() const {
    return dynamic_cast<backend::EditImpl&>(*Impl());
}

std::string TEdit::GetText() const {
    return Impl()->Text();
}

void TEdit::SetText(const std::string& text) {
    Impl()->SetText(text);
    // Read back, so that text_ agrees with the backend even if that changed what it was given.
    text_ = Impl()->Text();
}

void TEdit::SetMaxLength(int n) {
    // Refused before anything is stored, so the earlier limit stays in force in both places.
    if (n < 0) {
        throw EFormsError("MaxLength cannot be negative");
    }
    max_length_ = n;
    EditImpl().SetMaxLength(n);
}

void TEdit::SetReadOnly(bool v) {
    read_only_ = v;
    EditImpl().SetReadOnly(v);
}

void TEdit::SelectAll() {
    EditImpl().SelectAll();
}

// The first match in the parent's order wins. A label under another parent is not found, even if
// its FocusControl is this edit.
TLabel* TEdit::LabelledBy() const {
    if (Parent() == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
        auto* label = dynamic_cast<TLabel*>(Parent()->Controls(i));
        if (label != nullptr && label->FocusControl() == this) {
            return label;
        }
    }
    return nullptr;
}

// Worked out afresh on each call, so a changed caption shows without anything being stored here.
std::string TEdit::SpokenName() const {
    if (!AccessibleName().empty()) {
        return AccessibleName();
    }
    const TLabel* label = LabelledBy();
    return label != nullptr ? label->Caption() : std::string();
}

} // namespace forms

namespace forms::backend {

std::u16string_view FirstLine(std::u16string_view pasted) {
    // With no line break find_first_of gives npos and the whole text is kept; "12\r\n34" gives
    // "12", and a leading break gives an empty view. The result points into the caller's buffer
    // and must not outlive it.
    return pasted.substr(0, pasted.find_first_of(u"\n\r"));
}

} // namespace forms::backend

namespace forms {

TColor TLabel::TextBackground() const {
    return Parent() != nullptr ? Parent()->Color() : Color();
}

} // namespace forms

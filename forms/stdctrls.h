// The standard controls: a label and a single-line edit.
#pragma once

#include "forms/controls.h"

namespace forms {

namespace backend {
class LabelImpl;
class EditImpl;
} // namespace backend

class TLabel : public TControl {
    FORMS_CLASS(TLabel)
public:
    explicit TLabel(TComponent* owner);
    const std::string& Caption() const { return text_; }
    void SetCaption(const std::string& caption) { SetText(caption); }
    bool AutoSize() const { return auto_size_; }
    void SetAutoSize(bool v);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    // The control this label names: a screen reader announces the caption as that control's
    // name. The control should stand beside the label (the same parent).
    TWinControl* FocusControl() const { return focus_control_; }
    void SetFocusControl(TWinControl* control);
    void Loaded() override;
    TAccessibleRole AccessibleRole() const override { return TAccessibleRole::arLabel; }
    // A label shows its parent's background.
    TColor TextBackground() const override;

protected:
    void TextChanged() override;
    void FontChanged() override;
    void Notification(TComponent* c) override;

private:
    backend::LabelImpl& LabelImpl() const;
    void AdjustSize();
    bool auto_size_ = true;
    bool transparent_ = false;
    TAlignment alignment_ = TAlignment::taLeftJustify;
    TWinControl* focus_control_ = nullptr;
};

class TEdit : public TWinControl {
    FORMS_CLASS(TEdit)
public:
    explicit TEdit(TComponent* owner);
    std::string GetText() const override;
    void SetText(const std::string& text) override;
    std::string Text() const { return GetText(); }
    // 0: no limit. Typed and pasted text is cut to it, never inside a character. It counts
    // UTF-16 units, as the native edits do: a character beyond U+FFFF (an emoji) counts twice.
    int MaxLength() const { return max_length_; }
    void SetMaxLength(int n);
    bool ReadOnly() const { return read_only_; }
    void SetReadOnly(bool v);
    void SelectAll();
    void Clear() { SetText({}); }
    TAccessibleRole AccessibleRole() const override { return TAccessibleRole::arEditableText; }
    // The AccessibleName, or else the caption of the label beside it whose FocusControl it is.
    std::string SpokenName() const override;
    // The label beside it whose FocusControl it is, or null.
    TLabel* LabelledBy() const;

private:
    backend::EditImpl& EditImpl() const;
    int max_length_ = 0;
    bool read_only_ = false;
};

} // namespace forms

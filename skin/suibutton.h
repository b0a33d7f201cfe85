// The skinned push button.
#pragma once

#include "forms/controls.h"
#include "skin/styles.h"

namespace skin {

// Where a glyph would go beside the caption; kept for descriptions, the button draws no glyph.
enum class TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// A push button drawn in a skin style. It takes the focus, clicks once per click (mouse released
// over it, or Space released while it has the focus; Enter while it has the focus), and a non-zero
// ModalResult closes its modal form with that result. It is never a default button: Enter typed
// in another control does not reach it.
class TsuiButton : public forms::TCustomControl {
    FORMS_CLASS(TsuiButton)
public:
    explicit TsuiButton(forms::TComponent* owner);

    const std::string& Caption() const { return text_; }
    void SetCaption(const std::string& caption) { SetText(caption); }
    TsuiUIStyle UIStyle() const { return style_; }
    void SetUIStyle(TsuiUIStyle s);
    forms::TModalResult ModalResult() const { return modal_result_; }
    void SetModalResult(forms::TModalResult r) { modal_result_ = r; }
    // While focused, a focus rectangle this many pixels inside the edge; negative: none.
    int FocusedRectMargin() const { return focused_rect_margin_; }
    void SetFocusedRectMargin(int m);
    // AutoSize: the button takes the size its caption needs.
    bool AutoSize() const { return auto_size_; }
    void SetAutoSize(bool v);
    // Transparent: the corners outside the rounded face are not painted.
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);

    // The state the face is drawn in now.
    TsuiButtonState State() const;
    // The size the caption needs, with the face's padding.
    forms::TSize PreferredSize() const;

    // Sets the modal result of the form (when non-zero), then raises OnClick.
    void Click() override;

    // A screen reader's default action clicks it.
    bool Pressable() const override { return true; }
    void AccessiblePress() override;
    unsigned AccessibleState() const override;

    void Loaded() override;

protected:
    void Paint() override;
    void TextChanged() override;
    void FontChanged() override;
    void MouseDown(forms::TMouseButton b, forms::TShiftState s, int x, int y) override;
    void MouseMove(forms::TShiftState s, int x, int y) override;
    void MouseUp(forms::TMouseButton b, forms::TShiftState s, int x, int y) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void KeyDown(int key, forms::TShiftState s) override;
    void KeyUp(int key, forms::TShiftState s) override;
    void DoEnter() override;
    void DoExit() override;

private:
    void AdjustSize();

    TsuiUIStyle style_ = TsuiUIStyle::DeepBlue;
    forms::TModalResult modal_result_ = forms::mrNone;
    int focused_rect_margin_ = 2;
    bool auto_size_ = false;
    bool transparent_ = false;

    bool mouse_down_ = false; // left button pressed on the button, not yet released
    bool over_ = false;       // the mouse is over the button
    bool space_down_ = false; // Space pressed while focused, not yet released
};

} // namespace skin

namespace forms {
FORMS_ENUM_NAMES(skin::TButtonLayout, {"blGlyphLeft", skin::TButtonLayout::blGlyphLeft},
                 {"blGlyphRight", skin::TButtonLayout::blGlyphRight},
                 {"blGlyphTop", skin::TButtonLayout::blGlyphTop},
                 {"blGlyphBottom", skin::TButtonLayout::blGlyphBottom});
} // namespace forms

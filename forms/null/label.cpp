// Labels: their caption, drawn in their font over the parent's background.
#include "forms/null/canvas.h"
#include "forms/null/widget.h"
#include "forms/stdctrls.h"
#include "forms/text.h"

namespace forms::null {

namespace {

// The text metrics and the drawing both come from the widget's own font and text, so neither needs
// a real face.
class LabelImpl final : public NullWidget<backend::LabelImpl> {
public:
    explicit LabelImpl(TLabel& label) : NullWidget(label) {}
    // Depends on font and text alone, not on the bounds: four letters at height -11 give 4 * 11 /
    // 2 = 22 by 11 * 6 / 5 = 13.
    TSize TextSize() const override { return MeasureText(font_, text_); }
    void SetAlignment(TAlignment a) override { alignment_ = a; }
    void SetTransparent(bool) override {} // a label always shows its parent's background
    void SetFocusControl(backend::WidgetImpl* control) override { buddy_ = BaseOf(control); }
    void PaintSelf(TCanvas& canvas) const override {
        TTextFlags flags = alignment_ == TAlignment::taCenter         ? tfCenter
                           : alignment_ == TAlignment::taRightJustify ? tfRight
                                                                      : tfLeft;
        // Reading direction is added to the alignment and does not mirror it: a left-justified
        // Arabic caption stays tfLeft.
        if (IsRightToLeft(text_)) {
            flags |= tfRtlReading;
        }
        canvas.Font.Assign(font_);
        // In the label's own coordinates: bounds_ gives only the size, never the position.
        canvas.TextRect({0, 0, bounds_.Width(), bounds_.Height()}, text_, flags);
    }

private:
    TAlignment alignment_ = TAlignment::taLeftJustify;
    NullWidgetBase* buddy_ = nullptr;
};

} // namespace
} // namespace forms::null

namespace forms::backend {

std::unique_ptr<LabelImpl> CreateLabel(TLabel& label) {
    return std::make_unique<null::LabelImpl>(label);
}

} // namespace forms::backend

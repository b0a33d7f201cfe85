// Labels: windows of our control class that draw their caption over the parent's background.
#include "forms/win32/widget.h"

namespace forms::win32 {

namespace {

class LabelImpl final : public Win32Widget<backend::LabelImpl> {
public:
    explicit LabelImpl(TLabel& label) : Win32Widget(label) {
        Attach(CreateChild(kControlClass, 0));
    }
    TSize TextSize() const override {
        const auto& label = static_cast<const TLabel&>(owner_);
        HDC dc = GetDC(nullptr);
        TSize s;
        {
            // the library decides the direction
            TCanvas canvas(std::make_unique<GdiCanvas>(dc, ScaleOf(hwnd_)));
            canvas.Font.Assign(label.Font());
            s = canvas.TextExtent(label.Caption());
        }
        ReleaseDC(nullptr, dc);
        return s;
    }
    void SetAlignment(TAlignment) override { Invalidate(); }
    void SetTransparent(bool) override { Invalidate(); }
    void SetFocusControl(backend::WidgetImpl*) override {}
};

} // namespace

void PaintLabel(const TLabel& label, HDC dc, double scale) {
    TCanvas canvas(std::make_unique<GdiCanvas>(dc, scale));
    canvas.Font.Assign(label.Font());
    canvas.Font.SetColor(label.DrawnTextColor());
    // As in the Qt backend, a label always shows its parent's background.
    const TTextFlags align = label.Alignment() == TAlignment::taCenter         ? tfCenter
                             : label.Alignment() == TAlignment::taRightJustify ? tfRight
                                                                               : tfLeft;
    canvas.TextRect(label.ClientRect(), label.Caption(), align | tfWordBreak);
}

} // namespace forms::win32

namespace forms::backend {

std::unique_ptr<LabelImpl> CreateLabel(TLabel& label) {
    return std::make_unique<win32::LabelImpl>(label);
}

} // namespace forms::backend

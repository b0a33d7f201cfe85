// Owner-drawn controls: painted by their control on the canvas of whatever renders them.
#include "forms/null/widget.h"

namespace forms::null {

namespace {

class CustomImpl final : public NullWidget<backend::CustomImpl> {
public:
    explicit CustomImpl(TCustomControl& c) : NullWidget(c), custom_(c) {}
    void SetCapture(bool on) override { captured_ = on; }
    void PaintSelf(TCanvas& canvas) const override {
        // The control paints with a canvas set up as a window system's paint event sets it up.
        const TPen pen = canvas.Pen;
        const TBrush brush = canvas.Brush;
        canvas.Pen = TPen{};
        canvas.Brush = TBrush{};
        canvas.Brush.Color = custom_.Color();
        canvas.Font.Assign(custom_.Font());
        backend::Dispatch::Paint(custom_, canvas);
        canvas.Pen = pen;
        canvas.Brush = brush;
    }

private:
    TCustomControl& custom_;
    bool captured_ = false;
};

} // namespace
} // namespace forms::null

namespace forms::backend {

std::unique_ptr<CustomImpl> CreateCustom(TCustomControl& control) {
    return std::make_unique<null::CustomImpl>(control);
}

} // namespace forms::backend

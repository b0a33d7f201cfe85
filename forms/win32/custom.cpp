// Owner-drawn controls: windows of our control class, painted by their control.
#include "forms/win32/widget.h"

namespace forms::win32 {

namespace {

class CustomImpl final : public Win32Widget<backend::CustomImpl> {
public:
    explicit CustomImpl(TCustomControl& c) : Win32Widget(c) {
        Attach(CreateChild(kControlClass, 0));
    }
    void SetCapture(bool on) override {
        if (on) {
            ::SetCapture(hwnd_);
        } else if (GetCapture() == hwnd_) {
            ReleaseCapture();
        }
    }
};

} // namespace
} // namespace forms::win32

namespace forms::backend {

std::unique_ptr<CustomImpl> CreateCustom(TCustomControl& control) {
    return std::make_unique<win32::CustomImpl>(control);
}

} // namespace forms::backend

// Owner-drawn controls: painted by their control, read by assistive technology as the control
// says (accessible.cpp).
#include "forms/qt/widget.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>

namespace forms::qt {

namespace {

class CustomWidget final : public MouseForwarding<QWidget> {
public:
    CustomWidget() { MarkAccessible(this); }
    TCustomControl* custom = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        TCanvas canvas(std::make_unique<QtCanvas>(painter));
        canvas.Font.Assign(custom->Font());
        canvas.Brush.Color = custom->Color();
        backend::Dispatch::Paint(*custom, canvas);
    }
    void keyPressEvent(QKeyEvent* e) override {
        backend::Dispatch::KeyDown(*custom, VirtualKey(*e), ShiftOf(e->modifiers(), {}));
        if (ControlOf(this) == nullptr) {
            return;
        }
        for (char32_t c : ClassicChars(*e)) {
            backend::Dispatch::KeyPress(*custom, c);
            if (ControlOf(this) == nullptr) {
                return;
            }
        }
        // Unhandled keys go on to the parent (Escape to the form, for instance).
        QWidget::keyPressEvent(e);
    }
    void keyReleaseEvent(QKeyEvent* e) override {
        if (!e->isAutoRepeat()) {
            backend::Dispatch::KeyUp(*custom, VirtualKey(*e), ShiftOf(e->modifiers(), {}));
        }
    }
    void focusInEvent(QFocusEvent* e) override {
        QWidget::focusInEvent(e);
        backend::Dispatch::Enter(*custom);
        update();
    }
    void focusOutEvent(QFocusEvent* e) override {
        QWidget::focusOutEvent(e);
        backend::Dispatch::Exit(*custom);
        update();
    }
};

class CustomImpl final : public QtWidget<backend::CustomImpl, CustomWidget> {
public:
    explicit CustomImpl(TCustomControl& c) : QtWidget(c, new CustomWidget, false) {
        widget_->custom = &c;
        widget_->control = &c;
        widget_->setFocusPolicy(Qt::NoFocus);
        widget_->setMouseTracking(true);
        widget_->setAttribute(Qt::WA_Hover);
    }
    void SetText(const std::string&) override {
        // The name is the text: screen readers re-read it on this event.
        if (widget_->accessibleName().isEmpty()) {
            NotifyAccessible(widget_.data(), TAccessibleEvent::aeNameChanged, -1);
        }
    }
    // A control captures the pointer from a press to its release. The window system already
    // holds the pointer for the window that got the press, and the toolkit sends the moves and
    // the release to the pressed widget; X11 also grabs it outright. Elsewhere (Wayland) only a
    // popup may grab, and a plain window that asks is refused with a warning.
    void SetCapture(bool on) override {
        if (on && QGuiApplication::platformName() == QLatin1String("xcb")) {
            widget_->grabMouse();
        } else if (!on && QWidget::mouseGrabber() == widget_.data()) {
            widget_->releaseMouse();
        }
    }
};

} // namespace
} // namespace forms::qt

namespace forms::backend {

std::unique_ptr<CustomImpl> CreateCustom(TCustomControl& control) {
    return std::make_unique<qt::CustomImpl>(control);
}

} // namespace forms::backend

// Owner-drawn controls: painted by their control, read by assistive technology in the role given.
#include "forms/qt/widget.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>

namespace forms::qt {

namespace {

const char* const kRoleProperty = "formsAccessibleRole"; // set on owner-drawn widgets only

// What assistive technology reads of an owner-drawn control: the role it was given and, unless
// it has an accessible name, its text.
class AccessibleCustom final : public QAccessibleWidget {
public:
    explicit AccessibleCustom(QWidget* w) : QAccessibleWidget(w) {}
    QAccessible::Role role() const override {
        switch (static_cast<TAccessibleRole>(widget()->property(kRoleProperty).toInt())) {
        case TAccessibleRole::arPane:
            return QAccessible::Pane;
        case TAccessibleRole::arPushButton:
            return QAccessible::Button;
        case TAccessibleRole::arStaticText:
            return QAccessible::StaticText;
        case TAccessibleRole::arGraphic:
            return QAccessible::Graphic;
        case TAccessibleRole::arClient:
            break;
        }
        return QAccessible::Client;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            const TControl* c = ControlOf(widget());
            return c != nullptr ? ToQString(c->GetText()) : QString();
        }
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* AccessibleFactory(const QString&, QObject* object) {
    auto* w = qobject_cast<QWidget*>(object);
    if (w == nullptr || !w->property(kRoleProperty).isValid()) {
        return nullptr;
    }
    return new AccessibleCustom(w);
}

class CustomWidget final : public MouseForwarding<QWidget> {
public:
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
        SetAccessibleRole(TAccessibleRole::arClient);
        QAccessible::installFactory(AccessibleFactory); // once: Qt ignores a second install
    }
    void SetText(const std::string&) override {
        // The name is the text: screen readers re-read it on this event.
        if (QAccessible::isActive() && widget_->accessibleName().isEmpty()) {
            QAccessibleEvent e(widget_.data(), QAccessible::NameChanged);
            QAccessible::updateAccessibility(&e);
        }
    }
    void SetAccessibleRole(TAccessibleRole role) override {
        widget_->setProperty(kRoleProperty, static_cast<int>(role));
    }
    void SetCapture(bool on) override {
        if (on) {
            widget_->grabMouse();
        } else {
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

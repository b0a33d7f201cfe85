// What every native control of this backend shares: the control behind a widget, the keyboard
// state, and the implementation base of the controls. Internal to the backend; tests reach the
// widgets through testing.h.
#pragma once

#include "forms/application.h"
#include "forms/backend.h"
#include "forms/form.h"
#include "forms/qt/canvas.h"
#include "forms/qt/convert.h"
#include "forms/stdctrls.h"

#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace forms::qt {

inline constexpr const char* kControlProperty = "formsControl";

// Every native control of this backend, whatever its kind.
class QtWidgetAccess {
public:
    virtual ~QtWidgetAccess() = default;
    virtual QWidget* Widget() const = 0;
};

// The control a widget stands for, or null.
TControl* ControlOf(const QWidget* widget);
QWidget* WidgetOf(const backend::WidgetImpl* impl);

// The window a form opens belongs to the form it was opened from (null: to none): see form.cpp.
QWidget* OpenerOf(const QWidget* opened);
// Makes a window a dialog of its opener's, whose window manager then keeps it above its opener,
// minimises and restores it along, places it over it and gives it no task-bar entry of its own.
void BelongTo(QWidget* window, QWidget* opener);

// A window's title as the window system shows it (the task bar, a panel's tooltip, the window
// list): the caption and the application title that the toolkit appends, each isolated in its
// own direction, in a left-to-right line that starts with a left-to-right mark, for the panels
// that guess the direction from the first strong letter: "caption — depositor-check" keeps that
// order with a Persian caption. The widget keeps the plain caption, which accessibility reads.
QString Isolated(const QString& text);
void ShowTitle(QWidget* window);

// Keyboard state in the library's terms.
TShiftState ShiftOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons);
// The characters a key press types in the classic model: control codes for Backspace, Enter,
// Escape and Ctrl+letter; nothing for keys without a character and for Tab.
std::u32string ClassicChars(const class QKeyEvent& e);
int VirtualKey(const class QKeyEvent& e);

extern int g_beeps;

// A modal window has closed: the window it was opened over is activated again, which gives the
// focus back to that window's last focused control, as the platform's dialogs do.
void ReactivateOpener(QWidget* opener, const QWidget* closed);

// Makes a widget read through the control's own accessibility (accessible.cpp): forms and
// owner-drawn controls. Called in the widget's constructor, before anything can ask.
void MarkAccessible(QWidget* widget);
// Makes a message box read as a modal dialog.
void MarkMessageBox(QWidget* box);
// Tells the screen reader that the control behind the widget (part < 0), or a part of it, changed.
void NotifyAccessible(QWidget* widget, TAccessibleEvent event, int part);

Qt::CursorShape ToShape(TCursor c);
TMouseButton ToButton(Qt::MouseButton b);

// What every native control does the same way. QW is the Qt widget class, Iface the seam's
// interface for this kind of control.
// Calls back when the application's palette changes: the platform's colour scheme, in which
// the system colours are resolved again.
class PaletteWatch final : public QObject {
public:
    explicit PaletteWatch(std::function<void()> changed) : changed_(std::move(changed)) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::ApplicationPaletteChange) {
            changed_();
        }
        return false;
    }

private:
    std::function<void()> changed_;
};

template <class Iface, class QW> class QtWidget : public Iface, public QtWidgetAccess {
public:
    QtWidget(TControl& owner, QW* widget, bool topLevel)
        : owner_(owner), widget_(widget), top_level_(topLevel), palette_watch_([this] {
              ApplyTextColor();
              this->SetColor(owner_.Color());
          }) {
        widget_->setProperty(kControlProperty, QVariant::fromValue<void*>(&owner));
        widget_->installEventFilter(&palette_watch_);
    }
    ~QtWidget() override {
        if (widget_) {
            widget_->setProperty(kControlProperty, QVariant::fromValue<void*>(nullptr));
            delete widget_.data();
        }
    }

    QWidget* Widget() const override { return widget_.data(); }

    void SetParent(backend::WidgetImpl* parent) override {
        if (top_level_) {
            return;
        }
        widget_->setParent(WidgetOf(parent));
        ApplyVisible();
    }
    void SetBounds(const TRect& r) override {
        if (widget_->geometry() != ToQRect(r)) {
            widget_->setGeometry(ToQRect(r));
        }
    }
    void SetVisible(bool v) override {
        visible_ = v;
        if (!top_level_) {
            ApplyVisible();
        }
    }
    void SetEnabled(bool v) override { widget_->setEnabled(v); }
    void SetColor(TColor) override {}
    void SetFont(const TFont& f) override {
        widget_->setFont(ToQFont(f));
        ApplyTextColor();
    }
    void SetCursor(TCursor c) override { widget_->setCursor(ToShape(c)); }
    void SetText(const std::string&) override {}
    std::string Text() const override { return {}; }
    void SetHint(const std::string& hint) override { widget_->setToolTip(ToQString(hint)); }
    void SetAccessibleName(const std::string& name) override {
        widget_->setAccessibleName(ToQString(name));
    }
    void AccessibleChanged(TAccessibleEvent event, int part) override {
        NotifyAccessible(widget_.data(), event, part);
    }
    void SetFocus() override { widget_->setFocus(Qt::OtherFocusReason); }
    bool Focused() const override { return widget_->hasFocus(); }
    void SetTabStop(bool v) override { widget_->setFocusPolicy(v ? Qt::StrongFocus : Qt::NoFocus); }
    void SetTabOrderAfter(backend::WidgetImpl& next) override {
        if (QWidget* n = WidgetOf(&next)) {
            QWidget::setTabOrder(widget_.data(), n);
        }
    }
    void Invalidate() override { widget_->update(); }
    TPoint ClientToScreen(TPoint p) const override {
        const QPoint q = widget_->mapToGlobal(QPoint(p.x, p.y));
        return {q.x(), q.y()};
    }
    TPoint ScreenToClient(TPoint p) const override {
        const QPoint q = widget_->mapFromGlobal(QPoint(p.x, p.y));
        return {q.x(), q.y()};
    }
    void RenderTo(TCanvas& canvas) const override {
        auto& c = static_cast<QtCanvas&>(canvas.Impl());
        widget_->render(&c.Painter(), QPoint(), QRegion(),
                        QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    bool Showing() const override { return widget_->isVisible(); }

protected:
    // The text in the colour the control decides, the platform's current one for a system colour.
    void ApplyTextColor() {
        const QColor c = ToQColor(owner_.DrawnTextColor());
        QPalette p = widget_->palette();
        p.setColor(QPalette::WindowText, c);
        p.setColor(QPalette::Text, c);
        p.setColor(QPalette::ButtonText, c);
        widget_->setPalette(p);
    }
    void ApplyVisible() {
        // A child without a parent would become a window of its own.
        widget_->setVisible(visible_ && widget_->parentWidget() != nullptr);
    }
    TControl& owner_;
    QPointer<QW> widget_;
    bool top_level_;
    bool visible_ = true;
    PaletteWatch palette_watch_;
};

// Sends mouse events of a widget to its control.
template <class Base> class MouseForwarding : public Base {
public:
    using Base::Base;
    TControl* control = nullptr;

protected:
    // From the pointer's place on the screen, through where the window is now: while the window
    // is being moved, an event's own position is relative to where it was.
    QPoint Local(const QMouseEvent* e) const {
        return this->mapFromGlobal(e->globalPosition()).toPoint();
    }
    void mousePressEvent(QMouseEvent* e) override {
        const QPoint p = Local(e);
        backend::Dispatch::MouseDown(*control, ToButton(e->button()),
                                     ShiftOf(e->modifiers(), e->buttons()), p.x(), p.y());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        const QPoint p = Local(e);
        backend::Dispatch::MouseMove(*control, ShiftOf(e->modifiers(), e->buttons()), p.x(), p.y());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        const QPoint p = Local(e);
        backend::Dispatch::MouseUp(*control, ToButton(e->button()),
                                   ShiftOf(e->modifiers(), e->buttons()), p.x(), p.y());
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        const QPoint p = Local(e);
        backend::Dispatch::DblClick(*control);
        backend::Dispatch::MouseDown(*control, ToButton(e->button()),
                                     ShiftOf(e->modifiers(), e->buttons()) | ssDouble, p.x(),
                                     p.y());
    }
    void enterEvent(QEnterEvent*) override { backend::Dispatch::MouseEnter(*control); }
    void leaveEvent(QEvent*) override { backend::Dispatch::MouseLeave(*control); }
};

} // namespace forms::qt

// Top-level forms: frame or none, modal loops, window states and the window menu.
#include "forms/qt/widget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QShortcut>
#include <QWindow>
#include <algorithm>
#include <map>

namespace forms::qt {

namespace {

class FormWidget final : public MouseForwarding<QWidget> {
public:
    FormWidget() { MarkAccessible(this); }
    TForm* form = nullptr;
    QEventLoop* loop = nullptr;
    bool end_requested = false;

protected:
    void closeEvent(QCloseEvent* e) override {
        // Closing is the form's decision: it hides the window or ends the program.
        e->ignore();
        backend::Dispatch::CloseRequested(*form);
    }
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        Report();
    }
    void moveEvent(QMoveEvent* e) override {
        QWidget::moveEvent(e);
        Report();
    }
    // Shown after the native window is made, which takes the widget's plain title.
    void showEvent(QShowEvent* e) override {
        QWidget::showEvent(e);
        ShowTitle(this);
    }
    void changeEvent(QEvent* e) override {
        QWidget::changeEvent(e);
        if (e->type() == QEvent::WindowStateChange && ControlOf(this) != nullptr) {
            backend::Dispatch::WindowStateChanged(*form);
        }
    }
    void keyPressEvent(QKeyEvent* e) override {
        backend::Dispatch::KeyDown(*form, VirtualKey(*e), ShiftOf(e->modifiers(), {}));
    }

private:
    void Report() {
        if (ControlOf(this) != nullptr) {
            backend::Dispatch::Moved(*form, ToTRect(geometry()));
        }
    }
};

// The window menu's Move and Size by the keyboard. Until Enter, Escape, a click or another
// window's activation ends it, the application's keys come here and move the window, or the
// edges the first arrows pick, by a step each, as a native window's keyboard move and size do.
class KeyboardPlacement final : public QObject {
public:
    KeyboardPlacement(QWidget* window, bool size)
        : window_(window), size_(size), start_(window->geometry()), rect_(start_) {
        QCoreApplication::instance()->installEventFilter(this);
        QGuiApplication::setOverrideCursor(Qt::SizeAllCursor);
    }
    ~KeyboardPlacement() override { Stop(); }
    void Finish() {
        if (!done_) {
            Stop();
            deleteLater();
        }
    }

protected:
    bool eventFilter(QObject* target, QEvent* e) override {
        if (done_ || !window_) {
            return false;
        }
        switch (e->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyRelease:
            e->accept();
            return true;
        case QEvent::KeyPress:
            e->accept();
            Key(static_cast<QKeyEvent*>(e)->key());
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
            Finish(); // a click keeps the window where it is, and does nothing else
            return true;
        case QEvent::ApplicationDeactivate:
            Finish();
            return false;
        case QEvent::WindowDeactivate:
            if (target == window_) {
                Finish();
            }
            return false;
        default:
            return false;
        }
    }

private:
    static constexpr int kStep = 8;

    void Stop() {
        if (!done_) {
            done_ = true;
            QCoreApplication::instance()->removeEventFilter(this);
            QGuiApplication::restoreOverrideCursor();
        }
    }

    void Key(int key) {
        int dx = 0, dy = 0;
        switch (key) {
        case Qt::Key_Left:
            dx = -1;
            break;
        case Qt::Key_Right:
            dx = 1;
            break;
        case Qt::Key_Up:
            dy = -1;
            break;
        case Qt::Key_Down:
            dy = 1;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Finish();
            return;
        case Qt::Key_Escape:
            window_->setGeometry(start_);
            Finish();
            return;
        default:
            return;
        }
        if (!size_) {
            rect_.translate(dx * kStep, dy * kStep);
            window_->setGeometry(rect_);
            return;
        }
        // The first arrow of each direction picks the edge it points at; the next ones move it.
        if (dx != 0 && horizontal_ == 0) {
            horizontal_ = dx;
            return;
        }
        if (dy != 0 && vertical_ == 0) {
            vertical_ = dy;
            return;
        }
        const QSize min = window_->minimumSize().expandedTo(QSize(1, 1));
        const QSize max = window_->maximumSize();
        const QRect was = rect_;
        if (dx != 0) {
            rect_.setWidth(
                std::clamp(was.width() + dx * kStep * horizontal_, min.width(), max.width()));
            if (horizontal_ < 0) {
                rect_.moveRight(was.right());
            }
        }
        if (dy != 0) {
            rect_.setHeight(
                std::clamp(was.height() + dy * kStep * vertical_, min.height(), max.height()));
            if (vertical_ < 0) {
                rect_.moveBottom(was.bottom());
            }
        }
        window_->setGeometry(rect_);
    }

    QPointer<QWidget> window_;
    bool size_;
    QRect start_;
    QRect rect_;                        // where the keys have put the window so far
    int horizontal_ = 0, vertical_ = 0; // the picked edges: -1 left or top, 1 right or bottom
    bool done_ = false;
};

} // namespace

QWidget* OpenerOf(const QWidget* opened) {
    const auto form = [opened](QWidget* w) {
        return w != nullptr && w != opened && w->isVisible() &&
               dynamic_cast<TForm*>(ControlOf(w)) != nullptr;
    };
    // Only the innermost modal window takes input: what opens now opens from it.
    if (QWidget* modal = QApplication::activeModalWidget(); form(modal)) {
        return modal;
    }
    if (QWidget* active = QApplication::activeWindow(); form(active)) {
        return active;
    }
    if (TForm* main = Application->MainForm(); main != nullptr && form(WidgetOf(main->Impl()))) {
        return WidgetOf(main->Impl());
    }
    return nullptr;
}

QString Isolated(const QString& text) {
    return text.isEmpty() ? text : QChar(0x2068) + text + QChar(0x2069); // FSI ... PDI
}

void ShowTitle(QWidget* window) {
    if (QWindow* w = window->windowHandle()) {
        const QString caption = window->windowTitle();
        w->setTitle(caption.isEmpty() ? caption : QChar(0x200E) + Isolated(caption)); // LRM
    }
}

void BelongTo(QWidget* window, QWidget* opener) {
    if (window->windowType() != Qt::Dialog) {
        window->setWindowFlags((window->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
    }
    window->winId(); // the native window, to be told its owner before it is shown
    window->windowHandle()->setTransientParent(opener != nullptr ? opener->windowHandle()
                                                                 : nullptr);
}

namespace {

class FormImpl final : public QtWidget<backend::FormImpl, FormWidget> {
public:
    explicit FormImpl(TForm& f) : QtWidget(f, new FormWidget, true) {
        widget_->form = &f;
        widget_->control = &f;
        widget_->setWindowFlag(Qt::Window);
        widget_->setAutoFillBackground(true);
        widget_->setAttribute(Qt::WA_DeleteOnClose, false);
        // The form's own pixels may be edges that show a sizing pointer (see TForm::HitArea).
        widget_->setMouseTracking(true);
        // Alt+Space opens the window menu where the window system leaves the key to the window.
        auto* menuKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), widget_.data());
        menuKey->setContext(Qt::WindowShortcut);
        QObject::connect(menuKey, &QShortcut::activated, widget_.data(), [this] {
            backend::Dispatch::Guard([this] { static_cast<TForm&>(owner_).ShowWindowMenu(); });
        });
    }
    ~FormImpl() override {
        delete placement_.data();
        EndModal();
    }

    void SetColor(TColor c) override {
        QPalette p = widget_->palette();
        p.setColor(QPalette::Window, ToQColor(c));
        widget_->setPalette(p);
    }
    void SetText(const std::string& text) override {
        widget_->setWindowTitle(ToQString(text));
        ShowTitle(widget_.data());
    }
    std::string Text() const override { return ToStd(widget_->windowTitle()); }
    void SetFrameless(bool frameless) override {
        const bool shown = widget_->isVisible();
        widget_->setWindowFlag(Qt::FramelessWindowHint, frameless);
        if (shown) {
            widget_->show();
        }
    }
    void SetMinMaxSize(TSize min, TSize max) override {
        widget_->setMinimumSize(min.cx, min.cy);
        widget_->setMaximumSize(max.cx > 0 ? max.cx : QWIDGETSIZE_MAX,
                                max.cy > 0 ? max.cy : QWIDGETSIZE_MAX);
    }
    void Show() override {
        const bool modal = static_cast<TForm&>(owner_).Modal();
        if (modal && !widget_->isVisible()) {
            opener_ = OpenerOf(widget_.data());
            BelongTo(widget_.data(), opener_);
        }
        widget_->setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
        const TWindowState s = WindowState();
        if (s == TWindowState::wsMaximized) {
            widget_->showMaximized();
        } else if (s == TWindowState::wsMinimized) {
            widget_->showMinimized();
        } else {
            widget_->show();
        }
        widget_->raise();
        widget_->activateWindow();
    }
    void Hide() override {
        const bool active = widget_->isActiveWindow();
        widget_->hide();
        if (active) {
            ReactivateOpener(opener_, widget_.data());
        }
        opener_ = nullptr;
    }
    void RunModal() override {
        if (widget_->end_requested) {
            widget_->end_requested = false;
            return;
        }
        QEventLoop loop;
        widget_->loop = &loop;
        loop.exec(QEventLoop::DialogExec);
        if (widget_) {
            widget_->loop = nullptr;
            widget_->end_requested = false;
        }
    }
    void EndModal() override {
        if (!widget_) {
            return;
        }
        if (widget_->loop != nullptr) {
            widget_->loop->quit();
        } else {
            widget_->end_requested = true;
        }
    }
    TWindowState WindowState() const override {
        const Qt::WindowStates s = widget_->windowState();
        if (s & Qt::WindowMinimized) {
            return TWindowState::wsMinimized;
        }
        if (s & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
            return TWindowState::wsMaximized;
        }
        return TWindowState::wsNormal;
    }
    void SetWindowState(TWindowState s) override {
        Qt::WindowStates q = widget_->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
        if (s == TWindowState::wsMinimized) {
            q |= Qt::WindowMinimized;
        } else if (s == TWindowState::wsMaximized) {
            q |= Qt::WindowMaximized;
        }
        if (!widget_->isVisible()) {
            widget_->setWindowState(q);
            return;
        }
        if (s == TWindowState::wsMinimized) {
            widget_->showMinimized();
        } else if (s == TWindowState::wsMaximized) {
            widget_->showMaximized();
        } else {
            widget_->showNormal();
        }
    }
    bool StartSystemMove() override {
        // The window manager's move starts from where the pointer is when it is asked, past the
        // skin's drag threshold, and the window would lag by that much. On X11 a window places
        // itself, so the caller moves it by the pointer's way since the press, exactly; only
        // where it cannot (Wayland) does the compositor move it.
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            return false;
        }
        QWindow* w = widget_->windowHandle();
        return w != nullptr && w->startSystemMove();
    }
    bool StartSystemResize(unsigned edges) override {
        // Likewise for a resize: the window manager starts from where the pointer is once it has
        // the request, and a program slow to take the press (a busy machine) left the window
        // behind the pointer by whatever it had moved meanwhile.
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            return false;
        }
        QWindow* w = widget_->windowHandle();
        Qt::Edges e;
        if (edges & weLeft) {
            e |= Qt::LeftEdge;
        }
        if (edges & weTop) {
            e |= Qt::TopEdge;
        }
        if (edges & weRight) {
            e |= Qt::RightEdge;
        }
        if (edges & weBottom) {
            e |= Qt::BottomEdge;
        }
        return w != nullptr && e != Qt::Edges() && w->startSystemResize(e);
    }
    void ShowMenu(TPoint screenPos, const std::vector<backend::WindowMenuItem>& items,
                  bool rightToLeft) override {
        QMenu menu(widget_.data());
        menu.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        std::map<QAction*, std::size_t> index;
        QAction* triggered = nullptr;
        for (std::size_t i = 0; i < items.size(); ++i) {
            QAction* a = menu.addAction(ToQString(items[i].caption));
            a->setEnabled(items[i].enabled);
            index[a] = i;
            // A screen reader's press triggers the entry without closing the menu.
            QObject::connect(a, &QAction::triggered, &menu, [&triggered, &menu, a] {
                triggered = a;
                menu.close();
            });
        }
        QAction* chosen = menu.exec(QPoint(screenPos.x, screenPos.y));
        if (chosen == nullptr) {
            chosen = triggered;
        }
        if (chosen != nullptr && index.count(chosen) && items[index[chosen]].action) {
            items[index[chosen]].action();
        }
    }
    bool StartKeyboardPlacement(bool size) override {
        delete placement_.data();
        if (!size && QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
            // Wayland lets no window place itself: the compositor moves it, as it does a drag.
            QWindow* w = widget_->windowHandle();
            return w != nullptr && w->startSystemMove();
        }
        placement_ = new KeyboardPlacement(widget_.data(), size);
        return true;
    }
    bool Active() const override { return widget_->isActiveWindow(); }
    void Raise() override {
        widget_->raise();
        widget_->activateWindow();
    }
    TRect FrameBounds() const override { return ToTRect(widget_->frameGeometry()); }

private:
    QPointer<QWidget> opener_; // the form this modal one was opened from, which owns it
    QPointer<KeyboardPlacement> placement_;
};

} // namespace
} // namespace forms::qt

namespace forms::backend {

std::unique_ptr<FormImpl> CreateForm(TForm& form) {
    return std::make_unique<qt::FormImpl>(form);
}

} // namespace forms::backend

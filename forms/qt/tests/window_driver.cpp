// The window contract through Qt's widgets: the modal widget the loop brings up, read as a user
// sees it; its owner is its window's transient parent.
#include "window_driver.h"

#include "forms/application.h"
#include "forms/qt/testing.h"
#include "ink.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>

namespace windowdriver {

namespace {

// Null when the widget stands for no control, as with a message box, or for a control that is not
// a form.
forms::TForm* FormOf(const QWidget* w) {
    return w != nullptr ? dynamic_cast<forms::TForm*>(forms::qt::ControlOf(w)) : nullptr;
}

// The form whose window the widget's window belongs to.
forms::TForm* OwnerOf(QWidget* w) {
    // A widget has no window handle until its native window exists, and then no owner can be
    // found.
    const QWindow* parent =
        w->windowHandle() != nullptr ? w->windowHandle()->transientParent() : nullptr;
    // The transient parent is a QWindow, so the widget behind it is found by comparing handles.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (parent != nullptr && top->windowHandle() == parent) {
            return FormOf(top);
        }
    }
    return nullptr;
}

} // namespace

void WhenModal(std::function<void(const Modal&)> answer) {
    // Earlier watches are cancelled first, so the answer to one window is not given to the next.
    forms::qt::CancelModalWatches();
    forms::qt::WhenModal([answer](QWidget* w) {
        Modal m;
        m.window = w;
        m.caption = w->windowTitle().toStdString();
        m.owner = OwnerOf(w);
        // A window that is modal to its own parent alone gives false.
        m.othersWait = w->windowModality() == Qt::ApplicationModal;
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            m.text = box->text().toStdString();
            m.stopIcon = box->icon() == QMessageBox::Critical;
            m.buttons = int(box->buttons().size());
            // The text is judged from its pixels: the label's rectangle is grabbed from the drawn
            // box and searched for ink.
            if (auto* label = box->findChild<QLabel*>("qt_msgbox_label")) {
                const QImage image = box->grab(label->geometry()).toImage();
                m.startsAtTheLeft =
                    formstest::LeftmostInk(image.width(), image.height(), [&](int x, int y) {
                        // The mask drops the alpha byte, so opaque white 0xFFFFFFFF is compared as
                        // 0xFFFFFF.
                        return std::uint32_t(image.pixel(x, y)) & 0xFFFFFF;
                    }) == formstest::InkEnd::High;
            }
        } else {
            m.form = FormOf(w);
        }
        answer(m);
    });
}

void StopWatching() {
    forms::qt::CancelModalWatches();
}

// Presses OK on a message box, which must have that button. A form's window fails the cast and is
// left as it is.
void Accept(const Modal& window) {
    if (auto* box = qobject_cast<QMessageBox*>(static_cast<QWidget*>(window.window))) {
        box->button(QMessageBox::Ok)->click();
    }
}

// Goes through the widget's close event, so a form still decides what closing means.
void Close(const Modal& window) {
    static_cast<QWidget*>(window.window)->close();
}

bool ShowActive(forms::TForm& form) {
    form.Show();
    return forms::qt::WaitForActive(form);
}

// Null when nothing has the focus, or when the focused widget stands for no windowed control.
forms::TWinControl* Focused() {
    QWidget* w = QApplication::focusWidget();
    return w != nullptr ? dynamic_cast<forms::TWinControl*>(forms::qt::ControlOf(w)) : nullptr;
}

void Type(forms::TEdit& edit, char32_t c) {
    forms::qt::TypeChar(forms::qt::WidgetOf(edit), c);
}

bool WaitFor(const std::function<bool()>& done) {
    return forms::qt::WaitFor(done);
}

} // namespace windowdriver

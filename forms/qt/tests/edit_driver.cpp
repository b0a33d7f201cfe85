// The edit contract's driver on Qt: key events sent to the focused widget as the window system
// delivers them (so a stroke is handled before Press returns), and Qt's clipboard.
#include "edit_driver.h"

#include "forms/qt/testing.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <gtest/gtest.h>

namespace editdriver {

// Turns the contract's strokes and commands into Qt events, sent straight to widgets. Focus has to
// succeed before Press, because Press aims at whichever widget has the focus, while Type and
// PasteCommand go to the edit they are given. Failures inside the void functions are recorded by
// gtest and end that function, not the calling test.
bool Focus(forms::TForm& form, forms::TEdit& edit) {
    if (!forms::qt::WaitForActive(form)) {
        return false;
    }
    edit.SetFocus();
    return WaitFor([&edit] { return edit.Focused(); });
}

void Type(forms::TEdit& edit, const std::u32string& text) {
    forms::qt::TypeText(forms::qt::WidgetOf(edit), text);
}

void Press(Stroke s) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr) << "no widget has the focus";
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    if (s.ctrl) {
        mods |= Qt::ControlModifier;
    }
    if (s.shift) {
        mods |= Qt::ShiftModifier;
    }
    int key = 0;
    QString text;
    if ((s.key >= 'A' && s.key <= 'Z') || (s.key >= '0' && s.key <= '9')) {
        key = s.key; // Qt's keys for them are their capitals
        if (!s.ctrl) {
            // Without Shift the text is the small letter: 'A' gives key A with text "a", and '5'
            // stays "5". With Ctrl the text stays empty, so the stroke reads as a shortcut and not
            // as typing.
            text = QChar(char16_t(s.shift ? s.key : QChar(char16_t(s.key)).toLower().unicode()));
        }
    } else {
        switch (s.key) {
        case kBackspace:
            key = Qt::Key_Backspace;
            break;
        case kTab:
            // Qt has a separate key for Shift+Tab; the Shift modifier set above is sent with it.
            key = s.shift ? Qt::Key_Backtab : Qt::Key_Tab;
            break;
        case kEnter:
            key = Qt::Key_Return;
            break;
        case kKeypadEnter:
            key = Qt::Key_Enter;
            // Qt tells the two Enter keys apart by key code, and the keypad's also carries this
            // modifier.
            mods |= Qt::KeypadModifier;
            break;
        case kEscape:
            key = Qt::Key_Escape;
            break;
        case kLeft:
            key = Qt::Key_Left;
            break;
        case kRight:
            key = Qt::Key_Right;
            break;
        case kHome:
            key = Qt::Key_Home;
            break;
        case kEnd:
            key = Qt::Key_End;
            break;
        case kDelete:
            key = Qt::Key_Delete;
            break;
        case kF1:
            key = Qt::Key_F1;
            break;
        case kShift:
            key = Qt::Key_Shift;
            break;
        default:
            // FAIL returns from Press, so an unknown key sends nothing.
            FAIL() << "no Qt key for " << s.key;
        }
    }
    forms::qt::KeyClick(target, key, mods, text);
}

void PasteCommand(forms::TEdit& edit) {
    auto* line = qobject_cast<QLineEdit*>(forms::qt::WidgetOf(edit));
    ASSERT_NE(line, nullptr);
    // The context menu's entry, which is the control's own paste.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(2, 2),
                            line->mapToGlobal(QPoint(2, 2)));
    // sendEvent returns after the edit has handled the event, so its menu can be looked up as a
    // child right away.
    QApplication::sendEvent(line, &event);
    QMenu* menu = line->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    QAction* paste = nullptr;
    for (QAction* a : menu->actions()) {
        // The entry's text may go on with its shortcut, hence a prefix; tr in QLineEdit's context
        // gives the same translation the menu was built with.
        if (a->text().startsWith(QLineEdit::tr("&Paste"))) {
            paste = a;
        }
    }
    ASSERT_NE(paste, nullptr);
    paste->trigger();
    menu->close();
    // Deleted now rather than when events next run, so that a later call's findChild cannot pick
    // up this menu.
    delete menu;
}

void SetClipboard(const std::string& text) {
    QApplication::clipboard()->setText(QString::fromStdString(text));
}

std::string Clipboard() {
    return QApplication::clipboard()->text().toStdString();
}

bool WaitFor(const std::function<bool()>& done) {
    return forms::qt::WaitFor(done);
}

} // namespace editdriver

/*
 * Translates Qt's cursors, mouse buttons, modifiers and keys into the library's terms or back, and
 * finds the control of a widget and the widget of a control. A key press is read in two ways:
 * VirtualKey names the key itself, and ClassicChars gives the characters it types. ControlOf
 * relies on a pointer kept in a property of the widget, so it gives null once that property is
 * cleared.
 */
#include "forms/qt/widget.h"

#include <QApplication>
#include <QKeyEvent>

namespace forms::qt {

// If a third window of this program is active by now, it stays active.
void ReactivateOpener(QWidget* opener, const QWidget* closed) {
    QWidget* active = QApplication::activeWindow();
    // Only when the closed window had the activation: another program's window keeps it.
    if (opener != nullptr && opener->isVisible() && (active == nullptr || active == closed)) {
        opener->activateWindow();
    }
}

// Cursors without a case of their own become the arrow. Qt's FDiag is the stroke from top left to
// bottom right, hence NWSE.
Qt::CursorShape ToShape(TCursor c) {
    switch (c) {
    case TCursor::crHandPoint:
        return Qt::PointingHandCursor;
    case TCursor::crIBeam:
        return Qt::IBeamCursor;
    case TCursor::crSizeAll:
        return Qt::SizeAllCursor;
    case TCursor::crSizeNS:
        return Qt::SizeVerCursor;
    case TCursor::crSizeWE:
        return Qt::SizeHorCursor;
    case TCursor::crSizeNWSE:
        return Qt::SizeFDiagCursor;
    case TCursor::crSizeNESW:
        return Qt::SizeBDiagCursor;
    case TCursor::crHourGlass:
        return Qt::WaitCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// Whatever is neither right nor middle counts as left, side buttons included.
TMouseButton ToButton(Qt::MouseButton b) {
    return b == Qt::RightButton    ? TMouseButton::mbRight
           : b == Qt::MiddleButton ? TMouseButton::mbMiddle
                                   : TMouseButton::mbLeft;
}

// Qt leaves the released button out of the held ones, so letting go of the left button with Shift
// down gives ssShift alone.
TShiftState ShiftOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
    TShiftState s = 0;
    if (mods & Qt::ShiftModifier) {
        s |= ssShift;
    }
    if (mods & Qt::AltModifier) {
        s |= ssAlt;
    }
    if (mods & Qt::ControlModifier) {
        s |= ssCtrl;
    }
    if (buttons & Qt::LeftButton) {
        s |= ssLeft;
    }
    if (buttons & Qt::RightButton) {
        s |= ssRight;
    }
    if (buttons & Qt::MiddleButton) {
        s |= ssMiddle;
    }
    return s;
}

// Keys with a fixed code are settled first, because the text Qt gives for them is not relied on.
std::u32string ClassicChars(const QKeyEvent& e) {
    const int key = e.key();
    const Qt::KeyboardModifiers mods = e.modifiers();
    switch (key) {
    case Qt::Key_Backspace:
        return U"\b";
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return U"\r";
    case Qt::Key_Escape:
        return U"\x1B";
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return {};
    default:
        break;
    }
    // Ctrl+C gives 3, since C is two after A. Ctrl with Alt is left out because AltGr can arrive
    // as that pair and type a real character.
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && key >= Qt::Key_A &&
        key <= Qt::Key_Z) {
        return std::u32string(1, char32_t(key - Qt::Key_A + 1));
    }
    const QString text = e.text();
    std::u32string out;
    // toUcs4 joins surrogate pairs, so an emoji is one character here and not two halves.
    for (char32_t c : text.toUcs4()) {
        // Navigation and function keys may carry control text on some platforms: not characters.
        if (c == 0x7F && key == Qt::Key_Delete) {
            continue;
        }
        out.push_back(c);
    }
    if (key == Qt::Key_Delete || key == Qt::Key_Insert ||
        (key >= Qt::Key_Home && key <= Qt::Key_PageDown) ||
        (key >= Qt::Key_F1 && key <= Qt::Key_F35)) {
        return {};
    }
    return out;
}

// Gives 0 for a key without a code here, such as punctuation.
int VirtualKey(const QKeyEvent& e) {
    switch (e.key()) {
    case Qt::Key_Backspace:
        return vkBack;
    case Qt::Key_Tab:
        return vkTab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return vkReturn;
    case Qt::Key_Escape:
        return vkEscape;
    case Qt::Key_Space:
        return vkSpace;
    case Qt::Key_End:
        return vkEnd;
    case Qt::Key_Home:
        return vkHome;
    case Qt::Key_Left:
        return vkLeft;
    case Qt::Key_Up:
        return vkUp;
    case Qt::Key_Right:
        return vkRight;
    case Qt::Key_Down:
        return vkDown;
    case Qt::Key_Delete:
        return vkDelete;
    case Qt::Key_Insert:
        return vkInsert;
    default:
        break;
    }
    // F5 is four after F1, so it gives vkF1 + 4.
    if (e.key() >= Qt::Key_F1 && e.key() <= Qt::Key_F24) {
        return vkF1 + (e.key() - Qt::Key_F1);
    }
    if (e.key() >= Qt::Key_A && e.key() <= Qt::Key_Z) {
        return 'A' + (e.key() - Qt::Key_A);
    }
    if (e.key() >= Qt::Key_0 && e.key() <= Qt::Key_9) {
        return '0' + (e.key() - Qt::Key_0);
    }
    return 0;
}

// A widget without the property gives an invalid variant, which reads as a null pointer.
TControl* ControlOf(const QWidget* widget) {
    if (widget == nullptr) {
        return nullptr;
    }
    return static_cast<TControl*>(widget->property(kControlProperty).value<void*>());
}

// WidgetImpl knows nothing of Qt, so the cast goes sideways to the other base of the
// implementation. A null impl gives null.
QWidget* WidgetOf(const backend::WidgetImpl* impl) {
    auto* access = dynamic_cast<const QtWidgetAccess*>(impl);
    return access != nullptr ? access->Widget() : nullptr;
}

} // namespace forms::qt

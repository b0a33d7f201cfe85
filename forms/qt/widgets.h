// The Qt counterparts of the controls. Internal to the backend; tests reach them through testing.h.
#pragma once

#include "forms/backend.h"

#include <QPointer>
#include <QWidget>

namespace forms::qt {

// Every native control of this backend, whatever its kind.
class QtWidgetAccess {
public:
    virtual ~QtWidgetAccess() = default;
    virtual QWidget* Widget() const = 0;
};

// The control a widget stands for, or null.
TControl* ControlOf(const QWidget* widget);
QWidget* WidgetOf(const backend::WidgetImpl* impl);

// Keyboard state in the library's terms.
TShiftState ShiftOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons);
// The characters a key press types in the classic model: control codes for Backspace, Enter,
// Escape and Ctrl+letter; nothing for keys without a character and for Tab.
std::u32string ClassicChars(const class QKeyEvent& e);
int VirtualKey(const class QKeyEvent& e);

extern int g_beeps;

} // namespace forms::qt

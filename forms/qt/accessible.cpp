// What a screen reader reads of our windows and owner-drawn controls through Qt's accessibility
// (AT-SPI on Linux): the role, name, description and state each control gives, its parts without
// a window (title-bar buttons) as children of their own, and a press action that clicks.
#include "forms/qt/widget.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QTimer>
#include <vector>

namespace forms::qt {

namespace {

// The marking functions at the end of the file store one of the two numbers under this property
// name, and AccessibleFactory compares it to choose the interface. A widget without the property
// gets null there, so Qt falls back to its own reading of it.
const char* const kAccessibleProperty = "formsAccessible"; // what reads the widget:
constexpr int kControl = 1, kMessageBox = 2;

// arClient leaves the switch and shares the final return with any value no case names, so the
// result is always a valid role.
QAccessible::Role ToQRole(TAccessibleRole role) {
    switch (role) {
    case TAccessibleRole::arPane:
        return QAccessible::Pane;
    case TAccessibleRole::arPushButton:
        return QAccessible::Button;
    case TAccessibleRole::arStaticText:
    case TAccessibleRole::arLabel:
        return QAccessible::StaticText;
    case TAccessibleRole::arGraphic:
        return QAccessible::Graphic;
    case TAccessibleRole::arFrame:
        return QAccessible::Window;
    case TAccessibleRole::arDialog:
        return QAccessible::Dialog;
    case TAccessibleRole::arEditableText:
        return QAccessible::EditableText;
    case TAccessibleRole::arClient:
        break;
    }
    return QAccessible::Client;
}

// The library's state flags over what Qt tells of the widget itself.
void AddState(QAccessible::State& s, unsigned flags) {
    // The flags joined with "or" can only add to what Qt found: a widget Qt reports as disabled
    // stays disabled when the flags are 0. The default-button and pressed states come from the
    // flags alone and overwrite what was there.
    s.focusable = s.focusable || (flags & asFocusable) != 0;
    s.focused = s.focused || (flags & asFocused) != 0;
    s.defaultButton = (flags & asDefault) != 0;
    s.pressed = (flags & asPressed) != 0;
    s.modal = s.modal || (flags & asModal) != 0;
    s.disabled = s.disabled || (flags & asUnavailable) != 0;
    s.invisible = s.invisible || (flags & asInvisible) != 0;
}

// Pressing waits for the event loop: the screen reader's call returns first, and a click that
// opens a modal window does not hold its reply.
void PostPress(QWidget* widget, int part) {
    // The widget may be destroyed before the timer fires; the guard is then null. The control is
    // looked up inside the callback rather than captured, so a widget that has lost its control by
    // then is left alone.
    QPointer<QWidget> guard(widget);
    QTimer::singleShot(0, widget, [guard, part] {
        if (TControl* c = guard ? ControlOf(guard.data()) : nullptr) {
            backend::Dispatch::AccessiblePress(*c, part);
        }
    });
}

class AccessibleControl;

// A part of a control without a window of its own, read from the control each time.
class AccessiblePart final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // The owner is held by reference: its destructor deletes its parts, so they must not outlive
    // it. The index never changes after construction.
    AccessiblePart(AccessibleControl& owner, int index) : owner_(owner), index_(index) {}

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        // One description is fetched per call and both texts are taken from it. Any other kind of
        // text, such as a value, comes back empty.
        const TAccessiblePart p = Part();
        return t == QAccessible::Name          ? ToQString(p.name)
               : t == QAccessible::Description ? ToQString(p.description)
                                               : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return ToQRole(Part().role); }
    QAccessible::State state() const override {
        QAccessible::State s;
        AddState(s, Part().state);
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        // Qt finds the action interface through this call. The cast must be made before the
        // pointer becomes void*, because the second base class lies at another address than the
        // first.
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                 : nullptr;
    }
    QStringList actionNames() const override {
        return Part().pressable ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    int Index() const { return index_; }

private:
    TAccessiblePart Part() const;
    AccessibleControl& owner_;
    int index_;
};

// A form or an owner-drawn control: what its control says it is.
class AccessibleControl final : public QAccessibleWidget {
public:
    explicit AccessibleControl(QWidget* w) : QAccessibleWidget(w) {}
    ~AccessibleControl() override {
        // Registering handed the parts to Qt's accessibility cache, so they are removed by id,
        // which also deletes them. Deleting the pointers in parts_ as well would free them twice.
        for (QAccessible::Id id : part_ids_) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }

    TControl* Control() const { return ControlOf(widget()); }
    QWidget* Widget() const { return widget(); }

    QAccessible::Role role() const override {
        const TControl* c = Control();
        return c != nullptr ? ToQRole(c->AccessibleRole()) : QAccessible::Client;
    }
    QString text(QAccessible::Text t) const override {
        const TControl* c = Control();
        if (c == nullptr) {
            return QAccessibleWidget::text(t);
        }
        // The name is the control's even when it is empty, whereas an empty description falls
        // through to Qt's own.
        if (t == QAccessible::Name) {
            return ToQString(c->SpokenName());
        }
        if (t == QAccessible::Description && !c->AccessibleDescription().empty()) {
            return ToQString(c->AccessibleDescription());
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (const TControl* c = Control()) {
            AddState(s, c->AccessibleState());
        }
        return s;
    }

    int PartCount() const {
        const TControl* c = Control();
        return c != nullptr ? c->AccessiblePartCount() : 0;
    }
    AccessiblePart* Part(int i) const {
        if (i < 0 || i >= PartCount()) {
            return nullptr;
        }
        // Parts are made on demand and in order, so that a part's position here equals its index:
        // asking for part 2 first makes 0, 1 and 2. None is dropped when the control's part count
        // shrinks; it merely turns invalid, and serves again if the count grows back.
        while (parts_.size() <= std::size_t(i)) {
            auto* p = new AccessiblePart(const_cast<AccessibleControl&>(*this), int(parts_.size()));
            parts_.push_back(p);
            // A part has no QObject for Qt to find it by, so it is registered here and the id kept
            // for the destructor.
            part_ids_.push_back(QAccessible::registerAccessibleInterface(p));
        }
        return parts_[std::size_t(i)];
    }

    // The parts come first, then the child widgets.
    int childCount() const override { return PartCount() + QAccessibleWidget::childCount(); }
    QAccessibleInterface* child(int i) const override {
        // With 3 parts, child 4 is the widget's own child 1. A negative index goes to Part, which
        // answers null.
        const int parts = PartCount();
        return i < parts ? Part(i) : QAccessibleWidget::child(i - parts);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // Only parts already made need searching, as no pointer to another can exist. One beyond
        // the current count is no longer a child and gives -1. For widget children this is the
        // inverse of child(): with 3 parts, Qt's index 1 becomes 4.
        for (std::size_t i = 0; i < parts_.size(); ++i) {
            if (parts_[i] == child) {
                return int(i) < PartCount() ? int(i) : -1;
            }
        }
        const int i = QAccessibleWidget::indexOfChild(child);
        return i < 0 ? -1 : i + PartCount();
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        if (const TControl* c = Control()) {
            // Part bounds are in the widget's coordinates, while Qt asks in screen coordinates.
            // Where parts overlap, the lowest index wins, and a point in no part is left to Qt's
            // search of the child widgets.
            const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
            for (int i = 0; i < PartCount(); ++i) {
                if (c->AccessiblePart(i).bounds.Contains({local.x(), local.y()})) {
                    return Part(i);
                }
            }
        }
        return QAccessibleWidget::childAt(x, y);
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (const TControl* c = Control(); c != nullptr && c->Pressable()) {
            names.prepend(pressAction());
        }
        return names;
    }
    void doAction(const QString& name) override {
        // A press ends here even when the control cannot be pressed, so Qt's own handling never
        // sees it. The part number -1 stands for the control itself.
        if (name == pressAction()) {
            if (const TControl* c = Control(); c != nullptr && c->Pressable()) {
                PostPress(widget(), -1);
            }
            return;
        }
        QAccessibleWidget::doAction(name);
    }

private:
    // Both vectors grow together in the const Part(), hence mutable; the same position in each
    // belongs to the same part.
    mutable std::vector<AccessiblePart*> parts_;
    mutable std::vector<QAccessible::Id> part_ids_;
};

bool AccessiblePart::isValid() const {
    return owner_.isValid() && index_ < owner_.PartCount();
}
QWindow* AccessiblePart::window() const {
    return owner_.window();
}
QAccessibleInterface* AccessiblePart::parent() const {
    return &owner_;
}
TAccessiblePart AccessiblePart::Part() const {
    const TControl* c = owner_.Control();
    // A client may keep a part after the control has dropped it, so the index is checked against
    // the current count on each read. A stale part reads as a default description.
    return c != nullptr && index_ < c->AccessiblePartCount() ? c->AccessiblePart(index_)
                                                             : TAccessiblePart{};
}
QRect AccessiblePart::rect() const {
    const TRect b = Part().bounds;
    // This check must come before the owner's widget is used for the mapping below. For a widget
    // whose origin is at (100, 200) on the screen, a part at left 10, top 5 gets its corner at
    // (110, 205).
    if (!owner_.isValid()) {
        return {};
    }
    return QRect(owner_.Widget()->mapToGlobal(QPoint(b.left, b.top)), QSize(b.Width(), b.Height()));
}
void AccessiblePart::doAction(const QString& name) {
    if (name == pressAction() && Part().pressable) {
        PostPress(owner_.Widget(), index_);
    }
}

// The system's message box as a dialog that says it is modal, which Qt's own reading leaves out.
class AccessibleMessageBox final : public QAccessibleWidget {
public:
    explicit AccessibleMessageBox(QWidget* w) : QAccessibleWidget(w, QAccessible::Dialog) {}
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.modal = widget()->isModal();
        return s;
    }
};

QAccessibleInterface* AccessibleFactory(const QString&, QObject* object) {
    auto* w = qobject_cast<QWidget*>(object);
    if (w == nullptr) {
        return nullptr;
    }
    // An unset property yields an invalid QVariant, which equals neither kind. The interface
    // returned belongs to Qt, which caches it for the object.
    const QVariant kind = w->property(kAccessibleProperty);
    if (kind == QVariant(kControl)) {
        return new AccessibleControl(w);
    }
    if (kind == QVariant(kMessageBox)) {
        return new AccessibleMessageBox(w);
    }
    return nullptr;
}

void Install() {
    // The static's initialiser runs once, however many widgets are marked.
    static const bool installed = [] {
        QAccessible::installFactory(AccessibleFactory);
        return true;
    }();
    (void)installed;
}

} // namespace

// Mark the widget before anything queries its interface: Qt keeps the first one it builds, and a
// later change of the property does not replace it.
void MarkAccessible(QWidget* widget) {
    Install();
    widget->setProperty(kAccessibleProperty, kControl);
}

void MarkMessageBox(QWidget* box) {
    Install();
    box->setProperty(kAccessibleProperty, kMessageBox);
}

void NotifyAccessible(QWidget* widget, TAccessibleEvent event, int part) {
    if (widget == nullptr || !QAccessible::isActive()) {
        return;
    }
    QAccessibleInterface* target = QAccessible::queryAccessibleInterface(widget);
    // A negative part addresses the widget itself. A part needs the interface made for a control;
    // with any other kind, or an index out of range, the target becomes null and no event is sent.
    if (part >= 0) {
        auto* control = dynamic_cast<AccessibleControl*>(target);
        target = control != nullptr ? control->Part(part) : nullptr;
    }
    if (target == nullptr) {
        return;
    }
    if (event == TAccessibleEvent::aeStateChanged) {
        QAccessible::State changed;
        // These flags say which states may have changed, not their new values, which are read back
        // through state(). All four are named each time, since the caller does not say which one
        // it was.
        changed.pressed = changed.defaultButton = changed.modal = changed.disabled = true;
        QAccessibleStateChangeEvent e(target, changed);
        QAccessible::updateAccessibility(&e);
        return;
    }
    // Any event other than a state or name change is sent as a change of description.
    QAccessibleEvent e(target, event == TAccessibleEvent::aeNameChanged
                                   ? QAccessible::NameChanged
                                   : QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&e);
}

} // namespace forms::qt

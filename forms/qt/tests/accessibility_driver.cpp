// The accessibility contract through Qt's accessibility interface, which AT-SPI reads.
#include "accessibility_driver.h"

#include "forms/qt/testing.h"

#include <QAccessible>
#include <QAccessibleInterface>

namespace a11ydriver {

namespace {

QAccessibleInterface* Of(const forms::TControl& c) {
    return QAccessible::queryAccessibleInterface(forms::qt::WidgetOf(c));
}

// Roles without a case of their own read as arClient, so a role the contract must tell apart from
// that needs a case here.
forms::TAccessibleRole RoleOf(QAccessible::Role r) {
    using forms::TAccessibleRole;
    switch (r) {
    case QAccessible::Pane:
        return TAccessibleRole::arPane;
    case QAccessible::Button:
        return TAccessibleRole::arPushButton;
    case QAccessible::StaticText:
        return TAccessibleRole::arStaticText;
    case QAccessible::Graphic:
        return TAccessibleRole::arGraphic;
    case QAccessible::Window:
        return TAccessibleRole::arFrame;
    case QAccessible::Dialog:
        return TAccessibleRole::arDialog;
    case QAccessible::EditableText:
        return TAccessibleRole::arEditableText;
    default:
        return TAccessibleRole::arClient;
    }
}

Node From(QAccessibleInterface* a) {
    Node n;
    // A null interface gives a default Node, which lets ReadPart hand on the null child of a part
    // that does not exist.
    if (a == nullptr) {
        return n;
    }
    n.role = RoleOf(a->role());
    n.name = a->text(QAccessible::Name).toStdString();
    n.description = a->text(QAccessible::Description).toStdString();
    n.pressed = a->state().pressed;
    n.unavailable = a->state().disabled;
    // An interface without actions may return null here, hence the test first; only the press
    // action counts, not any other the control offers.
    n.action = a->actionInterface() != nullptr && a->actionInterface()->actionNames().contains(
                                                      QAccessibleActionInterface::pressAction());
    n.children = a->childCount();
    return n;
}

} // namespace

Node Read(const forms::TControl& control) {
    return From(Of(control));
}

Node ReadPart(const forms::TControl& control, int part) {
    return From(Of(control)->child(part));
}

// Goes from the part to a point and back: it takes the middle of the part's rectangle, in screen
// coordinates as childAt expects, and asks the control which child lies there. The result equals
// `part` when hit testing agrees with the rectangles, and is -1 when there is no such part.
int HitAtPart(const forms::TControl& control, int part) {
    QAccessibleInterface* a = Of(control);
    QAccessibleInterface* p = a->child(part);
    if (p == nullptr) {
        return -1;
    }
    const QPoint middle = p->rect().center();
    return a->indexOfChild(a->childAt(middle.x(), middle.y()));
}

// A negative part presses the control itself, zero and above the child of that index. A missing
// child, or one without actions, is passed over silently, so a caller has to check the effect.
void Press(const forms::TControl& control, int part) {
    QAccessibleInterface* a = Of(control);
    if (part >= 0) {
        a = a->child(part);
    }
    if (a != nullptr && a->actionInterface() != nullptr) {
        a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
}

bool WaitFor(const std::function<bool()>& done) {
    return forms::qt::WaitFor(done);
}

} // namespace a11ydriver

// What a screen reader would be told: the tree the components describe (role, name,
// description, state, default action; parts before child controls), read from the components
// whenever asked, and the default action run from the loop after the reader's call returned.
#include "forms/null/testing.h"
#include "forms/null/widget.h"

namespace forms::null {

AccessibleNode Describe(const TControl& control) {
    AccessibleNode node;
    node.role = control.AccessibleRole();
    node.name = control.SpokenName();
    node.description = control.AccessibleDescription();
    node.state = control.AccessibleState();
    node.pressable = control.Pressable();
    node.bounds = control.ClientRect();
    for (int i = 0; i < control.AccessiblePartCount(); ++i) {
        const TAccessiblePart part = control.AccessiblePart(i);
        AccessibleNode p;
        p.role = part.role;
        p.name = part.name;
        p.description = part.description;
        p.state = part.state;
        p.pressable = part.pressable;
        p.bounds = part.bounds;
        p.part = i;
        node.children.push_back(std::move(p));
    }
    if (const auto* w = dynamic_cast<const TWinControl*>(&control)) {
        for (int i = 0; i < w->ControlCount(); ++i) {
            node.children.push_back(Describe(*w->Controls(i)));
        }
    }
    return node;
}

void AccessibleActivate(TControl& control, int part) {
    TheWorld().posted.push_back(
        [&control, part] { backend::Dispatch::AccessiblePress(control, part); });
}

int AccessibleEvents() {
    return TheWorld().accessible_events;
}

} // namespace forms::null

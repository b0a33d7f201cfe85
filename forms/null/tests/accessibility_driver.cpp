// The accessibility contract on the headless backend: the tree the components describe.
#include "accessibility_driver.h"

#include "forms/application.h"
#include "forms/null/testing.h"

namespace a11ydriver {

namespace {
// Flattens one level of the tree: children are only counted, and a caller wanting one of them
// converts it separately.
Node From(const forms::null::AccessibleNode& n) {
    Node out;
    // A screen reader hears a label as static text.
    out.role =
        n.role == forms::TAccessibleRole::arLabel ? forms::TAccessibleRole::arStaticText : n.role;
    out.name = n.name;
    out.description = n.description;
    out.pressed = (n.state & forms::asPressed) != 0;
    out.unavailable = (n.state & forms::asUnavailable) != 0;
    out.action = n.pressable;
    out.children = int(n.children.size());
    return out;
}
} // namespace

Node Read(const forms::TControl& control) {
    return From(forms::null::Describe(control));
}

Node ReadPart(const forms::TControl& control, int part) {
    // Relies on parts coming before child controls, so that a part's index is also its place among
    // the children; at() throws when it is out of range.
    return From(forms::null::Describe(control).children.at(std::size_t(part)));
}

// Gives the first part that contains the middle of the asked one, so an overlapping earlier part
// shows up as a different index. Child controls, whose part is -1, are skipped.
int HitAtPart(const forms::TControl& control, int part) {
    const forms::null::AccessibleNode tree = forms::null::Describe(control);
    const forms::TRect r = tree.children.at(std::size_t(part)).bounds;
    const forms::TPoint middle{r.left + r.Width() / 2, r.top + r.Height() / 2};
    for (std::size_t i = 0; i < tree.children.size(); ++i) {
        if (tree.children[i].part >= 0 && tree.children[i].bounds.Contains(middle)) {
            return int(i);
        }
    }
    return -1;
}

void Press(const forms::TControl& control, int part) {
    const forms::null::AccessibleNode tree = forms::null::Describe(control);
    const bool pressable =
        part < 0 ? tree.pressable : tree.children.at(std::size_t(part)).pressable;
    // Activation runs later from the loop, so its effect is seen only after WaitFor.
    if (pressable) {
        forms::null::AccessibleActivate(const_cast<forms::TControl&>(control), part);
    }
}

// One pass over the loop stands in for waiting; a condition still false then is the answer.
bool WaitFor(const std::function<bool()>& done) {
    forms::Application->ProcessMessages(); // nothing else can come
    return done();
}

} // namespace a11ydriver

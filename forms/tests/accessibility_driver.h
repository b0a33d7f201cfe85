// How the accessibility contract (accessibility_contract.cpp) reads one backend's controls
// through the platform's screen-reader interface (AT-SPI through Qt, Active Accessibility on
// Win32; on the headless backend, the tree the components describe). Each backend's tests
// define these.
#pragma once

#include "forms/controls.h"

#include <functional>
#include <string>

namespace a11ydriver {

// What the platform's interface says of a control or a part, in the library's terms. A screen
// reader hears a label as static text.
struct Node {
    forms::TAccessibleRole role = forms::TAccessibleRole::arClient;
    std::string name;
    std::string description;
    bool pressed = false;
    bool unavailable = false;
    bool action = false; // it has a default action
    int children = 0;    // its parts first, then its child controls
};

Node Read(const forms::TControl& control);
// One of the control's parts, which the interface gives as its first children.
Node ReadPart(const forms::TControl& control, int part);
// The child the interface finds at the middle of the part: its index; -1 for none.
int HitAtPart(const forms::TControl& control, int part);
// The interface's default action on the control (part < 0) or a part. Returns when the call has.
void Press(const forms::TControl& control, int part = -1);
// Handles events until `done` holds; false if it did not within the tests' bound.
bool WaitFor(const std::function<bool()>& done);

} // namespace a11ydriver

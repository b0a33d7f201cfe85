// A control with two parts drawn in it, as a title bar draws its buttons: what the accessibility
// tests of every backend read.
#pragma once

#include "forms/controls.h"

#include <vector>

class TwoParts : public forms::TCustomControl {
public:
    using forms::TCustomControl::TCustomControl;
    bool Pressable() const override { return true; }
    void AccessiblePress() override { presses.push_back(-1); }
    int AccessiblePartCount() const override { return 2; }
    forms::TAccessiblePart AccessiblePart(int i) const override {
        forms::TAccessiblePart p;
        p.name = i == 0 ? "first" : "second";
        p.bounds = forms::TRect::FromSize(10 * i, 0, 10, 10);
        p.pressable = i == 0;
        p.state = i == 1 ? forms::asPressed : 0u;
        return p;
    }
    void AccessiblePartPress(int i) override { presses.push_back(i); }
    std::vector<int> presses;
};

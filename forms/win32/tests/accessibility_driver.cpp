// The accessibility contract through Active Accessibility, as a screen reader in another process
// would call it: the window's client object, its elements by child id.
#include "accessibility_driver.h"

#include "forms/win32/win32.h"
#include "support.h"

#include <memory>
#include <oleacc.h>

namespace a11ydriver {

namespace {

// From the declaration: the import library's IID_IAccessible is a thunk when linked statically.
const IID& kIAccessible = __uuidof(IAccessible);

VARIANT Id(LONG id) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

struct Released {
    void operator()(IAccessible* a) const { a->Release(); }
};
using Acc = std::unique_ptr<IAccessible, Released>;

// The result is null when the window gives no object, because a then keeps its initial null; From,
// HitAtPart and Press each test for that. Otherwise the returned pointer owns the reference and
// releases it.
Acc Of(const forms::TControl& c) {
    IAccessible* a = nullptr;
    AccessibleObjectFromWindow(forms::win32::WindowOf(c.Impl()), DWORD(OBJID_CLIENT), kIAccessible,
                               reinterpret_cast<void**>(&a));
    return Acc(a);
}

// The getter is a member pointer, so name, description and default action share one path. Its
// HRESULT is not looked at: a getter that fails or has no text leaves b null, which reads as an
// empty string, and SysFreeString accepts null.
std::string Text(IAccessible* a, LONG id,
                 HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*)) {
    BSTR b = nullptr;
    (a->*get)(Id(id), &b);
    std::string s = b != nullptr ? forms::win32::Narrow(b) : "";
    SysFreeString(b);
    return s;
}

// Roles without a case of their own, and the -1 that From passes when no role came back as a
// number, end up as arClient.
forms::TAccessibleRole RoleOf(LONG r) {
    using forms::TAccessibleRole;
    switch (r) {
    case ROLE_SYSTEM_PANE:
        return TAccessibleRole::arPane;
    case ROLE_SYSTEM_PUSHBUTTON:
        return TAccessibleRole::arPushButton;
    case ROLE_SYSTEM_STATICTEXT:
        return TAccessibleRole::arStaticText;
    case ROLE_SYSTEM_GRAPHIC:
        return TAccessibleRole::arGraphic;
    case ROLE_SYSTEM_WINDOW:
        return TAccessibleRole::arFrame;
    case ROLE_SYSTEM_DIALOG:
        return TAccessibleRole::arDialog;
    case ROLE_SYSTEM_TEXT:
        return TAccessibleRole::arEditableText;
    default:
        return TAccessibleRole::arClient;
    }
}

Node From(IAccessible* a, LONG id) {
    Node n;
    if (a == nullptr) {
        return n;
    }
    VARIANT v;
    VariantInit(&v);
    a->get_accRole(Id(id), &v);
    n.role = RoleOf(v.vt == VT_I4 ? v.lVal : -1);
    n.name = Text(a, id, &IAccessible::get_accName);
    n.description = Text(a, id, &IAccessible::get_accDescription);
    // Emptied again so that a state call that writes nothing is not read as the role left over
    // from the call above.
    VariantInit(&v);
    a->get_accState(Id(id), &v);
    const LONG state = v.vt == VT_I4 ? v.lVal : 0;
    n.pressed = (state & STATE_SYSTEM_PRESSED) != 0;
    n.unavailable = (state & STATE_SYSTEM_UNAVAILABLE) != 0;
    // Only whether there is a default action counts, not its wording, which the system may
    // translate.
    n.action = !Text(a, id, &IAccessible::get_accDefaultAction).empty();
    // Parts are plain elements with nothing below them, so only the control itself is asked for a
    // count.
    if (id == CHILDID_SELF) {
        long count = 0;
        a->get_accChildCount(&count);
        n.children = int(count);
    }
    return n;
}

} // namespace

Node Read(const forms::TControl& control) {
    return From(Of(control).get(), CHILDID_SELF);
}

// The parts are elements of the control's object, child ids from 1.
Node ReadPart(const forms::TControl& control, int part) {
    // Id 0 is CHILDID_SELF, the control itself, so part 0 is child 1.
    return From(Of(control).get(), LONG(part + 1));
}

// Asks where the part is on the screen, then which element lies at the centre of that rectangle:
// at x 100 and width 40 it probes 120. A hit on the control itself is id 0 and so gives -1, the
// same as a failure.
int HitAtPart(const forms::TControl& control, int part) {
    Acc a = Of(control);
    long x = 0, y = 0, w = 0, h = 0;
    if (!a || a->accLocation(&x, &y, &w, &h, Id(LONG(part + 1))) != S_OK) {
        return -1;
    }
    VARIANT hit;
    VariantInit(&hit);
    if (a->accHitTest(x + w / 2, y + h / 2, &hit) != S_OK || hit.vt != VT_I4) {
        return -1;
    }
    return int(hit.lVal) - 1;
}

void Press(const forms::TControl& control, int part) {
    if (Acc a = Of(control)) {
        a->accDoDefaultAction(Id(part < 0 ? CHILDID_SELF : LONG(part + 1)));
    }
}

bool WaitFor(const std::function<bool()>& done) {
    return win32test::PumpUntil(done);
}

} // namespace a11ydriver

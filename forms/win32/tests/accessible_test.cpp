// What Active Accessibility reads of our windows in this process: a control's role, name, state
// and parts without a window as elements, an edit named by its label, and a press that runs from
// the loop after the screen reader's call has returned.
#include "forms/application.h"
#include "support.h"
#include "testform.h"

#include <gtest/gtest.h>
#include <memory>
#include <oleacc.h>
#include <vector>

using namespace forms;
using namespace win32test;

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

std::string Name(IAccessible* a, LONG id) {
    BSTR b = nullptr;
    a->get_accName(Id(id), &b);
    std::string s = b != nullptr ? win32::Narrow(b) : "";
    SysFreeString(b);
    return s;
}

LONG Role(IAccessible* a, LONG id) {
    VARIANT v;
    VariantInit(&v);
    a->get_accRole(Id(id), &v);
    return v.vt == VT_I4 ? v.lVal : -1;
}

LONG State(IAccessible* a, LONG id) {
    VARIANT v;
    VariantInit(&v);
    a->get_accState(Id(id), &v);
    return v.vt == VT_I4 ? v.lVal : 0;
}

struct Released {
    void operator()(IAccessible* a) const { a->Release(); }
};
using Acc = std::unique_ptr<IAccessible, Released>;

Acc OfControl(const TControl& c) {
    IAccessible* a = nullptr;
    AccessibleObjectFromWindow(win32::WindowOf(c.Impl()), DWORD(OBJID_CLIENT), kIAccessible,
                               reinterpret_cast<void**>(&a));
    return Acc(a);
}

// A control with two parts drawn in it, as a title bar draws its buttons.
class TwoParts : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    bool Pressable() const override { return true; }
    void AccessiblePress() override { presses.push_back(-1); }
    int AccessiblePartCount() const override { return 2; }
    TAccessiblePart AccessiblePart(int i) const override {
        TAccessiblePart p;
        p.name = i == 0 ? "first" : "second";
        p.bounds = TRect::FromSize(10 * i, 0, 10, 10);
        p.pressable = i == 0;
        p.state = i == 1 ? asPressed : 0u;
        return p;
    }
    void AccessiblePartPress(int i) override { presses.push_back(i); }
    std::vector<int> presses;
};

class Accessible : public testing::Test {
protected:
    void SetUp() override {
        form.reset(TComponent::Create<TForm>(nullptr));
        form->SetCaption("main");
        form->SetBounds(100, 100, 200, 100);
        control = TComponent::Create<TwoParts>(form.get());
        control->SetParent(form.get());
        control->SetBounds(5, 5, 40, 20);
        control->SetText("parts");
        control->SetAccessibleRole(TAccessibleRole::arPane);
        form->Show();
    }
    std::unique_ptr<TForm> form;
    TwoParts* control = nullptr;
};

TEST_F(Accessible, AFormIsAWindowWithItsControlAsAChild) {
    Acc a = OfControl(*form);
    ASSERT_TRUE(a);
    EXPECT_EQ(Role(a.get(), CHILDID_SELF), ROLE_SYSTEM_WINDOW);
    EXPECT_EQ(Name(a.get(), CHILDID_SELF), "main");
    long n = 0;
    ASSERT_EQ(a->get_accChildCount(&n), S_OK);
    EXPECT_EQ(n, 1);
    IDispatch* child = nullptr;
    ASSERT_EQ(a->get_accChild(Id(1), &child), S_OK);
    ASSERT_NE(child, nullptr);
    IAccessible* c = nullptr;
    child->QueryInterface(kIAccessible, reinterpret_cast<void**>(&c));
    child->Release();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Name(c, CHILDID_SELF), "parts");
    EXPECT_EQ(Role(c, CHILDID_SELF), ROLE_SYSTEM_PANE);
    c->Release();
}

TEST_F(Accessible, PartsAreElementsWithNameRoleStateAndPlace) {
    Acc a = OfControl(*control);
    ASSERT_TRUE(a);
    long n = 0;
    ASSERT_EQ(a->get_accChildCount(&n), S_OK);
    ASSERT_EQ(n, 2);
    struct Expected {
        const char* name;
        LONG state;
        bool action;
    };
    const Expected expected[] = {{"first", 0, true}, {"second", STATE_SYSTEM_PRESSED, false}};
    for (LONG id = 1; id <= 2; ++id) {
        SCOPED_TRACE(id);
        const Expected& e = expected[id - 1];
        IDispatch* d = nullptr;
        EXPECT_EQ(a->get_accChild(Id(id), &d), S_FALSE) << "an element, not an object";
        EXPECT_EQ(Name(a.get(), id), e.name);
        EXPECT_EQ(Role(a.get(), id), ROLE_SYSTEM_PUSHBUTTON);
        EXPECT_EQ(State(a.get(), id), e.state);
        BSTR action = nullptr;
        a->get_accDefaultAction(Id(id), &action);
        EXPECT_EQ(action != nullptr, e.action);
        SysFreeString(action);
        long x = 0, y = 0, w = 0, h = 0;
        ASSERT_EQ(a->accLocation(&x, &y, &w, &h, Id(id)), S_OK);
        VARIANT hit;
        VariantInit(&hit);
        ASSERT_EQ(a->accHitTest(x + w / 2, y + h / 2, &hit), S_OK);
        EXPECT_EQ(hit.vt, VT_I4);
        EXPECT_EQ(hit.lVal, id);
    }
}

// A click may open a modal window: run inside the screen reader's call, it would hold the
// call's reply until the window closed. The press waits for the loop.
TEST_F(Accessible, PressesRunFromTheLoopAfterTheCallReturns) {
    Acc a = OfControl(*control);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->accDoDefaultAction(Id(CHILDID_SELF)), S_OK);
    EXPECT_EQ(a->accDoDefaultAction(Id(1)), S_OK);
    EXPECT_NE(a->accDoDefaultAction(Id(2)), S_OK) << "the second part is not pressable";
    EXPECT_TRUE(control->presses.empty());
    EXPECT_TRUE(PumpUntil([&] { return control->presses.size() >= 2; }));
    EXPECT_EQ(control->presses, (std::vector<int>{-1, 0}));
}

TEST(AccessibleEdit, IsTextNamedByItsLabelWithItsValue) {
    std::unique_ptr<TTestForm> form(TComponent::Create<TTestForm>(nullptr));
    form->LoadFromText(TTestForm::StaticClassInfo(),
                       "object TestForm: TTestForm\n"
                       "  object Label1: TLabel\n    Caption = 'شناسه'\n"
                       "    FocusControl = Edit1\n  end\n"
                       "  object Edit1: TEdit\n  end\n  object Edit2: TEdit\n  end\nend\n",
                       "TTESTFORM");
    form->Show();
    Acc edit = OfControl(*form->Edit1);
    ASSERT_TRUE(edit);
    EXPECT_EQ(Role(edit.get(), CHILDID_SELF), ROLE_SYSTEM_TEXT);
    EXPECT_EQ(Name(edit.get(), CHILDID_SELF), "شناسه");
    EXPECT_EQ(Name(OfControl(*form->Edit2).get(), CHILDID_SELF), "") << "nothing names it";
    EXPECT_EQ(Role(OfControl(*form->Label1).get(), CHILDID_SELF), ROLE_SYSTEM_STATICTEXT);
    BSTR value = SysAllocString(L"123");
    ASSERT_EQ(edit->put_accValue(Id(CHILDID_SELF), value), S_OK);
    SysFreeString(value);
    EXPECT_EQ(form->Edit1->Text(), "123");
    value = nullptr;
    ASSERT_EQ(edit->get_accValue(Id(CHILDID_SELF), &value), S_OK);
    EXPECT_EQ(win32::Narrow(value != nullptr ? value : L""), "123");
    SysFreeString(value);
}

} // namespace

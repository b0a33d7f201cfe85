// What only Active Accessibility shows of our windows: parts are elements, not objects, and an
// edit's value is its text. What every backend's interface reads alike is in
// accessibility_contract.cpp.
#include "forms/application.h"
#include "support.h"
#include "testform.h"
#include "two_parts.h"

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

// The parts are elements of the control's object, not objects of their own (what the contract
// reads of them is in accessibility_contract.cpp).
TEST_F(Accessible, PartsAreElementsNotObjects) {
    Acc a = OfControl(*control);
    ASSERT_TRUE(a);
    for (LONG id = 1; id <= 2; ++id) {
        IDispatch* d = nullptr;
        EXPECT_EQ(a->get_accChild(Id(id), &d), S_FALSE) << id;
    }
}

// An edit's value can be read and set through the interface (its name and role are in
// accessibility_contract.cpp).
TEST(AccessibleEdit, TheValueIsTheText) {
    std::unique_ptr<TTestForm> form(TComponent::Create<TTestForm>(nullptr));
    form->LoadFromResource(TTestForm::StaticClassInfo());
    form->Show();
    Acc edit = OfControl(*form->Edit1);
    ASSERT_TRUE(edit);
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

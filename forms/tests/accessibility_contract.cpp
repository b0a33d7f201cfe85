// What a screen reader reads of our controls on every backend: a form with its controls, parts
// without a window, presses that run after the reader's call, an edit named by its label, a
// modal form as a dialog. accessibility_driver.h is how each backend's tests read them.
#include "accessibility_driver.h"
#include "forms/application.h"
#include "testform.h"
#include "two_parts.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace forms;
namespace ad = a11ydriver;

namespace {

class AccessibleTree : public testing::Test {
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

TEST_F(AccessibleTree, AFormIsAFrameWithItsControlAsAChild) {
    const ad::Node f = ad::Read(*form);
    EXPECT_EQ(f.role, TAccessibleRole::arFrame);
    EXPECT_EQ(f.name, "main");
    EXPECT_EQ(f.children, 1);
    const ad::Node c = ad::Read(*control);
    EXPECT_EQ(c.role, TAccessibleRole::arPane);
    EXPECT_EQ(c.name, "parts");
    EXPECT_TRUE(c.action);
    control->SetAccessibleName("named");
    EXPECT_EQ(ad::Read(*control).name, "named");
    control->SetAccessibleRole(TAccessibleRole::arPushButton);
    EXPECT_EQ(ad::Read(*control).role, TAccessibleRole::arPushButton) << "read again";
}

TEST_F(AccessibleTree, PartsAreChildrenWithRoleNameStateAndPlace) {
    ASSERT_EQ(ad::Read(*control).children, 2);
    struct Expected {
        const char* name;
        bool pressed, action;
    };
    const Expected expected[] = {{"first", false, true}, {"second", true, false}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const ad::Node part = ad::ReadPart(*control, i);
        EXPECT_EQ(part.name, expected[i].name);
        EXPECT_EQ(part.role, TAccessibleRole::arPushButton);
        EXPECT_EQ(part.pressed, expected[i].pressed);
        EXPECT_EQ(part.action, expected[i].action);
        EXPECT_EQ(ad::HitAtPart(*control, i), i);
    }
}

// A click may open a modal window: run inside the screen reader's call, it would hold the call's
// reply until the window closed. The press waits for the loop.
TEST_F(AccessibleTree, PressesRunFromTheLoopAfterTheCallReturns) {
    ad::Press(*control);
    ad::Press(*control, 0);
    ad::Press(*control, 1);
    EXPECT_TRUE(control->presses.empty());
    EXPECT_TRUE(ad::WaitFor([&] { return control->presses.size() >= 2; }));
    Application->ProcessMessages(); // what else was waiting: a press of the second part
    EXPECT_EQ(control->presses, (std::vector<int>{-1, 0})) << "the second part is not pressable";
}

TEST(AccessibleEdit, IsNamedByItsLabelWhoseCaptionItFollows) {
    std::unique_ptr<TTestForm> form(TComponent::Create<TTestForm>(nullptr));
    form->LoadFromText(TTestForm::StaticClassInfo(),
                       "object TestForm: TTestForm\n"
                       "  object Label1: TLabel\n    Caption = 'شناسه'\n"
                       "    FocusControl = Edit1\n  end\n"
                       "  object Edit1: TEdit\n  end\n  object Edit2: TEdit\n  end\nend\n",
                       "TTESTFORM");
    form->Show();
    EXPECT_EQ(ad::Read(*form->Edit1).role, TAccessibleRole::arEditableText);
    EXPECT_EQ(ad::Read(*form->Edit1).name, "شناسه");
    EXPECT_EQ(ad::Read(*form->Edit2).name, "") << "nothing names it";
    EXPECT_EQ(ad::Read(*form->Label1).role, TAccessibleRole::arStaticText);
    form->Label1->SetCaption("شماره");
    EXPECT_EQ(ad::Read(*form->Edit1).name, "شماره");
}

TEST(AccessibleForm, ShownModallyItIsADialogWithItsDescription) {
    std::unique_ptr<TForm> dialog(TComponent::Create<TForm>(nullptr));
    dialog->SetCaption("result");
    dialog->SetAccessibleDescription("01");
    ad::Node seen;
    dialog->OnShow = [&](TObject*) {
        seen = ad::Read(*dialog);
        dialog->SetModalResult(mrOk);
    };
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_EQ(seen.role, TAccessibleRole::arDialog);
    EXPECT_EQ(seen.name, "result");
    EXPECT_EQ(seen.description, "01");
}

} // namespace

// What our components tell a screen reader, as the headless backend reads it from them: the
// tree of roles, names, states and parts, and the label that names an edit. What every backend's
// interface reads alike is in accessibility_contract.cpp.
#include "forms/null/testing.h"
#include "testform.h"
#include "two_parts.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace forms;

namespace {

const std::string kHead = "object TestForm: TTestForm\n";

std::string Description(const std::string& labelProperties) {
    return kHead + "  object Label1: TLabel\n    Caption = 'شناسه'\n" + labelProperties +
           "  end\n  object Edit1: TEdit\n  end\n  object Edit2: TEdit\n  end\nend\n";
}

class LabelledEdit : public testing::Test {
protected:
    void SetUp() override {
        form.reset(TComponent::Create<TTestForm>(nullptr));
        form->LoadFromText(TTestForm::StaticClassInfo(), Description("    FocusControl = Edit1\n"),
                           "TTESTFORM");
    }
    std::unique_ptr<TTestForm> form;
};

// The label keeps a pointer to a control it does not own: whichever goes first, nothing dangles
// (LeakSanitizer and AddressSanitizer watch the other order).
TEST_F(LabelledEdit, DestroyingTheEditClearsTheLabelsReference) {
    delete form->Edit1;
    form->Edit1 = nullptr;
    EXPECT_EQ(form->Label1->FocusControl(), nullptr);
    form->Label1->SetFocusControl(form->Edit2); // would let go of the destroyed edit first
    EXPECT_EQ(null::Describe(*form->Edit2).name, "شناسه");
}

TEST_F(LabelledEdit, DestroyingTheLabelFirstLeavesTheEditUnnamed) {
    delete form->Label1;
    form->Label1 = nullptr;
    EXPECT_EQ(null::Describe(*form->Edit1).name, "");
    form.reset(); // the edit goes last, with no label to tell
}

struct BadReference {
    const char* what;
    std::string property;
    std::string fragment;
};

void PrintTo(const BadReference& c, std::ostream* os) {
    *os << c.what;
}

class FocusControlErrors : public testing::TestWithParam<BadReference> {};

TEST_P(FocusControlErrors, NameTheLineAndTheName) {
    const BadReference& c = GetParam();
    auto form = std::unique_ptr<TTestForm>(TComponent::Create<TTestForm>(nullptr));
    try {
        form->LoadFromText(TTestForm::StaticClassInfo(), Description("    " + c.property + "\n"),
                           "TTESTFORM");
        FAIL() << "no error";
    } catch (const formtext::Error& e) {
        EXPECT_EQ(e.line(), 4) << e.what();
        EXPECT_NE(std::string(e.what()).find("FocusControl"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FocusControlErrors,
    testing::Values(BadReference{"no such component", "FocusControl = Edit9", "'Edit9'"},
                    BadReference{"a control that takes no focus", "FocusControl = Label1",
                                 "Label1 (TLabel) is not a TWinControl"},
                    BadReference{"a string, not a name", "FocusControl = 'Edit1'", "a string"}));

// The parts come before the child controls, each with its role, name, state and place; the
// form's children are in the order they were placed.
TEST(AccessibleTree, PartsComeFirstThenTheChildControls) {
    std::unique_ptr<TForm> form(TComponent::Create<TForm>(nullptr));
    form->SetCaption("main");
    auto* control = TComponent::Create<TwoParts>(form.get());
    control->SetParent(form.get());
    control->SetBounds(5, 5, 40, 20);
    control->SetText("parts");
    auto* child = TComponent::Create<TCustomControl>(form.get());
    child->SetParent(control);
    child->SetAccessibleRole(TAccessibleRole::arStaticText);
    child->SetEnabled(false);

    const null::AccessibleNode tree = null::Describe(*form);
    EXPECT_EQ(tree.role, TAccessibleRole::arFrame);
    EXPECT_EQ(tree.name, "main");
    ASSERT_EQ(tree.children.size(), 1u);
    const null::AccessibleNode& c = tree.children[0];
    EXPECT_EQ(c.name, "parts");
    EXPECT_TRUE(c.pressable);
    ASSERT_EQ(c.children.size(), 3u);
    EXPECT_EQ(c.children[0].name, "first");
    EXPECT_EQ(c.children[0].part, 0);
    EXPECT_TRUE(c.children[0].pressable);
    EXPECT_EQ(c.children[1].name, "second");
    EXPECT_EQ(c.children[1].state, unsigned(asPressed));
    EXPECT_FALSE(c.children[1].pressable);
    EXPECT_EQ(c.children[1].bounds, TRect::FromSize(10, 0, 10, 10));
    EXPECT_EQ(c.children[2].role, TAccessibleRole::arStaticText);
    EXPECT_EQ(c.children[2].part, -1);
    EXPECT_TRUE(c.children[2].state & asUnavailable);
}

TEST(AccessibleTree, AFormShownModallyIsAModalDialogWithItsDescription) {
    std::unique_ptr<TForm> dialog(TComponent::Create<TForm>(nullptr));
    dialog->SetCaption("result");
    dialog->SetAccessibleDescription("01");
    EXPECT_EQ(null::Describe(*dialog).role, TAccessibleRole::arFrame);
    null::AccessibleNode seen;
    null::WhenModal([&](TForm& f) {
        seen = null::Describe(f);
        f.SetModalResult(mrOk);
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_EQ(seen.role, TAccessibleRole::arDialog);
    EXPECT_TRUE(seen.state & asModal);
    EXPECT_EQ(seen.name, "result");
    EXPECT_EQ(seen.description, "01");
}

} // namespace

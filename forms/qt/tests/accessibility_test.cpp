// What a screen reader is told about controls, read back through Qt's accessibility interface:
// a label naming its FocusControl, accessible names, the roles of owner-drawn controls and
// forms, parts without a window, and presses that run after the screen reader's call.
#include "forms/application.h"
#include "forms/qt/testing.h"
#include "testform.h"
#include "two_parts.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QDeadlineTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace forms;

namespace {

QAccessibleInterface* Accessible(const TControl& c) {
    return QAccessible::queryAccessibleInterface(qt::WidgetOf(c));
}

std::string Name(const TControl& c) {
    QAccessibleInterface* a = Accessible(c);
    return a != nullptr ? a->text(QAccessible::Name).toStdString() : "<no interface>";
}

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

TEST_F(LabelledEdit, TheLabelsCaptionNamesTheEditAndFollowsIt) {
    ASSERT_EQ(form->Label1->FocusControl(), form->Edit1);
    QAccessibleInterface* edit = Accessible(*form->Edit1);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->role(), QAccessible::EditableText);
    EXPECT_EQ(Name(*form->Edit1), "شناسه");
    EXPECT_EQ(Name(*form->Edit2), ""); // nothing names it

    // Screen readers also follow the labelled-by relation from the field to its label.
    const auto labels = edit->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0].first, Accessible(*form->Label1));
    EXPECT_EQ(Accessible(*form->Label1)->role(), QAccessible::StaticText);

    form->Label1->SetCaption("شماره");
    EXPECT_EQ(Name(*form->Edit1), "شماره");

    form->Edit1->SetAccessibleName("identifier");
    EXPECT_EQ(Name(*form->Edit1), "identifier");
    form->Edit1->SetAccessibleName("");
    EXPECT_EQ(Name(*form->Edit1), "شماره");

    form->Label1->SetFocusControl(form->Edit2);
    EXPECT_EQ(Name(*form->Edit1), "");
    EXPECT_EQ(Name(*form->Edit2), "شماره");
}

class OwnerDrawn : public testing::Test {
protected:
    void SetUp() override {
        form.reset(TComponent::Create<TForm>(nullptr));
        control = TComponent::Create<TCustomControl>(form.get());
        control->SetParent(form.get());
    }
    std::unique_ptr<TForm> form;
    TCustomControl* control = nullptr;
};

TEST_F(OwnerDrawn, IsNamedByItsTextUnlessGivenAName) {
    control->SetText("رقم");
    EXPECT_EQ(Name(*control), "رقم");
    control->SetText("07");
    EXPECT_EQ(Name(*control), "07");
    control->SetAccessibleName("result");
    EXPECT_EQ(Name(*control), "result");
}

// The parts are children of the control's own interface (what the contract reads of them is in
// accessibility_contract.cpp): each knows its parent and its place among the children.
TEST(Parts, KnowTheirParentAndTheirIndex) {
    std::unique_ptr<TForm> form(TComponent::Create<TForm>(nullptr));
    auto* control = TComponent::Create<TwoParts>(form.get());
    control->SetParent(form.get());
    control->SetBounds(5, 5, 40, 20);
    QAccessibleInterface* a = Accessible(*control);
    ASSERT_EQ(a->childCount(), 2);
    for (int i = 0; i < 2; ++i) {
        QAccessibleInterface* part = a->child(i);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->parent(), a);
        EXPECT_EQ(a->indexOfChild(part), i);
    }
}

// AT-SPI has a modal state, which the other platforms' interfaces lack (the rest of a modal
// form's description is in accessibility_contract.cpp).
TEST(Forms, ShownModallyAreModal) {
    std::unique_ptr<TForm> dialog(TComponent::Create<TForm>(nullptr));
    bool modal = false;
    dialog->OnShow = [&](TObject*) {
        modal = Accessible(*dialog)->state().modal;
        dialog->SetModalResult(mrOk);
    };
    dialog->ShowModal();
    EXPECT_TRUE(modal);
    EXPECT_FALSE(Accessible(*dialog)->state().modal);
}

} // namespace

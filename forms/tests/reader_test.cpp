/*
 * These tests load form descriptions into a fresh TTestForm and check the result. Good input comes
 * from the class's resource through LoadFromResource, and the form is then read back: properties,
 * owned components, bound fields, an event and the tab chain. Bad input is built inline in a table
 * and goes through LoadFromText, where one parameterised test checks the line and wording of the
 * formtext::Error. The expected values repeat the stored description, so the two have to change
 * together.
 */
#include "forms/application.h"
#include "testform.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace forms;

namespace {

// The form comes back unloaded, with its component fields still null, so each test chooses between
// the resource and its own text.
std::unique_ptr<TTestForm> NewForm() {
    return std::unique_ptr<TTestForm>(TComponent::Create<TTestForm>(nullptr));
}

TEST(Reader, BuildsTheDescribedForm) {
    auto form = NewForm();
    form->LoadFromResource(TTestForm::StaticClassInfo());

    EXPECT_EQ(form->Name(), "TestForm");
    EXPECT_EQ(form->Caption(), "Test فرم"); // #nnnn codes are UTF-16 units
    EXPECT_EQ(form->BoundsRect(), TRect::FromSize(10, 20, 300, 200));
    EXPECT_EQ(form->Constraints().MinWidth, 120);

    // Created in the stored order, owned by the form, fields bound by name.
    ASSERT_EQ(form->ComponentCount(), 3);
    EXPECT_EQ(form->Components(0), form->Label1);
    EXPECT_EQ(form->Components(1), form->Edit1);
    EXPECT_EQ(form->Components(2), form->Edit2);
    EXPECT_EQ(form->Label1->Parent(), form.get());

    EXPECT_EQ(form->Label1->Caption(), "نام");
    EXPECT_EQ(form->Label1->Font().Color(), clRed);
    // Equality with the whole set, so a style besides bold would fail too.
    EXPECT_EQ(form->Label1->Font().Style(), TFontStyles(fsBold));
    EXPECT_FALSE(form->Label1->ParentFont());
    EXPECT_EQ(form->Edit2->Font().Name(), "Tahoma"); // the form's font, inherited
    EXPECT_EQ(form->Edit1->MaxLength(), 5);
    EXPECT_EQ(form->Edit1->BoundsRect(), TRect::FromSize(8, 40, 121, 24));
    EXPECT_TRUE(static_cast<bool>(form->Edit1->OnKeyPress));
    EXPECT_FALSE(static_cast<bool>(form->Edit2->OnKeyPress));

    // The bound handler is the form's method.
    char32_t key = U'a';
    // Called directly, without a window. 'a' (97) is above the default drop_above '9' (57) and
    // replace_with is 0, so the handler records the key and then sets it to 0.
    form->Edit1->OnKeyPress(form->Edit1, key);
    EXPECT_EQ(key, 0U);
    EXPECT_EQ(form->keys, U"a");
}

TEST(Reader, AutoSizedLabelTakesItsTextsSizeAfterLoading) {
    auto form = NewForm();
    form->LoadFromResource(TTestForm::StaticClassInfo());
    EXPECT_GT(form->Label1->Width(), 0);
    EXPECT_LT(form->Label1->Width(), 65); // three letters, not the default width
}

TEST(Reader, TabChainFollowsTabOrder) {
    auto form = NewForm();
    form->LoadFromResource(TTestForm::StaticClassInfo());
    const auto chain = form->TabChain();
    ASSERT_EQ(chain.size(), 2U);
    // Edit2 comes first although Edit1 was created first, so the chain cannot simply be the
    // creation order. The label has no place in it.
    EXPECT_EQ(chain[0], form->Edit2);
    EXPECT_EQ(chain[1], form->Edit1);
}

struct BadCase {
    const char* what;
    std::string text;
    int line;
    std::string fragment;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in BadCase's namespace.
// Failures then show the case's name.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.what;
}

class ReaderErrors : public testing::TestWithParam<BadCase> {};

const std::string kHead = "object TestForm: TTestForm\n";
const std::string kFields = "  object Label1: TLabel\n  end\n"
                            "  object Edit1: TEdit\n  end\n"
                            "  object Edit2: TEdit\n  end\n";

TEST_P(ReaderErrors, NameTheLineAndTheName) {
    const BadCase& c = GetParam();
    auto form = NewForm();
    try {
        // The last argument names the source of the text, and the error message has to begin with
        // it.
        form->LoadFromText(TTestForm::StaticClassInfo(), c.text, "TTESTFORM");
        FAIL() << "no error";
    } catch (const formtext::Error& e) {
        EXPECT_EQ(e.line(), c.line) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(std::string(e.what()).rfind("TTESTFORM(", 0), 0U) << e.what();
    }
}

// Each text holds one mistake, and its line follows from counting: in "unknown method" kHead is 1,
// Label1 takes 2 and 3, Edit1 opens on 4, so OnKeyPress is on 5. A field without a component has
// no line of its own and is reported at the root's, 1.
INSTANTIATE_TEST_SUITE_P(
    Table, ReaderErrors,
    testing::Values(
        BadCase{"unknown class", kHead + "  object Label1: TLable\n  end\nend\n", 2, "'TLable'"},
        BadCase{"unknown property", kHead + "  Colour = clRed\n" + kFields + "end\n", 2,
                "unknown property 'Colour'"},
        BadCase{"unknown sub-property", kHead + "  Font.Nme = 'x'\n" + kFields + "end\n", 2,
                "'Font.Nme'"},
        BadCase{"unknown colour", kHead + "  Color = clBlurple\n" + kFields + "end\n", 2,
                "clBlurple"},
        BadCase{"unknown enumeration value", kHead + "  Position = poCentre\n" + kFields + "end\n",
                2, "poCentre"},
        BadCase{"unknown set element",
                kHead + "  Font.Style = [fsBold, fsHeavy]\n" + kFields + "end\n", 2, "fsHeavy"},
        BadCase{"string for an integer", kHead + "  Left = '10'\n" + kFields + "end\n", 2,
                "expected an integer"},
        BadCase{"integer for a boolean", kHead + "  Scaled = 1\n" + kFields + "end\n", 2,
                "True or False"},
        BadCase{"negative limit", kHead + "  Constraints.MinWidth = -1\n" + kFields + "end\n", 2,
                "negative"},
        BadCase{"component without field", kHead + kFields + "  object Edit3: TEdit\n  end\nend\n",
                8, "'Edit3'"},
        BadCase{"field without component", kHead + "  object Label1: TLabel\n  end\nend\n", 1,
                "'Edit1'"},
        BadCase{"field of another class", kHead + "  object Label1: TEdit\n  end\nend\n", 2,
                "'Label1'"},
        BadCase{"unknown method",
                kHead + "  object Label1: TLabel\n  end\n" +
                    "  object Edit1: TEdit\n    OnKeyPress = Edit1Key\n  end\n" +
                    "  object Edit2: TEdit\n  end\nend\n",
                5, "'Edit1Key'"},
        BadCase{"method of another shape",
                kHead + "  object Label1: TLabel\n  end\n" +
                    "  object Edit1: TEdit\n    OnKeyPress = Edit1Click\n  end\n" +
                    "  object Edit2: TEdit\n  end\nend\n",
                5, "'Edit1Click'"},
        BadCase{"root of another class", "object TestForm: TForm2\nend\n", 1, "'TForm2'"},
        BadCase{"syntax error", kHead + "  Left 10\n" + kFields + "end\n", 2, "'='"},
        BadCase{"control inside a label",
                kHead + "  object Label1: TLabel\n    object Edit1: TEdit\n    end\n  end\nend\n",
                3, "Label1"}));

TEST(Reader, MissingResourceIsAnError) {
    auto form = NewForm();
    ClassInfo info;
    // No resource has this name. The error here is EFormsError, raised before there is text with
    // lines to report.
    info.name = "TNoSuchForm";
    info.parent = &TForm::StaticClassInfo();
    EXPECT_THROW(form->LoadFromResource(info), EFormsError);
}

} // namespace

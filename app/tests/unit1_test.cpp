// The main window's handlers on the headless backend: the key filter, a click with its result
// window or error report, and where the focus is after them. What the real widgets do with the
// same keys is in qt/tests and win32/tests.
#include "app/Unit1.h"
#include "forms/application.h"
#include "forms/null/testing.h"
#include "skin/suimessagedialog.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace forms;

namespace {

// What one click showed.
struct Shown {
    bool result = false, report = false;
    std::string text;    // the result text or the report's message
    std::string caption; // the window's caption
    std::vector<std::string> buttons;
    TColor fontColor = clNone;
    int fontHeight = 0;
    TFontStyles fontStyle = 0;
    bool buttonFocused = false;
    bool reportLeftToRight = false;
    TForm* opener = nullptr;
};

class Unit1 : public testing::Test {
protected:
    void SetUp() override {
        form.reset(TComponent::Create<TForm1>(nullptr));
        form->LoadFromResource(TForm1::StaticClassInfo());
        form->Show();
        ASSERT_EQ(null::ActiveForm(), form.get());
    }

    // Clicks the button; a result window is answered with its first button (or its own close),
    // a report with OK.
    Shown Click(bool close = false) {
        Shown shown;
        null::WhenModal([&shown, close](TForm& f) {
            shown.result = true;
            shown.caption = f.Caption();
            shown.opener = null::WindowOpener(f);
            const skin::MessageWindowParts parts = skin::PartsOf(f);
            ASSERT_NE(parts.text, nullptr);
            shown.text = parts.text->GetText();
            shown.fontColor = parts.text->Font().Color();
            shown.fontHeight = parts.text->Font().Height();
            shown.fontStyle = parts.text->Font().Style();
            skin::TsuiButton* first = nullptr;
            for (skin::TsuiButton* b : parts.buttons) {
                if (b != nullptr) {
                    shown.buttons.push_back(b->Caption());
                    first = first != nullptr ? first : b;
                }
            }
            shown.buttonFocused = first != nullptr && first->Focused();
            if (close || first == nullptr) {
                null::RequestClose(f);
            } else {
                null::Click(*first);
            }
        });
        null::WhenMessageBox([&shown](const null::MessageBoxSeen& box) {
            shown.report = true;
            shown.text = box.text;
            shown.caption = box.caption;
            shown.reportLeftToRight = !box.rightToLeft;
            shown.opener = box.opener;
            return mrOk;
        });
        null::Click(*form->suiButton1);
        null::Reset(); // what the click did not open is not waited for
        return shown;
    }

    std::unique_ptr<TForm1> form;
};

TEST_F(Unit1, TheFieldHasTheFocusWhenTheWindowIsShown) {
    EXPECT_EQ(null::FocusedControl(), form->Edit1);
    EXPECT_EQ(form->Edit1->Text(), "");
}

TEST_F(Unit1, KeyFilterPassesUpToNineAndBeepsForTheRest) {
    for (char32_t c = 32; c <= 255; ++c) {
        form->Edit1->Clear();
        const int beeps = null::BeepCount();
        null::Type(std::u32string(1, c));
        const bool passes = c <= U'9';
        EXPECT_EQ(form->Edit1->Text(), passes ? std::string(1, char(c)) : std::string())
            << "code " << unsigned(c);
        EXPECT_EQ(null::BeepCount() - beeps, passes ? 0 : 1) << "code " << unsigned(c);
    }
    form->Edit1->Clear();
    for (char32_t c : std::u32string(U"شپکگی۱١\u007F😀")) {
        const int beeps = null::BeepCount();
        null::Type(std::u32string(1, c));
        EXPECT_EQ(null::BeepCount() - beeps, 1) << unsigned(c);
    }
    EXPECT_EQ(form->Edit1->Text(), "");
}

// Control characters are below "9": the filter lets them through to the edit's own meaning.
TEST_F(Unit1, EditingKeysPassTheFilterWithoutBeeping) {
    const int beeps = null::BeepCount();
    null::Type(U"12345");
    null::Press(vkBack);
    null::Press(vkHome);
    null::Press(vkDelete);
    EXPECT_EQ(form->Edit1->Text(), "234");
    null::Press('A', ssCtrl);
    null::Press('C', ssCtrl);
    null::Press(vkEnd);
    null::Press('V', ssCtrl);
    EXPECT_EQ(form->Edit1->Text(), "234234");
    EXPECT_EQ(null::BeepCount(), beeps);
}

TEST_F(Unit1, TakesAtMostFifteenCharactersTypedOrPasted) {
    null::Type(U"1234567890123456");
    EXPECT_EQ(form->Edit1->Text(), "123456789012345");
    form->Edit1->Clear();
    null::SetClipboard("99999999999999999999");
    null::Press('V', ssCtrl);
    EXPECT_EQ(form->Edit1->Text(), "999999999999999");
}

TEST_F(Unit1, ClickWithAnEmptyFieldShowsNothing) {
    const Shown shown = Click();
    EXPECT_FALSE(shown.result);
    EXPECT_FALSE(shown.report);
}

struct ResultCase {
    std::u32string typed;
    std::string shown;
};

class Results : public Unit1, public testing::WithParamInterface<ResultCase> {};

// The result window belongs to the main window; closed by its button or its own close, it gives
// the focus back to the control that had it: the button, which the click focused.
TEST_P(Results, ShowTheCheckNumberInTheResultWindowThenGiveTheFocusBack) {
    null::Type(GetParam().typed);
    const std::string typed = form->Edit1->Text();
    for (bool close : {false, true}) {
        const Shown shown = Click(close);
        ASSERT_TRUE(shown.result);
        EXPECT_FALSE(shown.report);
        EXPECT_EQ(shown.text, GetParam().shown);
        EXPECT_EQ(shown.caption, "رقم کنترلي");
        EXPECT_EQ(shown.buttons, std::vector<std::string>{"تائيد"});
        EXPECT_TRUE(shown.buttonFocused);
        EXPECT_EQ(shown.fontColor, clRed);
        EXPECT_EQ(shown.fontHeight, -16);
        EXPECT_EQ(shown.fontStyle, TFontStyles(fsBold));
        EXPECT_EQ(shown.opener, form.get());
        EXPECT_EQ(null::ActiveForm(), form.get());
        EXPECT_EQ(null::FocusedControl(), form->suiButton1);
        EXPECT_EQ(form->Edit1->Text(), typed);
        EXPECT_EQ(form->suiMessageDialog1->Text(), GetParam().shown);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Results,
                         testing::Values(ResultCase{U"12345", "01"}, ResultCase{U"1", "08"},
                                         ResultCase{U"58", "00"},
                                         ResultCase{U"999999999999999", "90"},
                                         ResultCase{U"0012345", "01"}));

// The report is the application's, an English sentence read left to right whatever it quotes;
// the text stays, and so does the last good result.
TEST_F(Unit1, NonDigitsShowOnlyTheErrorReportAndKeepTheText) {
    struct Case {
        std::string text, report;
    };
    null::Type(U"58");
    ASSERT_TRUE(Click().result);
    for (const Case& c : {Case{"12-45", "'-' is not a valid integer value."},
                          Case{"12 45", "' ' is not a valid integer value."},
                          Case{"ش", "'ش' is not a valid integer value."}}) {
        form->Edit1->SetText(c.text);
        const Shown shown = Click();
        EXPECT_TRUE(shown.report) << c.text;
        EXPECT_FALSE(shown.result) << c.text;
        EXPECT_EQ(shown.text, c.report);
        EXPECT_EQ(shown.caption, Application->Title());
        EXPECT_TRUE(shown.reportLeftToRight) << c.text;
        EXPECT_EQ(shown.opener, form.get());
        EXPECT_EQ(form->Edit1->Text(), c.text);
        EXPECT_EQ(form->suiMessageDialog1->Text(), "00");
        EXPECT_EQ(null::FocusedControl(), form->suiButton1) << "the focus is back after the report";
    }
}

// Keyboard only: type, Tab to the button, Space opens the result, Enter answers it, the focus is
// back on the button; Shift+Tab to the field.
TEST_F(Unit1, KeyboardOnlyRoundTrip) {
    null::Type(U"12345");
    null::Press(vkTab);
    ASSERT_EQ(null::FocusedControl(), form->suiButton1);
    std::string text;
    bool buttonFocused = false;
    null::WhenModal([&](TForm& f) {
        const skin::MessageWindowParts parts = skin::PartsOf(f);
        text = parts.text != nullptr ? parts.text->GetText() : "";
        buttonFocused = parts.buttons[0] != nullptr && parts.buttons[0]->Focused();
        null::Press(vkReturn);
    });
    null::Press(vkSpace);
    EXPECT_EQ(text, "01");
    EXPECT_TRUE(buttonFocused);
    EXPECT_TRUE(null::UnendedModalLoops().empty());
    EXPECT_EQ(null::FocusedControl(), form->suiButton1);
    null::Press(vkTab, ssShift);
    EXPECT_EQ(null::FocusedControl(), form->Edit1);
}

} // namespace

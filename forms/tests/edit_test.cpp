// The classic key model of the edit: what reaches OnKeyPress, what dropping and replacing do,
// and the length limit under typing and pasting.
#include "forms/application.h"
#include "forms/qt/testing.h"
#include "testform.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <memory>

using namespace forms;

namespace {

// Strokes here are sent straight to the edit's Qt line, and the tests check the outcome right
// after them, without waiting. Each test starts from a newly loaded form with no length limit.
class EditKeys : public testing::Test {
protected:
    void SetUp() override {
        form.reset(TComponent::Create<TTestForm>(nullptr));
        form->LoadFromResource(TTestForm::StaticClassInfo());
        form->Edit1->SetMaxLength(0);
        form->Show();
        form->Edit1->SetFocus();
        // Gives null when the edit's widget is not a QLineEdit; the fatal failure in SetUp then
        // keeps the test body from running with a null line.
        line = qobject_cast<QLineEdit*>(qt::WidgetOf(*form->Edit1));
        ASSERT_NE(line, nullptr);
    }
    void TearDown() override { form.reset(); }

    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        qt::KeyClick(line, key, mods);
    }
    void Type(char32_t c) { qt::TypeChar(line, c); }
    std::string Text() const { return form->Edit1->Text(); }

    std::unique_ptr<TTestForm> form;
    // Borrowed from the form's edit: fetched again in each SetUp, never deleted here, and not to
    // be used once the form is reset.
    QLineEdit* line = nullptr;
};

TEST_F(EditKeys, EveryPrintableCodeReachesTheHandlerAndIsDroppedAboveNine) {
    for (char32_t c = 32; c <= 255; ++c) {
        if (c == 127) {
            continue; // no key types DEL
        }
        form->keys.clear();
        form->Edit1->Clear();
        Type(c);
        ASSERT_EQ(form->keys, std::u32string(1, c)) << "code " << unsigned(c);
        // '9' is code 57 and the last one kept; ':' is 58 and leaves the text empty. The kept
        // codes are ASCII, so a single char is right as UTF-8.
        const std::string expected = c <= U'9' ? std::string(1, char(c)) : std::string();
        EXPECT_EQ(Text(), expected) << "code " << unsigned(c);
    }
}

TEST_F(EditKeys, PersianAndOtherCharactersAreOneKeyEach) {
    for (char32_t c : std::u32string(U"شپژکگی۱١😀\u200F\uFEFF")) {
        form->keys.clear();
        Type(c);
        EXPECT_EQ(form->keys, std::u32string(1, c)) << unsigned(c);
    }
    // All these characters lie above '9', and the text is not cleared in between, so one check
    // covers the whole loop.
    EXPECT_EQ(Text(), "");
}

struct ControlCase {
    const char* what;
    int key;
    Qt::KeyboardModifiers mods;
    char32_t code; // 0: must not reach the handler
};

// GoogleTest finds this through argument-dependent lookup. The table below has no name generator,
// so its cases are numbered and this label tells them apart.
void PrintTo(const ControlCase& c, std::ostream* os) {
    *os << c.what;
}

class ControlKeys : public EditKeys, public testing::WithParamInterface<ControlCase> {};

TEST_P(ControlKeys, ReachTheHandlerAsClassicCodesOrNotAtAll) {
    const ControlCase& c = GetParam();
    form->Edit1->SetText("12");
    form->keys.clear();
    Key(c.key, c.mods);
    if (c.code == 0) {
        EXPECT_EQ(form->keys, U"");
    } else {
        EXPECT_EQ(form->keys, std::u32string(1, c.code));
    }
}

// Ctrl with a letter gives its place in the alphabet, such as 22 for V. Both Enter keys give 13,
// although Qt has a separate key code for each.
INSTANTIATE_TEST_SUITE_P(
    Table, ControlKeys,
    testing::Values(ControlCase{"Backspace", Qt::Key_Backspace, Qt::NoModifier, 8},
                    ControlCase{"Enter", Qt::Key_Return, Qt::NoModifier, 13},
                    ControlCase{"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, 13},
                    ControlCase{"Escape", Qt::Key_Escape, Qt::NoModifier, 27},
                    ControlCase{"Ctrl+A", Qt::Key_A, Qt::ControlModifier, 1},
                    ControlCase{"Ctrl+C", Qt::Key_C, Qt::ControlModifier, 3},
                    ControlCase{"Ctrl+V", Qt::Key_V, Qt::ControlModifier, 22},
                    ControlCase{"Ctrl+X", Qt::Key_X, Qt::ControlModifier, 24},
                    ControlCase{"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, 26},
                    ControlCase{"Left", Qt::Key_Left, Qt::NoModifier, 0},
                    ControlCase{"Right", Qt::Key_Right, Qt::NoModifier, 0},
                    ControlCase{"Home", Qt::Key_Home, Qt::NoModifier, 0},
                    ControlCase{"End", Qt::Key_End, Qt::NoModifier, 0},
                    ControlCase{"Delete", Qt::Key_Delete, Qt::NoModifier, 0},
                    ControlCase{"F1", Qt::Key_F1, Qt::NoModifier, 0},
                    ControlCase{"Tab", Qt::Key_Tab, Qt::NoModifier, 0}));

TEST_F(EditKeys, EditingKeysKeepTheirMeaning) {
    form->Edit1->SetText("1234");
    // Puts the caret after the 4, so Backspace leaves 123. Home and Delete then leave 23, and the
    // 9 typed after End and Left goes between the two digits.
    line->setCursorPosition(4);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Text(), "123");
    Key(Qt::Key_Home);
    Key(Qt::Key_Delete);
    EXPECT_EQ(Text(), "23");
    Key(Qt::Key_End);
    Key(Qt::Key_Left);
    Type(U'9');
    EXPECT_EQ(Text(), "293");
    Key(Qt::Key_Return);
    EXPECT_EQ(Text(), "293");
}

TEST_F(EditKeys, ClipboardShortcutsWorkThroughTheFilter) {
    form->Edit1->SetText("123");
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "123");
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Text(), "");
    Key(Qt::Key_V, Qt::ControlModifier);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Text(), "123123");
    // One undo takes back one paste, so a single "123" remains of the two.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Text(), "123");
}

TEST_F(EditKeys, PastedTextDoesNotPassTheFilter) {
    QApplication::clipboard()->setText("12ab");
    form->keys.clear();
    Key(Qt::Key_V, Qt::ControlModifier);
    // The handler sees the stroke itself as code 22, hex 16, but none of the pasted characters, so
    // the letters stay.
    EXPECT_EQ(form->keys, U"\x16");
    EXPECT_EQ(Text(), "12ab");
}

TEST_F(EditKeys, HandlerCanReplaceTheKey) {
    form->replace_with = U'7';
    Type(U'a');
    Type(U'ش');
    EXPECT_EQ(Text(), "77");
}

TEST_F(EditKeys, MaxLengthCapsTypingAndPasting) {
    form->Edit1->SetMaxLength(5);
    for (char c : std::string("1234567")) {
        Type(char32_t(c));
    }
    EXPECT_EQ(Text(), "12345");
    form->Edit1->Clear();
    Type(U'9');
    QApplication::clipboard()->setText("0123456789");
    // One of five places is taken, so the paste is cut to 0123.
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Text(), "90123");
}

TEST_F(EditKeys, AnExceptionInTheHandlerIsReportedAndTheKeyDropped) {
    std::vector<std::string> reports;
    Application->OnException = [&](const std::string& m) { reports.push_back(m); };
    form->Edit1->OnKeyPress = [](TObject*, char32_t&) { throw std::runtime_error("boom"); };
    Type(U'1');
    Type(U'2');
    // The hook refers to the local list and would outlive it, so it must be cleared here; TearDown
    // does not do it.
    Application->OnException = nullptr;
    EXPECT_EQ(reports, (std::vector<std::string>{"boom", "boom"}));
    EXPECT_EQ(Text(), "");
}

} // namespace

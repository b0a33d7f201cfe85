// The classic key model of the edit, the same on every backend: what reaches OnKeyPress from
// typed text and from key strokes, what dropping and replacing do, the clipboard shortcuts, and
// the length limit under typing and pasting. Built into each backend's tests with its driver.
#include "edit_driver.h"
#include "forms/application.h"
#include "testform.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

using namespace forms;
using namespace editdriver;

namespace {

// Each test gets its own form, loaded from the resource, so text, recorded keys and a replacement
// key never carry over from one test to the next.
class EditKeys : public testing::Test {
protected:
    void SetUp() override {
        form.reset(TComponent::Create<TTestForm>(nullptr));
        form->LoadFromResource(TTestForm::StaticClassInfo());
        // Zero lifts the length limit, so a limit in the resource cannot cut what a test types.
        form->Edit1->SetMaxLength(0);
        form->Show();
        form->Edit1->SetFocus();
    }
    // The exception hook belongs to the application, not to the form, and one test's hook captures
    // a local by reference, so it must be gone before the next test.
    void TearDown() override {
        form.reset();
        Application->OnException = nullptr;
    }

    // For key strokes, which go to the focused control of the active window.
    void Focus() { ASSERT_TRUE(editdriver::Focus(*form, *form->Edit1)); }
    void Type(const std::u32string& text) { editdriver::Type(*form->Edit1, text); }
    // A stroke, then a 'z', which the handler records and drops: once it has seen the 'z', the
    // stroke has been handled too.
    void Stroke(editdriver::Stroke s) {
        // The stroke may be handled after Press returns, so its effect can't be checked at once.
        // Both strokes go to the focused control, which must still be Edit1 when the 'z' arrives.
        Press(s);
        Press({'Z'});
        ASSERT_TRUE(WaitFor([&] { return !form->keys.empty() && form->keys.back() == U'z'; }))
            << "keys seen: " << form->keys.size();
        form->keys.pop_back();
    }
    std::string Text() const { return form->Edit1->Text(); }

    std::unique_ptr<TTestForm> form;
};

TEST_F(EditKeys, EveryPrintableCodeReachesTheHandlerAndIsDroppedAboveNine) {
    // Codes up to '9' (57) stay and the rest are dropped: '0' is 48 and ends up in the text, 'A'
    // is 65 and leaves it empty. The kept codes are ASCII, so one char is their whole UTF-8 form.
    for (char32_t c = 32; c <= 255; ++c) {
        if (c == 127) {
            continue; // no key types DEL
        }
        form->keys.clear();
        form->Edit1->Clear();
        Type(std::u32string(1, c));
        ASSERT_EQ(form->keys, std::u32string(1, c)) << "code " << unsigned(c);
        const std::string expected = c <= U'9' ? std::string(1, char(c)) : std::string();
        EXPECT_EQ(Text(), expected) << "code " << unsigned(c);
    }
}

TEST_F(EditKeys, PersianAndOtherCharactersAreOneKeyEach) {
    // The emoji is two UTF-16 units where the system delivers those; the handler sees it whole.
    for (char32_t c : std::u32string(U"شپژکگی۱١😀\u200F\uFEFF")) {
        form->keys.clear();
        Type(std::u32string(1, c));
        EXPECT_EQ(form->keys, std::u32string(1, c)) << unsigned(c);
    }
    EXPECT_EQ(Text(), "");
}

struct Replacement {
    char32_t with;
    std::u32string typed;
    std::string text;
};

TEST_F(EditKeys, HandlerCanReplaceTheKey) {
    // The replacement is not filtered in turn: 'ش' lies above '9' and still lands in the text. In
    // the first case both typed characters become '7', hence "77".
    for (const Replacement& r : {Replacement{U'7', U"aش", "77"}, Replacement{U'ش', U"1", "ش"},
                                 Replacement{U'😀', U"1", "😀"}}) {
        SCOPED_TRACE(r.text);
        form->Edit1->Clear();
        form->replace_with = r.with;
        Type(r.typed);
        EXPECT_EQ(Text(), r.text);
    }
}

struct StrokeCase {
    const char* what;
    editdriver::Stroke stroke;
    char32_t code; // 0: must not reach the handler
};

void PrintTo(const StrokeCase& c, std::ostream* os) {
    *os << c.what;
}

class KeyStrokes : public EditKeys, public testing::WithParamInterface<StrokeCase> {};

TEST_P(KeyStrokes, ReachTheHandlerAsClassicCodesOrNotAtAll) {
    const StrokeCase& c = GetParam();
    Focus();
    form->Edit1->SetText("12");
    form->keys.clear();
    Stroke(c.stroke);
    EXPECT_EQ(form->keys, c.code == 0 ? std::u32string() : std::u32string(1, c.code));
}

// A Ctrl+letter stroke arrives as the letter's place in the alphabet: A is 1, C 3, V 22, X 24, Z
// 26, and Shift makes no difference to Ctrl+A. Arrows, Home, End, Delete, F1 and Shift alone send
// no code.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyStrokes,
    testing::Values(StrokeCase{"Backspace", {kBackspace}, 8}, StrokeCase{"Enter", {kEnter}, 13},
                    StrokeCase{"keypad Enter", {kKeypadEnter}, 13},
                    StrokeCase{"Escape", {kEscape}, 27}, StrokeCase{"Ctrl+A", {'A', true}, 1},
                    StrokeCase{"Ctrl+C", {'C', true}, 3}, StrokeCase{"Ctrl+V", {'V', true}, 22},
                    StrokeCase{"Ctrl+X", {'X', true}, 24}, StrokeCase{"Ctrl+Z", {'Z', true}, 26},
                    StrokeCase{"Shift+Ctrl+A", {'A', true, true}, 1}, StrokeCase{"a", {'A'}, U'a'},
                    StrokeCase{"Shift+a", {'A', false, true}, U'A'}, StrokeCase{"Left", {kLeft}, 0},
                    StrokeCase{"Right", {kRight}, 0}, StrokeCase{"Home", {kHome}, 0},
                    StrokeCase{"End", {kEnd}, 0}, StrokeCase{"Delete", {kDelete}, 0},
                    StrokeCase{"F1", {kF1}, 0}, StrokeCase{"Shift", {kShift}, 0}),
    [](const testing::TestParamInfo<StrokeCase>& info) {
        // GoogleTest wants letters, digits and underscores in test names, so "Shift+Ctrl+A"
        // becomes Shift_Ctrl_A. Two labels must not end up alike, as the names have to be unique.
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), '+', '_');
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(EditKeys, TabMovesAlongTheTabOrderAndTypesNothing) {
    Focus();
    form->keys.clear();
    // Press rather than Stroke: once Tab has moved the focus, the marker 'z' would go to Edit2.
    // The focus change itself is what to wait for.
    Press({kTab});
    ASSERT_TRUE(WaitFor([&] { return form->Edit2->Focused(); }));
    Press({kTab, false, true});
    ASSERT_TRUE(WaitFor([&] { return form->Edit1->Focused(); }));
    EXPECT_EQ(form->keys, U"");
    EXPECT_EQ(form->Edit2->Text(), "");
}

TEST_F(EditKeys, EditingKeysKeepTheirMeaning) {
    Focus();
    // The text goes from 1234 to 123 with Backspace at the end, to 23 with Delete at the start,
    // then to 293 with the caret between 2 and 3. End comes first, so the test does not depend on
    // where SetText leaves the caret.
    form->Edit1->SetText("1234");
    Stroke({kEnd});
    Stroke({kBackspace});
    EXPECT_EQ(Text(), "123");
    Stroke({kHome});
    Stroke({kDelete});
    EXPECT_EQ(Text(), "23");
    Stroke({kEnd});
    Stroke({kLeft});
    Type(U"9");
    EXPECT_EQ(Text(), "293");
    Stroke({kEnter});
    Stroke({kEscape});
    EXPECT_EQ(Text(), "293");
    // Ctrl+A selects the whole text, which what is typed next replaces.
    Stroke({'A', true});
    Type(U"5");
    EXPECT_EQ(Text(), "5");
}

TEST_F(EditKeys, ClipboardShortcutsWorkThroughTheFilter) {
    Focus();
    form->Edit1->SetText("123");
    Stroke({'A', true});
    Stroke({'C', true});
    EXPECT_EQ(Clipboard(), "123");
    // Copying leaves the selection in place, so Ctrl+X cuts the whole text. Two pastes then give
    // "123123", and one undo takes back the second paste alone.
    Stroke({'X', true});
    EXPECT_EQ(Text(), "");
    Stroke({'V', true});
    Stroke({'V', true});
    EXPECT_EQ(Text(), "123123");
    Stroke({'Z', true});
    EXPECT_EQ(Text(), "123");
}

TEST_F(EditKeys, PastedTextDoesNotPassTheFilter) {
    Focus();
    SetClipboard("12ab");
    form->keys.clear();
    Stroke({'V', true});
    // Ctrl+V itself passes the handler as code 22 (hex 16); the pasted 'a' and 'b' do not, though
    // typed they would be dropped.
    EXPECT_EQ(form->keys, U"\x16");
    EXPECT_EQ(Text(), "12ab");
}

TEST_F(EditKeys, MaxLengthCapsTypingAndPasting) {
    Focus();
    form->Edit1->SetMaxLength(5);
    Type(U"1234567");
    EXPECT_EQ(Text(), "12345");
    form->Edit1->Clear();
    Type(U"9");
    SetClipboard("0123456789");
    // The 9 leaves room for four characters, so 0123 goes in. The paste command that follows finds
    // the field full and adds nothing.
    Stroke({'V', true});
    EXPECT_EQ(Text(), "90123");
    PasteCommand(*form->Edit1);
    EXPECT_EQ(Text(), "90123");
    form->Edit1->SetMaxLength(0);
    Type(U"4567");
    EXPECT_EQ(Text(), "901234567");
}

// A spreadsheet cell copies as "12345\r\n": the one-line field keeps the first line, after the
// text there or over a selection, and the length limit then holds. Tabs are characters and stay.
TEST_F(EditKeys, PasteKeepsTheFirstLine) {
    struct Case {
        const char* what;
        std::string clip;
        bool overSelection; // of "1290"; else after "12"
        const char* expected;
    };
    // The limit of 15 set below leaves 13 characters after "12", so the last clip of 16 digits
    // loses its final three. An empty first line still replaces the selection and leaves the field
    // empty.
    const Case cases[] = {
        {"trailing LF", "345\n", false, "12345"},
        {"CR LF, then more", "345\r\n678", false, "12345"},
        {"lone CR", "345\r678", false, "12345"},
        {"tab stays", "3\t4\n5", false, "123\t4"},
        {"over a selection", "5\n6", true, "5"},
        {"empty first line over a selection", "\r\n6", true, ""},
        {"cut to the limit", "3456789012345678\n", false, "123456789012345"},
    };
    form->Edit1->SetMaxLength(15);
    Focus();
    for (const bool byKey : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(byKey ? "Ctrl+V, " : "paste command, ") + c.what);
            form->Edit1->SetText(c.overSelection ? "1290" : "");
            if (c.overSelection) {
                form->Edit1->SelectAll();
            } else {
                // Typing "12" rather than setting it puts the caret after it, where the paste must
                // go.
                Type(U"12");
            }
            SetClipboard(c.clip);
            if (byKey) {
                // No expected text equals the text before the paste, so the wait cannot succeed
                // until the key has been handled.
                Press({'V', true});
                EXPECT_TRUE(WaitFor([&] { return form->Edit1->Text() == c.expected; }))
                    << form->Edit1->Text();
            } else {
                PasteCommand(*form->Edit1);
                EXPECT_EQ(form->Edit1->Text(), c.expected);
            }
        }
    }
}

TEST_F(EditKeys, AnExceptionInTheHandlerIsReportedAndTheKeyDropped) {
    std::vector<std::string> reports;
    // The edit's handler below throws for both keys, so two reports mean that the first exception
    // did not stop the second key.
    Application->OnException = [&](const std::string& m) { reports.push_back(m); };
    form->Edit1->OnKeyPress = [](TObject*, char32_t&) { throw std::runtime_error("boom"); };
    Type(U"12");
    EXPECT_EQ(reports, (std::vector<std::string>{"boom", "boom"}));
    EXPECT_EQ(Text(), "");
}

} // namespace

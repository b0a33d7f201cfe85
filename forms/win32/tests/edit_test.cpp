// The classic key model on the system's EDIT control: what reaches OnKeyPress through WM_CHAR
// and through real key strokes, what dropping and replacing do, and the length limit.
#include "forms/application.h"
#include "support.h"
#include "testform.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

using namespace forms;
using namespace win32test;

namespace {

class EditKeys : public testing::Test {
protected:
    void SetUp() override {
        form.reset(TComponent::Create<TTestForm>(nullptr));
        form->LoadFromResource(TTestForm::StaticClassInfo());
        // Zero means no limit, so text length plays no part except where a test sets one.
        form->Edit1->SetMaxLength(0);
        form->Show();
        edit = win32::WindowOf(form->Edit1->Impl());
        ASSERT_NE(edit, nullptr);
        form->Edit1->SetFocus();
        Application->ProcessMessages();
    }
    void TearDown() override {
        form.reset();
        // Application outlives the test, while a handler set by one may refer to its local
        // variables, so it must not stay.
        Application->OnException = nullptr;
    }

    // As the system delivers a typed character: one WM_CHAR per UTF-16 unit.
    void Type(const std::u16string& chars) {
        for (char16_t c : chars) {
            SendMessageW(edit, WM_CHAR, WPARAM(c), 1);
        }
    }
    std::string Text() const { return form->Edit1->Text(); }

    std::unique_ptr<TTestForm> form;
    HWND edit = nullptr;
};

// The form's handler records each key and drops those above '9': code 57 stays in the text, code
// 58 (':') is seen but leaves it empty. The edit is cleared each round, so the text holds one
// character at most.
TEST_F(EditKeys, EveryPrintableCodeReachesTheHandlerAndIsDroppedAboveNine) {
    for (char32_t c = 32; c <= 255; ++c) {
        if (c == 127) {
            continue; // no key types DEL
        }
        form->keys.clear();
        form->Edit1->Clear();
        Type(std::u16string(1, char16_t(c)));
        ASSERT_EQ(form->keys, std::u32string(1, c)) << "code " << unsigned(c);
        const std::string expected = c <= U'9' ? std::string(1, char(c)) : std::string();
        EXPECT_EQ(Text(), expected) << "code " << unsigned(c);
    }
}

TEST_F(EditKeys, PersianAndOtherCharactersAreOneKeyEach) {
    // The emoji comes as two surrogate halves; the handler sees it whole.
    for (char32_t c : std::u32string(U"شپژکگی۱١😀\u200F\uFEFF")) {
        form->keys.clear();
        if (c < 0x10000) {
            Type(std::u16string(1, char16_t(c)));
        } else {
            const char32_t v = c - 0x10000;
            Type({char16_t(0xD800 + (v >> 10)), char16_t(0xDC00 + (v & 0x3FF))});
        }
        EXPECT_EQ(form->keys, std::u32string(1, c)) << unsigned(c);
    }
    // The loop never clears the text, so this one check covers all the characters: each lies above
    // '9' and must have been dropped.
    EXPECT_EQ(Text(), "");
}

struct Replacement {
    char32_t with;
    std::u16string typed;
    std::string text;
};

// The replacement is what counts, not the key typed: 'a' would be dropped, yet with '7' as the
// replacement two keys give "77". The last case turns one typed unit into a character of two.
TEST_F(EditKeys, HandlerCanReplaceTheKey) {
    for (const Replacement& r : {Replacement{U'7', u"aش", "77"}, Replacement{U'ش', u"1", "ش"},
                                 Replacement{U'😀', u"1", "😀"}}) {
        SCOPED_TRACE(r.text);
        form->Edit1->Clear();
        form->replace_with = r.with;
        Type(r.typed);
        EXPECT_EQ(Text(), r.text);
    }
}

// Real key strokes: the input queue, TranslateMessage, then WM_CHAR or nothing.
struct StrokeCase {
    const char* what;
    std::vector<WORD> chord;
    char32_t code; // 0: must not reach the handler
};

// GoogleTest finds this by the argument's type and prints the name instead of the raw bytes of the
// struct.
void PrintTo(const StrokeCase& c, std::ostream* os) {
    *os << c.what;
}

class KeyStrokes : public EditKeys, public testing::WithParamInterface<StrokeCase> {};

TEST_P(KeyStrokes, ReachTheHandlerAsClassicCodesOrNotAtAll) {
    const StrokeCase& c = GetParam();
    SetForegroundWindow(win32::WindowOf(form->Impl()));
    SetFocus(edit);
    // Injected strokes go to whichever window has the focus when they are handled, so nothing is
    // sent before the edit has it.
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == edit; }));
    form->Edit1->SetText("12");
    form->keys.clear();
    SendChord(c.chord);
    // A digit after the key: once the handler has seen it, the key has been handled too.
    SendCharacter(L'5');
    ASSERT_TRUE(PumpUntil([&] { return !form->keys.empty() && form->keys.back() == U'5'; }))
        << "keys seen: " << form->keys.size();
    // Takes the marker digit off again, so that what remains came from the stroke under test
    // alone.
    form->keys.pop_back();
    EXPECT_EQ(form->keys, c.code == 0 ? std::u32string() : std::u32string(1, c.code));
}

// Ctrl with a letter gives the letter's place in the alphabet, A = 1 and V = 22, with or without
// Shift. The keys with code 0 produce no WM_CHAR.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyStrokes,
    testing::Values(
        StrokeCase{"Backspace", {VK_BACK}, 8}, StrokeCase{"Enter", {VK_RETURN}, 13},
        StrokeCase{"Escape", {VK_ESCAPE}, 27}, StrokeCase{"Ctrl+A", {VK_CONTROL, 'A'}, 1},
        StrokeCase{"Ctrl+C", {VK_CONTROL, 'C'}, 3}, StrokeCase{"Ctrl+V", {VK_CONTROL, 'V'}, 22},
        StrokeCase{"Ctrl+X", {VK_CONTROL, 'X'}, 24}, StrokeCase{"Ctrl+Z", {VK_CONTROL, 'Z'}, 26},
        StrokeCase{"Shift+Ctrl+A", {VK_SHIFT, VK_CONTROL, 'A'}, 1}, StrokeCase{"a", {'A'}, U'a'},
        StrokeCase{"Shift+a", {VK_SHIFT, 'A'}, U'A'}, StrokeCase{"Left", {VK_LEFT}, 0},
        StrokeCase{"Right", {VK_RIGHT}, 0}, StrokeCase{"Home", {VK_HOME}, 0},
        StrokeCase{"End", {VK_END}, 0}, StrokeCase{"Delete", {VK_DELETE}, 0},
        StrokeCase{"F1", {VK_F1}, 0}, StrokeCase{"Shift", {VK_SHIFT}, 0}),
    [](const testing::TestParamInfo<StrokeCase>& info) {
        std::string name = info.param.what;
        // Test names may hold only letters, digits and underscores: "Shift+Ctrl+A" becomes
        // "Shift_Ctrl_A".
        std::replace(name.begin(), name.end(), '+', '_');
        return name;
    });

TEST_F(EditKeys, TabMovesAlongTheTabOrderAndTypesNothing) {
    SetForegroundWindow(win32::WindowOf(form->Impl()));
    SetFocus(edit);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == edit; }));
    form->keys.clear();
    SendChord({VK_TAB});
    // Wait for the first move before sending the second chord, as strokes are handled only when
    // messages are pumped.
    ASSERT_TRUE(PumpUntil([&] { return form->Edit2->Focused(); }));
    SendChord({VK_SHIFT, VK_TAB});
    ASSERT_TRUE(PumpUntil([&] { return form->Edit1->Focused(); }));
    EXPECT_EQ(form->keys, U"");
    EXPECT_EQ(form->Edit2->Text(), "");
}

TEST_F(EditKeys, EditingKeysKeepTheirMeaning) {
    form->Edit1->SetText("1234");
    SendMessageW(edit, EM_SETSEL, 4, 4);
    Type(u"\b");
    EXPECT_EQ(Text(), "123");
    SendMessageW(edit, EM_SETSEL, 0, 0);
    // Delete has no character code, so it comes as a key-down message, while Backspace above is
    // the character 8. With the caret at 0 it removes the "1" of "123".
    SendMessageW(edit, WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(Text(), "23");
    Type(u"\r\x1B");
    EXPECT_EQ(Text(), "23");
}

// The handler sees the single code 0x16 and never the pasted characters, so "ab" stays although
// typing it would have been dropped.
TEST_F(EditKeys, PastedTextDoesNotPassTheFilter) {
    SetClipboardText(L"12ab");
    form->keys.clear();
    Type(u"\x16"); // Ctrl+V
    EXPECT_EQ(form->keys, U"\x16");
    EXPECT_EQ(Text(), "12ab");
}

TEST_F(EditKeys, MaxLengthCapsTypingAndPasting) {
    form->Edit1->SetMaxLength(5);
    Type(u"1234567");
    EXPECT_EQ(Text(), "12345");
    form->Edit1->Clear();
    Type(u"9");
    // One character is in already, so four of these ten fit: "9" and "0123" make "90123". The
    // WM_PASTE below finds the edit full and adds nothing.
    SetClipboardText(L"0123456789");
    Type(u"\x16");
    EXPECT_EQ(Text(), "90123");
    SendMessageW(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(), "90123");
    form->Edit1->SetMaxLength(0);
    Type(u"4567");
    EXPECT_EQ(Text(), "901234567");
}

// Digits are typed because the form's own handler would keep them, so an empty text shows that the
// exception dropped them. Each key gives its own report, which means the first exception does not
// stop the second key from being handled.
TEST_F(EditKeys, AnExceptionInTheHandlerIsReportedAndTheKeyDropped) {
    std::vector<std::string> reports;
    Application->OnException = [&](const std::string& m) { reports.push_back(m); };
    form->Edit1->OnKeyPress = [](TObject*, char32_t&) { throw std::runtime_error("boom"); };
    Type(u"12");
    EXPECT_EQ(reports, (std::vector<std::string>{"boom", "boom"}));
    EXPECT_EQ(Text(), "");
}

} // namespace

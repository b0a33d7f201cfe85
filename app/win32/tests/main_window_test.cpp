// The main window in this process on Win32: the key filter through WM_CHAR and through real
// input, the 15-character limit, and what a click shows (result window or error report).
#include "app/Unit1.h"
#include "app/win32/tests/programs.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace forms;

namespace wintest {

std::string g_program, g_broken;

} // namespace wintest

using namespace wintest;
using forms::win32::Narrow;

namespace {

// The window a click brought up, read and then answered while its loop runs.
struct Shown {
    bool found = false;
    bool report = false; // the system's message box rather than a form of ours
    std::string caption;
    std::vector<std::string> texts;
    bool mainDisabled = false;
};

class MainWindow : public testing::Test {
protected:
    void SetUp() override {
        Application->Initialize();
        form.reset(TComponent::Create<TForm1>(nullptr));
        form->LoadFromResource(TForm1::StaticClassInfo());
        form->Show();
        edit = win32::WindowOf(form->Edit1->Impl());
        button = win32::WindowOf(form->suiButton1->Impl());
        main = win32::WindowOf(form->Impl());
        ASSERT_NE(edit, nullptr);
        win32::g_beeps = 0;
    }
    void TearDown() override { form.reset(); }

    void Type(const std::u16string& chars) {
        for (char16_t c : chars) {
            SendMessageW(edit, WM_CHAR, WPARAM(c), 1);
        }
    }
    std::string Text() const { return form->Edit1->Text(); }

    // The window comes and goes within the click; `also` does more with it before it is closed.
    Shown Click(const std::function<void(HWND)>& also = {}) {
        Shown shown;
        WhenShown({main}, [&shown, &also, this](HWND w) {
            shown.found = true;
            shown.report = ClassOf(w) == "#32770";
            shown.caption = TextOf(w);
            shown.texts = ChildTexts(w);
            shown.mainDisabled = !IsWindowEnabled(main);
            if (also) {
                also(w);
            }
            if (shown.report) {
                PostMessageW(w, WM_COMMAND, IDOK, 0);
            } else {
                PostMessageW(w, WM_CLOSE, 0, 0);
            }
        });
        SendMessageW(button, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
        SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
        SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
        StopWatching(); // a click that shows nothing leaves its watch waiting
        return shown;
    }

    std::unique_ptr<TForm1> form;
    HWND edit = nullptr, button = nullptr, main = nullptr;
};

struct TypingCase {
    const char* name;
    std::u16string typed;
    std::string text;
    int beeps;
};

TEST_F(MainWindow, TypedCharactersGoThroughTheKeyFilter) {
    const TypingCase cases[] = {
        {"digits", u"0123456789", "0123456789", 0},
        {"letters refused", u"1a2Z3", "123", 2},
        {"punctuation up to 9 kept", u" !-/1", " !-/1", 0},
        {"Persian digits refused", u"\u06F1\u06F2", "", 2},
        {"Backspace acts", u"12\b3", "13", 0},
        {"fifteen at most", u"12345678901234567890", "123456789012345", 0},
        {"Escape and Enter type nothing", u"1\x1B\r2", "12", 0},
    };
    for (const TypingCase& c : cases) {
        SCOPED_TRACE(c.name);
        form->Edit1->Clear();
        win32::g_beeps = 0;
        Type(c.typed);
        EXPECT_EQ(Text(), c.text);
        EXPECT_EQ(win32::g_beeps, c.beeps);
    }
}

// Real key strokes: the system's input queue, TranslateMessage and WM_CHAR.
TEST_F(MainWindow, KeyStrokesFromTheInputQueue) {
    ASSERT_TRUE(MakeForeground(main));
    SetFocus(edit);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == edit; }));
    std::vector<INPUT> inputs;
    for (wchar_t c : std::wstring(L"4x2")) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wScan = c;
        in.ki.dwFlags = KEYEVENTF_UNICODE;
        inputs.push_back(in);
        in.ki.dwFlags |= KEYEVENTF_KEYUP;
        inputs.push_back(in);
    }
    ASSERT_EQ(SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
    PumpUntil([&] { return Text().size() >= 2; });
    EXPECT_EQ(Text(), "42");
    EXPECT_EQ(win32::g_beeps, 1);
}

TEST_F(MainWindow, PastedTextIsCutToFifteen) {
    SetClipboardText(L"11112222333344445555");
    Type(u"\x16"); // Ctrl+V
    EXPECT_EQ(Text(), "111122223333444");
}

// The field's edge is flat, as the system's current fields are: a line of the shadow colour, then
// one of the field's own (the plain EDIT would draw a sunken edge of two shades).
TEST_F(MainWindow, TheFieldHasAFlatEdge) {
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(edit) != FALSE; }));
    RedrawWindow(edit, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    Application->ProcessMessages();
    RECT r;
    GetWindowRect(edit, &r);
    HDC screen = GetDC(nullptr);
    const COLORREF top[2] = {GetPixel(screen, r.left + 20, r.top),
                             GetPixel(screen, r.left + 20, r.top + 1)};
    const COLORREF left[2] = {GetPixel(screen, r.left, r.top + 10),
                              GetPixel(screen, r.left + 1, r.top + 10)};
    ReleaseDC(nullptr, screen);
    for (const COLORREF* edge : {top, left}) {
        EXPECT_EQ(edge[0], GetSysColor(COLOR_BTNSHADOW));
        EXPECT_EQ(edge[1], GetSysColor(COLOR_WINDOW));
    }
}

TEST_F(MainWindow, AClickShowsTheCheckNumberModally) {
    Type(u"12345");
    const Shown s = Click();
    ASSERT_TRUE(s.found);
    EXPECT_FALSE(s.report);
    EXPECT_NE(std::find(s.texts.begin(), s.texts.end(), "01"), s.texts.end());
    EXPECT_TRUE(s.mainDisabled);
    EXPECT_TRUE(IsWindowEnabled(main)) << "enabled again after the result window";
}

// Ctrl+C in the result window copies the check number, as the system's message box copies its
// text; and the window keeps its size: its smallest and largest are that size, and a maximise
// from its window menu leaves it as it is.
TEST_F(MainWindow, TheResultWindowCopiesItsNumberAndKeepsItsSize) {
    ASSERT_TRUE(MakeForeground(main));
    Type(u"12345");
    SetClipboardText(L"before");
    std::wstring copied;
    RECT before{}, after{};
    MINMAXINFO limits{};
    bool zoomed = true;
    const Shown s = Click([&](HWND w) {
        SendChord({VK_CONTROL, 'C'});
        PumpUntil([] { return ClipboardText() == L"01"; });
        copied = ClipboardText();
        GetWindowRect(w, &before);
        SendMessageW(w, WM_GETMINMAXINFO, 0, LPARAM(&limits));
        SendMessageW(w, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        zoomed = IsZoomed(w) != FALSE;
        GetWindowRect(w, &after);
    });
    ASSERT_TRUE(s.found);
    EXPECT_EQ(copied, L"01");
    const LONG width = before.right - before.left, height = before.bottom - before.top;
    EXPECT_EQ(limits.ptMinTrackSize.x, width);
    EXPECT_EQ(limits.ptMinTrackSize.y, height);
    EXPECT_EQ(limits.ptMaxTrackSize.x, width);
    EXPECT_EQ(limits.ptMaxTrackSize.y, height);
    EXPECT_FALSE(zoomed);
    EXPECT_TRUE(EqualRect(&before, &after))
        << after.right - after.left << "x" << after.bottom - after.top;
}

TEST_F(MainWindow, ANonDigitGivesTheErrorReport) {
    Type(u"12-45");
    const Shown s = Click();
    ASSERT_TRUE(s.found);
    EXPECT_TRUE(s.report);
    EXPECT_EQ(s.caption, Application->Title());
    EXPECT_NE(std::find(s.texts.begin(), s.texts.end(), "'-' is not a valid integer value."),
              s.texts.end());
    EXPECT_EQ(Text(), "12-45");
}

// What shows nothing between the quotes is named by its code point; a visible character keeps
// the sentence as it was.
TEST_F(MainWindow, APastedInvisibleCharacterIsNamedInTheReport) {
    const struct {
        const wchar_t* pasted;
        const char* shown;
    } cases[] = {
        {L"\u200E"
         L"12",
         "'U+200E' is not a valid integer value."},
        {L"1\u200F", "'U+200F' is not a valid integer value."},
        {L"1\u200C"
         L"2",
         "'U+200C' is not a valid integer value."},
        {L"1\t2", "'U+0009' is not a valid integer value."},
        {L"1\u00A0", "'\u00A0' is not a valid integer value."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        form->Edit1->Clear();
        SetClipboardText(c.pasted);
        Type(u"\x16"); // Ctrl+V
        const Shown s = Click();
        ASSERT_TRUE(s.report);
        EXPECT_NE(std::find(s.texts.begin(), s.texts.end(), c.shown), s.texts.end())
            << testing::PrintToString(s.texts);
    }
}

TEST_F(MainWindow, AnEmptyFieldShowsNothing) {
    const Shown s = Click();
    EXPECT_FALSE(s.found);
}

// Keyboard only, through the input queue: type, Tab to the button, Space, answer the window
// with a key, Shift+Tab back to the field and type a second identifier. Come in by the keyboard,
// the field has its text selected, so the second result is the second identifier's alone (58
// gives 00; kept after the first it would be 1234558, which gives 70).
TEST_F(MainWindow, KeyboardOnlyRoundTrip) {
    struct Answered {
        bool shown = false, report = false;
        std::vector<std::string> texts;
    };
    // Space on the focused button; the window it opens is read, then answered by `answer`.
    const auto press = [&](WORD answer) {
        Answered a;
        WhenShown({main}, [&](HWND w) {
            a.shown = true;
            a.report = ClassOf(w) == "#32770";
            a.texts = ChildTexts(w);
            SendChord({answer});
        });
        SendChord({VK_SPACE});
        EXPECT_TRUE(PumpUntil([&] { return a.shown && VisibleWindows().size() == 1; }));
        StopWatching();
        return a;
    };
    const auto shows = [](const Answered& a, const std::string& text) {
        return std::find(a.texts.begin(), a.texts.end(), text) != a.texts.end();
    };
    const struct {
        const char* name;
        std::wstring typed;
        const char* shown; // the result, or the error report's message
        WORD answer;       // the key that closes the window shown
    } cases[] = {
        {"result window, Escape", L"12345", "01", VK_ESCAPE},
        {"result window, Space on its button", L"12345", "01", VK_SPACE},
        {"error report, Enter on OK", L"5-", "'-' is not a valid integer value.", VK_RETURN},
    };
    SetForegroundWindow(main);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == edit; })) << "the field has the focus";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form->Edit1->Clear();
        for (wchar_t ch : c.typed) {
            SendCharacter(ch);
        }
        ASSERT_TRUE(PumpUntil([&] { return Text() == Narrow(c.typed); })) << Text();
        SendChord({VK_TAB});
        ASSERT_TRUE(PumpUntil([&] { return GetFocus() == button; }));
        const Answered first = press(c.answer);
        EXPECT_TRUE(first.shown);
        EXPECT_EQ(first.report, c.typed == L"5-");
        EXPECT_TRUE(shows(first, c.shown));

        EXPECT_TRUE(PumpUntil([&] { return GetFocus() == button; }))
            << "the focus is back on the button";
        SendChord({VK_SHIFT, VK_TAB});
        EXPECT_TRUE(PumpUntil([&] { return GetFocus() == edit; }));
        for (wchar_t ch : std::wstring(L"58")) {
            SendCharacter(ch);
        }
        EXPECT_TRUE(PumpUntil([&] { return Text() == "58"; })) << Text();
        SendChord({VK_TAB});
        ASSERT_TRUE(PumpUntil([&] { return GetFocus() == button; }));
        const Answered second = press(VK_ESCAPE);
        EXPECT_FALSE(second.report);
        EXPECT_TRUE(shows(second, "00")) << "the second identifier's result alone";
        EXPECT_FALSE(shows(second, "70"));
        SendChord({VK_SHIFT, VK_TAB});
        ASSERT_TRUE(PumpUntil([&] { return GetFocus() == edit; }));
    }
}

// A click into the field places the caret where it was clicked and selects nothing: only the
// keyboard's way in selects the text.
TEST_F(MainWindow, AClickIntoTheFieldSelectsNothing) {
    ASSERT_TRUE(MakeForeground(main));
    form->Edit1->SetText("12345");
    SetFocus(button);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == button; }));
    RECT r;
    GetWindowRect(edit, &r);
    SetCursorPos(r.left + 6, (r.top + r.bottom) / 2);
    INPUT in[2] = {};
    for (int i = 0; i < 2; ++i) {
        in[i].type = INPUT_MOUSE;
        in[i].mi.dwFlags = i == 0 ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    }
    ASSERT_EQ(SendInput(2, in, sizeof(INPUT)), 2u);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == edit; }));
    DWORD start = 0, end = 0;
    Application->ProcessMessages();
    SendMessageW(edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    EXPECT_EQ(start, end) << "selected " << start << " to " << end;
    EXPECT_LT(start, 5u) << "the caret is where the field was clicked, near its left end";
}

// The window activated again, by the system or a click on its title bar, gives the focus back to
// the control that had it.
TEST_F(MainWindow, ActivatedAgainTheFocusComesBack) {
    HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 500, 500, 80, 40,
                                 nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    const struct {
        const char* name;
        bool click; // on the title bar, else the system activates the window
    } cases[] = {{"activated", false}, {"title bar clicked", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetForegroundWindow(main);
        SetFocus(button);
        ASSERT_TRUE(PumpUntil([&] { return GetFocus() == button; }));
        SetForegroundWindow(other);
        ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == other; }));
        if (c.click) {
            const TPoint at = form->suiForm1->ClientToScreen({150, 10});
            SetCursorPos(at.x, at.y);
            INPUT in[2] = {};
            for (int i = 0; i < 2; ++i) {
                in[i].type = INPUT_MOUSE;
                in[i].mi.dwFlags = i == 0 ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
            }
            ASSERT_EQ(SendInput(2, in, sizeof(INPUT)), 2u);
        } else {
            SetForegroundWindow(main);
        }
        EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() == main; }));
        EXPECT_TRUE(PumpUntil([&] { return GetFocus() == button; }));
    }
    DestroyWindow(other);
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc > 1) {
        g_program = argv[1];
    }
    if (argc > 2) {
        g_broken = argv[2];
    }
    // The tests that watch the program from outside pump this process's messages through the
    // application too, whichever test runs first (or alone).
    Application->Initialize();
    return RUN_ALL_TESTS();
}

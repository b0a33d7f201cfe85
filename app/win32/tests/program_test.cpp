// The real depositor-check.exe, started as a user starts it: its window found and read, its end by
// closing, by the session ending, and a damaged description's report and exit code 1.
#include "app/win32/tests/programs.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <tlhelp32.h>

using namespace wintest;

namespace {

const char* const kCaption = "رقم کنترلي شناسه واريز کننده";

TEST(Program, ShowsItsWindowAndEndsWithZeroWhenClosed) {
    ASSERT_FALSE(g_program.empty());
    Program p(g_program);
    ASSERT_TRUE(p.Started());
    HWND w = p.WaitForWindow("FormsForm");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(TextOf(w), kCaption);
    const std::vector<std::string> texts = ChildTexts(w);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "شناسه واريز کننده"), texts.end());
    PostMessageW(w, WM_CLOSE, 0, 0);
    EXPECT_EQ(p.ExitCode(), 0);
}

// The names of the modules loaded in a process, in lower case.
std::vector<std::wstring> ModulesOf(DWORD process) {
    std::vector<std::wstring> names;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, process);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return names;
    }
    MODULEENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Module32FirstW(snapshot, &entry); more;
         more = Module32NextW(snapshot, &entry)) {
        std::wstring name = entry.szModule;
        CharLowerW(name.data());
        names.push_back(name);
    }
    CloseHandle(snapshot);
    return names;
}

// The window's controls are user32's own: the common controls library, which would cost every
// start its loading and a megabyte, is left to the message boxes that ask for it.
TEST(Program, ComesUpWithoutTheCommonControlsLibrary) {
    Program p(g_program);
    HWND w = p.WaitForWindow("FormsForm");
    ASSERT_NE(w, nullptr);
    const std::vector<std::wstring> modules = ModulesOf(p.ProcessId());
    ASSERT_NE(std::find(modules.begin(), modules.end(), L"user32.dll"), modules.end());
    EXPECT_EQ(std::find(modules.begin(), modules.end(), L"comctl32.dll"), modules.end());
    PostMessageW(w, WM_CLOSE, 0, 0);
    EXPECT_EQ(p.ExitCode(), 0);
}

// Minimised, the program is its task-bar button: the application window minimised, the main
// window hidden until it is restored.
TEST(Program, ItsWindowComesUpAsItWasStarted) {
    struct Case {
        WORD show;
        bool minimised, maximised;
    };
    for (const Case& c : {Case{SW_SHOWMINNOACTIVE, true, false},
                          Case{SW_SHOWMAXIMIZED, false, true}, Case{SW_SHOWNORMAL, false, false}}) {
        SCOPED_TRACE(c.show);
        Program p(g_program, c.show);
        HWND app = p.WaitForWindow("FormsApplication");
        ASSERT_NE(app, nullptr);
        EXPECT_EQ(IsIconic(app) != FALSE, c.minimised);
        if (c.minimised) {
            HWND w = p.FindHidden("FormsForm");
            ASSERT_NE(w, nullptr);
            EXPECT_FALSE(IsWindowVisible(w));
            PostMessageW(app, WM_SYSCOMMAND, SC_RESTORE, 0); // a click on the task-bar button
        }
        HWND w = p.WaitForWindow("FormsForm");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(IsZoomed(w) != FALSE, c.maximised);
        PostMessageW(w, WM_CLOSE, 0, 0);
        EXPECT_EQ(p.ExitCode(), 0);
    }
}

// The task-bar button is the application window's: it shows the application title, and the main
// window, which it owns, has no button of its own. What the task bar sends it (minimise, restore,
// close) acts on the main window.
TEST(Program, TheTaskBarButtonShowsTheApplicationTitle) {
    // The pointer is where the task bar is, as when its button is clicked. Over the window, as
    // the display starts with it, the X server would move its input focus with the window's
    // hiding and showing, and Wine, seeing that late, would give the foreground to the desktop.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) - 1);
    Program p(g_program);
    HWND w = p.WaitForWindow("FormsForm");
    ASSERT_NE(w, nullptr);
    HWND app = GetWindow(w, GW_OWNER);
    ASSERT_NE(app, nullptr) << "the main window has a task-bar button of its own";
    EXPECT_EQ(ClassOf(app), "FormsApplication");
    EXPECT_EQ(TextOf(app), "depositor-check");
    EXPECT_TRUE(IsWindowVisible(app));
    EXPECT_EQ(GetWindow(app, GW_OWNER), nullptr);
    EXPECT_FALSE(GetWindowLongPtrW(app, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_APPWINDOW);
    EXPECT_EQ(TextOf(w), kCaption) << "the main window keeps its caption";

    // The program's windows change in its own process: PumpUntil looks again every few ms.
    PostMessageW(w, WM_SYSCOMMAND, SC_MINIMIZE, 0); // the window menu's minimise
    EXPECT_TRUE(PumpUntil([&] { return IsIconic(app) && !IsWindowVisible(w); }))
        << "minimised to the task-bar button";
    PostMessageW(app, WM_SYSCOMMAND, SC_RESTORE, 0); // a click on the button
    EXPECT_TRUE(PumpUntil([&] {
        return !IsIconic(app) && IsWindowVisible(w) && GetForegroundWindow() == w;
    })) << "restored and active";
    PostMessageW(app, WM_SYSCOMMAND, SC_CLOSE, 0); // the button's menu
    EXPECT_EQ(p.ExitCode(), 0);
}

TEST(Program, TheSessionEndingEndsItWithZero) {
    Program p(g_program);
    ASSERT_NE(p.WaitForWindow("FormsForm"), nullptr);
    HWND app = p.FindHidden("FormsApplication");
    ASSERT_NE(app, nullptr);
    EXPECT_TRUE(SendMessageW(app, WM_QUERYENDSESSION, 0, 0)) << "it lets the session end";
    SendMessageW(app, WM_ENDSESSION, TRUE, 0);
    EXPECT_EQ(p.ExitCode(), 0);
}

TEST(Program, ADamagedDescriptionIsReportedAndEndsWithOne) {
    ASSERT_FALSE(g_broken.empty());
    Program p(g_broken);
    HWND box = p.WaitForWindow("#32770");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(TextOf(box), "depositor-check-broken");
    // The report names the description and its line: TFORM1(<line>): unknown property ...
    const std::vector<std::string> texts = ChildTexts(box);
    EXPECT_NE(std::find_if(texts.begin(), texts.end(),
                           [](const std::string& t) {
                               return t.starts_with("TFORM1(") &&
                                      t.find("unknown property 'MaxLenght'") != std::string::npos;
                           }),
              texts.end())
        << ::testing::PrintToString(texts);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(p.ExitCode(), 1);
}

} // namespace

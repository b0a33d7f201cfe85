// Top-level windows on Win32: modal forms and what they disable, window states on a frameless
// form, the window menu, the error report in the system's message box, and the beep.
#include "forms/application.h"
#include "forms/win32/canvas.h"
#include "support.h"
#include "testform.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

using namespace forms;
using namespace win32test;

namespace {

std::unique_ptr<TForm> NewForm() {
    return std::unique_ptr<TForm>(TComponent::Create<TForm>(nullptr));
}

HWND Hwnd(const TControl& c) {
    return win32::WindowOf(c.Impl());
}

class FramelessForm : public testing::Test {
protected:
    void SetUp() override {
        form = NewForm();
        form->SetBorderStyle(TFormBorderStyle::bsNone);
        form->SetBounds(50, 60, 338, 208);
        form->Show();
        ASSERT_TRUE(MakeForeground(Hwnd(*form)));
    }
    TRect WindowRect() const {
        RECT rc{};
        GetWindowRect(Hwnd(*form), &rc);
        return {int(rc.left), int(rc.top), int(rc.right), int(rc.bottom)};
    }
    std::unique_ptr<TForm> form;
};

TEST_F(FramelessForm, HasNoFrameAroundItsClientArea) {
    EXPECT_EQ(form->BoundsRect(), TRect::FromSize(50, 60, 338, 208));
    EXPECT_EQ(WindowRect(), form->BoundsRect());
}

TEST_F(FramelessForm, MaximiseFillsTheWorkAreaAndRestoreGoesBack) {
    form->SetWindowState(TWindowState::wsMaximized);
    PumpUntil([&] { return WindowRect() == TScreen::WorkArea(); });
    EXPECT_EQ(form->WindowState(), TWindowState::wsMaximized);
    EXPECT_EQ(form->BoundsRect(), TScreen::WorkArea());
    EXPECT_EQ(WindowRect(), TScreen::WorkArea());
    form->SetWindowState(TWindowState::wsNormal);
    PumpUntil([&] { return WindowRect() == TRect::FromSize(50, 60, 338, 208); });
    EXPECT_EQ(form->WindowState(), TWindowState::wsNormal);
    EXPECT_EQ(form->BoundsRect(), TRect::FromSize(50, 60, 338, 208));
}

TEST_F(FramelessForm, WindowMenuIsTheSystemMenuWithTheStatesAndActs) {
    std::vector<std::pair<UINT, bool>> items; // command, enabled
    WhenShown({Hwnd(*form)}, [&](HWND menuWindow) {
        HMENU menu = HMENU(SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            const UINT id = GetMenuItemID(menu, i);
            if (id != 0 && id != UINT(-1)) { // not a separator or a submenu
                items.emplace_back(id, !(GetMenuState(menu, UINT(i), MF_BYPOSITION) & MF_GRAYED));
            }
        }
        // Up from nothing chosen is the last entry (close), once more is maximise.
        SendChord({VK_UP});
        SendChord({VK_UP});
        SendChord({VK_RETURN});
    });
    form->ShowWindowMenu(form->ClientToScreen({0, 20}));
    StopWatching();
    PumpUntil([&] { return form->WindowState() == TWindowState::wsMaximized; });
    const std::vector<std::pair<UINT, bool>> expected = {{SC_RESTORE, false}, {SC_MOVE, true},
                                                         {SC_SIZE, true},     {SC_MINIMIZE, true},
                                                         {SC_MAXIMIZE, true}, {SC_CLOSE, true}};
    EXPECT_EQ(items, expected);
    EXPECT_EQ(form->WindowState(), TWindowState::wsMaximized);
}

// What the system's message box showed, read the way a screen reader reads it.
struct Report {
    bool found = false;
    std::string cls, caption;
    std::vector<std::string> texts;
    bool stopIcon = false;
    int buttons = 0;
    HWND owner = nullptr;
    bool ownerDisabled = false;
};

void AnswerReport(Report& r, std::vector<HWND> known) {
    WhenShown(std::move(known), [&r](HWND box) {
        r.found = true;
        r.cls = ClassOf(box);
        r.caption = TextOf(box);
        r.texts = ChildTexts(box);
        r.owner = GetWindow(box, GW_OWNER);
        r.ownerDisabled = r.owner != nullptr && !IsWindowEnabled(r.owner);
        std::pair<Report*, HICON> look{&r, LoadIconW(nullptr, IDI_HAND)};
        EnumChildWindows(
            box,
            [](HWND h, LPARAM p) -> BOOL {
                auto* rep = reinterpret_cast<std::pair<Report*, HICON>*>(p);
                if (ClassOf(h) == "Button" && IsWindowVisible(h)) {
                    ++rep->first->buttons;
                }
                if (ClassOf(h) == "Static" &&
                    HICON(SendMessageW(h, STM_GETICON, 0, 0)) != nullptr &&
                    HICON(SendMessageW(h, STM_GETICON, 0, 0)) == rep->second) {
                    rep->first->stopIcon = true;
                }
                return TRUE;
            },
            LPARAM(&look));
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
}

// As a dialog manager does: the focus goes back to the control that had it when the form is
// activated again after another window (after a modal form or the report: window_contract.cpp).
TEST(Focus, ComesBackToTheControlThatHadItAfterAnotherWindow) {
    auto form = std::unique_ptr<TTestForm>(TComponent::Create<TTestForm>(nullptr));
    form->LoadFromResource(TTestForm::StaticClassInfo());
    form->Show();
    Application->ProcessMessages();
    HWND second = Hwnd(*form->Edit2);
    auto other = NewForm();
    other->SetBounds(350, 320, 200, 120);
    form->Edit2->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == second; }));
    other->Show();
    PumpUntil([&] { return other->Active(); });
    other->Hide();
    form->BringToFront();
    EXPECT_TRUE(PumpUntil([&] { return form->Active() && GetFocus() == second; }));
}

// The report is the system's own message box (what the contract reads of it: window_contract.cpp).
TEST(ErrorReport, IsTheSystemsMessageBox) {
    Report r;
    AnswerReport(r, VisibleWindows());
    Application->HandleException(std::make_exception_ptr(std::runtime_error("x")));
    StopWatching();
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.cls, "#32770");
}

// A form and its controls are put in place a property at a time while a description is read;
// the window shows where it was put last, with the frame it was given last, and so do its
// controls, whether it is shown for the first time or again after it was moved while hidden.
TEST(Placement, AFormAndItsControlsShowWhereTheyWereLastPut) {
    struct Case {
        const char* what;
        TFormBorderStyle border;
        bool shownBefore;
    };
    for (const Case& c : {Case{"framed, first shown", TFormBorderStyle::bsSizeable, false},
                          Case{"frameless, first shown", TFormBorderStyle::bsNone, false},
                          Case{"framed, shown again", TFormBorderStyle::bsSizeable, true},
                          Case{"frameless, shown again", TFormBorderStyle::bsNone, true}}) {
        SCOPED_TRACE(c.what);
        auto form = NewForm();
        if (c.shownBefore) {
            form->SetBounds(200, 200, 150, 100);
            form->Show();
            ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(Hwnd(*form)) != FALSE; }));
            form->Hide();
        }
        auto* edit = TComponent::Create<TEdit>(form.get());
        edit->SetBounds(1, 1, 10, 10);
        edit->SetParent(form.get());
        form->SetBounds(10, 10, 100, 100);
        form->SetBorderStyle(TFormBorderStyle::bsSingle);
        form->SetBorderStyle(c.border);
        form->SetBounds(60, 70, 300, 200);
        edit->SetBounds(20, 30, 120, 24);
        form->Show();
        ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(Hwnd(*form)) != FALSE; }));
        RECT client{};
        GetClientRect(Hwnd(*form), &client);
        MapWindowPoints(Hwnd(*form), nullptr, reinterpret_cast<POINT*>(&client), 2);
        const TRect placed{int(client.left), int(client.top), int(client.right),
                           int(client.bottom)};
        EXPECT_EQ(placed, TRect::FromSize(60, 70, 300, 200));
        RECT frame{};
        GetWindowRect(Hwnd(*form), &frame);
        EXPECT_EQ(EqualRect(&frame, &client) != FALSE, c.border == TFormBorderStyle::bsNone)
            << "a frame only where one was asked for";
        RECT field{};
        GetWindowRect(Hwnd(*edit), &field);
        MapWindowPoints(nullptr, Hwnd(*form), reinterpret_cast<POINT*>(&field), 2);
        const TRect inForm{int(field.left), int(field.top), int(field.right), int(field.bottom)};
        EXPECT_EQ(inForm, TRect::FromSize(20, 30, 120, 24));
    }
}

// The only top-level windows of ours are the application window and the forms: a control that
// has no parent yet is not a window on the desktop, shown or hidden.
TEST(Windows, AControlWithoutAParentIsNoTopLevelWindow) {
    auto owner = NewForm();
    auto* label = TComponent::Create<TLabel>(owner.get());
    auto* edit = TComponent::Create<TEdit>(owner.get());
    std::vector<HWND> windows;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND h, LPARAM out) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(out)->push_back(h);
            return TRUE;
        },
        LPARAM(&windows));
    for (const TControl* c :
         {static_cast<const TControl*>(label), static_cast<const TControl*>(edit)}) {
        EXPECT_EQ(std::find(windows.begin(), windows.end(), GetAncestor(Hwnd(*c), GA_ROOT)),
                  windows.end())
            << c->ClassName();
    }
    for (HWND h : windows) {
        const std::string cls = ClassOf(h);
        if (cls.starts_with("Forms")) {
            EXPECT_TRUE(cls == "FormsApplication" || cls == "FormsForm") << cls;
        }
    }
}

// The backend finds the control behind a window in a table of its own: a window that the system
// destroys (with its parent's) leaves it then, not when its control is deleted, so that no window
// made later with the same handle is taken for it.
TEST(Windows, AWindowTheSystemDestroysNoLongerNamesItsControl) {
    auto form = NewForm();
    auto* edit = TComponent::Create<TEdit>(form.get());
    auto* label = TComponent::Create<TLabel>(form.get());
    edit->SetParent(form.get());
    label->SetParent(form.get());
    const HWND windows[] = {Hwnd(*form), Hwnd(*edit), Hwnd(*label)};
    for (HWND h : windows) {
        ASSERT_NE(win32::ControlOf(h), nullptr) << ClassOf(h);
    }
    DestroyWindow(Hwnd(*form));
    for (HWND h : windows) {
        EXPECT_FALSE(IsWindow(h));
        EXPECT_EQ(win32::ControlOf(h), nullptr);
    }
    form.reset(); // the controls let go of windows that are gone
}

TEST(Application, TitleIsTheExecutablesName) {
    EXPECT_EQ(Application->Title(), "forms_win32_tests");
}

TEST(Application, BeepsAreCountedAndSilentInTests) {
    const int before = win32::g_beeps;
    Beep();
    Beep();
    EXPECT_EQ(win32::g_beeps, before + 2);
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    Application->Initialize();
    return RUN_ALL_TESTS();
}

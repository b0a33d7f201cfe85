// The skin's frame on Win32: what its points are to the system's hit test, and real mouse drags
// through the input queue that the system turns into moving and resizing the window.
#include "app/Unit1.h"
#include "app/win32/tests/programs.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace forms;

namespace {

INPUT MouseAt(POINT p, DWORD flags) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    // Absolute coordinates are in 1/65536 of the screen; rounded up so that they land on p.
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    in.mi.dx = LONG((p.x * 65536 + w - 1) / w);
    in.mi.dy = LONG((p.y * 65536 + h - 1) / h);
    in.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | flags;
    return in;
}

class Frame : public testing::Test {
protected:
    void SetUp() override {
        Application->Initialize();
        form.reset(TComponent::Create<TForm1>(nullptr));
        form->LoadFromResource(TForm1::StaticClassInfo());
        form->SetBounds(100, 80, 338, 208);
        form->Show();
        Application->ProcessMessages();
        hwnd = win32::WindowOf(form->Impl());
        SetForegroundWindow(hwnd);
        Application->ProcessMessages();
        start = WindowRect();
    }
    void TearDown() override { form.reset(); }

    TRect WindowRect() const {
        RECT rc{};
        GetWindowRect(hwnd, &rc);
        return {int(rc.left), int(rc.top), int(rc.right), int(rc.bottom)};
    }
    // A point of the skin panel on the screen; negative coordinates count from its far side.
    POINT OnPanel(TPoint p) const {
        const skin::TsuiForm& panel = *form->suiForm1;
        const TPoint s = panel.ClientToScreen(
            {p.x < 0 ? panel.Width() + p.x : p.x, p.y < 0 ? panel.Height() + p.y : p.y});
        return {s.x, s.y};
    }
    LRESULT HitTest(POINT p) const {
        return SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
    }
    // Presses the left button at `from`, drags by `by` and lets go; returns how far the cursor
    // really went. The drag is sent once the press has been handled: the system takes the mouse
    // for its move loop then, and sooner the release could go to whichever window is under it.
    POINT Drag(POINT from, POINT by) {
        SetCursorPos(from.x, from.y);
        Application->ProcessMessages();
        const POINT to{from.x + by.x, from.y + by.y};
        g_rest = {
            MouseAt({from.x + by.x / 2, from.y + by.y / 2}, 0),
            MouseAt(to, 0),
            MouseAt(to, MOUSEEVENTF_LEFTUP),
        };
        g_sent = false;
        std::vector<INPUT> press = {MouseAt(from, MOUSEEVENTF_LEFTDOWN)};
        EXPECT_EQ(SendInput(1, press.data(), sizeof(INPUT)), 1u);
        // Input comes before timers: this one fires when the press has been taken.
        SetTimer(nullptr, 0, 1, SendRest);
        Settle();
        EXPECT_TRUE(g_sent);
        POINT end{};
        GetCursorPos(&end);
        return {end.x - from.x, end.y - from.y};
    }
    static void CALLBACK SendRest(HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        if (!g_sent) {
            g_sent = true;
            SendInput(UINT(g_rest.size()), g_rest.data(), sizeof(INPUT));
        }
    }
    void Click(POINT at) {
        std::vector<INPUT> inputs = {MouseAt(at, MOUSEEVENTF_LEFTDOWN),
                                     MouseAt(at, MOUSEEVENTF_LEFTUP)};
        EXPECT_EQ(SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
        g_sent = true;
        Settle();
    }
    // Handles messages until what was sent has been taken, the system's move loop included.
    void Settle() {
        for (int i = 0; i < 200; ++i) {
            Application->ProcessMessages();
            if (g_sent && (GetQueueStatus(QS_INPUT) == 0)) {
                return;
            }
            Sleep(5);
        }
        ADD_FAILURE() << "the input was not taken";
    }

    static inline std::vector<INPUT> g_rest;
    static inline bool g_sent = false;
    std::unique_ptr<TForm1> form;
    HWND hwnd = nullptr;
    TRect start;
};

TEST_F(Frame, TheHitTestFollowsThePanel) {
    const struct {
        const char* name;
        TPoint at;
        LRESULT hit;
    } cases[] = {
        {"title bar", {150, 10}, HTCAPTION},
        {"title bar next to the control box", {30, 12}, HTCAPTION},
        {"close button", {-10, 9}, HTCLIENT},
        {"body", {150, 100}, HTCLIENT},
        {"left edge", {0, 100}, HTLEFT},
        {"right edge", {-1, 100}, HTRIGHT},
        {"bottom edge", {150, -1}, HTBOTTOM},
        {"top edge", {150, 0}, HTTOP},
        {"bottom-right corner", {-1, -1}, HTBOTTOMRIGHT},
        {"top-left corner", {0, 0}, HTTOPLEFT},
        {"near a corner along the right edge", {-2, -8}, HTBOTTOMRIGHT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HitTest(OnPanel(c.at)), c.hit);
    }
}

TEST_F(Frame, DraggingTheTitleBarOrAnEdgeMovesOrResizesTheWindow) {
    const struct {
        const char* name;
        TPoint at;
        POINT by;
        // How each side of the window follows the cursor's way (dx, dy): 1 follows, 0 stays.
        int left, top, right, bottom;
        TSize minimum; // 0: not reached
    } cases[] = {
        {"title bar back", {150, 10}, {-60, -20}, 1, 1, 1, 1, {}},
        {"title bar", {150, 10}, {40, 30}, 1, 1, 1, 1, {}},
        {"right edge", {-1, 100}, {50, 20}, 0, 0, 1, 0, {}},
        {"left edge", {0, 100}, {-30, 0}, 1, 0, 0, 0, {}},
        {"bottom-right corner", {-1, -1}, {25, 35}, 0, 0, 1, 1, {}},
        {"right edge past the minimum", {-1, 100}, {-300, 0}, 0, 0, 1, 0, {125, 0}},
        {"bottom edge past the minimum", {150, -1}, {0, -190}, 0, 0, 0, 1, {0, 50}},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);

        // Each press somewhere else: two in one place would be a double click.
        form->SetBounds(100 + 50 * i, 80 + 20 * i, 338, 208);
        ++i;
        Application->ProcessMessages();
        const TRect before = WindowRect();
        const POINT went = Drag(OnPanel(c.at), c.by);
        EXPECT_NEAR(went.x, c.by.x, 1);
        EXPECT_NEAR(went.y, c.by.y, 1);
        TRect want = {before.left + c.left * went.x, before.top + c.top * went.y,
                      before.right + c.right * went.x, before.bottom + c.bottom * went.y};
        if (c.minimum.cx > 0) {
            want.right = want.left + c.minimum.cx;
        }
        if (c.minimum.cy > 0) {
            want.bottom = want.top + c.minimum.cy;
        }
        EXPECT_EQ(WindowRect(), want);
        EXPECT_EQ(form->BoundsRect(), want) << "the form knows where its window is";
    }
}

TEST_F(Frame, AMaximisedWindowIsNeitherMovedNorResized) {
    form->SetWindowState(TWindowState::wsMaximized);
    Application->ProcessMessages();
    const TRect maximised = WindowRect();
    EXPECT_EQ(HitTest(OnPanel({-1, 100})), HTCLIENT) << "no edges to grab";
    for (const TPoint at : {TPoint{150, 10}, TPoint{-1, 100}}) {
        Drag(OnPanel(at), {40, 30});
        EXPECT_EQ(WindowRect(), maximised);
        EXPECT_EQ(form->WindowState(), TWindowState::wsMaximized);
    }
}

// The skin's rule decides, once per double click: only a title bar with a maximise button
// maximises, which the system alone would do for any window.
TEST_F(Frame, ADoubleClickOnTheTitleBarMaximisesOnceWhereTheSkinSays) {
    const struct {
        const char* name;
        bool maxButton;
        std::vector<TWindowState> states; // after each double click
    } cases[] = {
        {"with a maximise button", true, {TWindowState::wsMaximized, TWindowState::wsNormal}},
        {"without", false, {TWindowState::wsNormal}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        skin::TsuiTitleBarButtons& buttons = form->suiForm1->TitleBarButtons();
        for (int i = 0; i < buttons.Count(); ++i) {
            if (buttons[i].ButtonType() == skin::TsuiTitleBarButtonType::suiMax) {
                buttons[i].SetVisible(c.maxButton);
            }
        }
        for (const TWindowState expected : c.states) {
            const POINT at = OnPanel({150, 10});
            SetCursorPos(at.x, at.y);
            Click(at);
            Click(at);
            EXPECT_EQ(form->WindowState(), expected);
        }
        EXPECT_EQ(WindowRect(), start);
    }
}

} // namespace

// The skin's frame on Win32: what its points are to the system's hit test, and real mouse drags
// through the input queue that the system turns into moving and resizing the window.
#include "app/Unit1.h"
#include "app/win32/tests/programs.h"

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace forms;
using namespace wintest;

namespace {

std::string RectText(const TRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " to " + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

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

// A drag in steps, driven by a timer from whichever loop runs.
struct StepDrag {
    POINT from{}, by{};
    int steps = 0, at = 0, waited = 0;
    std::function<TRect(int, int)> want;
    HWND window = nullptr;
    std::vector<std::string> wrong;
    bool done = false;
};
StepDrag g_step;

class Frame : public testing::Test {
protected:
    void SetUp() override {
        Application->Initialize();
        form.reset(TComponent::Create<TForm1>(nullptr));
        form->LoadFromResource(TForm1::StaticClassInfo());
        form->SetBounds(100, 80, 338, 208);
        form->Show();
        hwnd = win32::WindowOf(form->Impl());
        ASSERT_TRUE(MakeForeground(hwnd));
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
    // A point of the window on the screen; negative coordinates count from its far side.
    POINT OnWindow(TPoint p) const {
        const TRect r = WindowRect();
        return {p.x < 0 ? r.right + p.x : r.left + p.x, p.y < 0 ? r.bottom + p.y : r.top + p.y};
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
    // Presses at `from` and drags by `by` one pixel at a time, each step sent once the window has
    // followed the one before (from whichever loop runs: the system's move or size loop); `want`
    // says where the window should be after the pointer went (dx, dy). Returns what was wrong.
    std::vector<std::string> DragStepwise(POINT from, POINT by,
                                          std::function<TRect(int dx, int dy)> want) {
        SetCursorPos(from.x, from.y);
        Application->ProcessMessages();
        g_step = {};
        g_step.from = from;
        g_step.by = by;
        g_step.steps = std::max(std::abs(by.x), std::abs(by.y));
        g_step.want = std::move(want);
        g_step.window = hwnd;
        std::vector<INPUT> press = {MouseAt(from, MOUSEEVENTF_LEFTDOWN)};
        EXPECT_EQ(SendInput(1, press.data(), sizeof(INPUT)), 1u);
        const UINT_PTR timer = SetTimer(nullptr, 0, 1, Step);
        PumpUntil([] { return g_step.done; });
        KillTimer(nullptr, timer);
        Settle();
        if (!g_step.done) {
            g_step.wrong.push_back("the drag did not end");
        }
        return g_step.wrong;
    }
    static void CALLBACK Step(HWND, UINT, UINT_PTR, DWORD) {
        StepDrag& d = g_step;
        if (d.done) {
            return;
        }
        const int dx = d.by.x * d.at / std::max(d.steps, 1),
                  dy = d.by.y * d.at / std::max(d.steps, 1);
        if (d.at > 0) {
            RECT rc{};
            GetWindowRect(d.window, &rc);
            const TRect got = {int(rc.left), int(rc.top), int(rc.right), int(rc.bottom)};
            const TRect want = d.want(dx, dy);
            if (got != want) {
                if (++d.waited < 500) {
                    return; // not yet
                }
                d.wrong.push_back("after " + std::to_string(dx) + "," + std::to_string(dy) + ": " +
                                  RectText(got) + ", not " + RectText(want));
            }
        }
        d.waited = 0;
        if (d.at == d.steps) {
            std::vector<INPUT> up = {MouseAt({d.from.x + dx, d.from.y + dy}, MOUSEEVENTF_LEFTUP)};
            SendInput(1, up.data(), sizeof(INPUT));
            d.done = true;
            return;
        }
        ++d.at;
        const int nx = d.by.x * d.at / d.steps, ny = d.by.y * d.at / d.steps;
        std::vector<INPUT> move = {MouseAt({d.from.x + nx, d.from.y + ny}, 0)};
        SendInput(1, move.data(), sizeof(INPUT));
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
        if (!PumpUntil([] { return g_sent && GetQueueStatus(QS_INPUT) == 0; })) {
            ADD_FAILURE() << "the input was not taken";
        }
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

// The window's outermost pixels (the border outside the panel) and its bottom corners resize.
TEST_F(Frame, TheOuterPixelsResize) {
    const struct {
        const char* name;
        TPoint at;
        LRESULT hit;
    } cases[] = {
        {"left edge", {0, 100}, HTLEFT},
        {"right edge", {-1, 100}, HTRIGHT},
        {"bottom edge", {150, -1}, HTBOTTOM},
        {"bottom-left corner", {0, -1}, HTBOTTOMLEFT},
        {"bottom-right corner", {-1, -1}, HTBOTTOMRIGHT},
        {"left edge near the top", {0, 5}, HTTOPLEFT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HitTest(OnWindow(c.at)), c.hit);
    }
}

// The grabbed point stays under the pointer for the whole drag, from its first pixel on, and so
// does a grabbed edge.
TEST_F(Frame, TheWindowFollowsThePointerPixelByPixel) {
    const struct {
        const char* name;
        TPoint at; // on the window
        POINT by;
        int left, top, right, bottom; // as in the drag test above
    } cases[] = {
        {"title bar", {150, 10}, {24, 12}, 1, 1, 1, 1},
        {"title bar back", {200, 12}, {-15, -20}, 1, 1, 1, 1},
        {"left edge's outer pixel", {0, 100}, {-12, 0}, 1, 0, 0, 0},
        {"right edge's outer pixel", {-1, 100}, {14, 0}, 0, 0, 1, 0},
        {"bottom edge's outer pixel", {150, -1}, {0, 10}, 0, 0, 0, 1},
        {"bottom-left corner", {0, -1}, {-8, 9}, 1, 0, 0, 1},
        {"bottom-right corner", {-1, -1}, {10, 8}, 0, 0, 1, 1},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form->SetBounds(100 + 40 * i, 80 + 25 * i, 338, 208);
        ++i;
        Application->ProcessMessages();
        const TRect before = WindowRect();
        const std::vector<std::string> wrong =
            DragStepwise(OnWindow(c.at), c.by, [&](int dx, int dy) {
                return TRect{before.left + c.left * dx, before.top + c.top * dy,
                             before.right + c.right * dx, before.bottom + c.bottom * dy};
            });
        EXPECT_TRUE(wrong.empty()) << testing::PrintToString(wrong);
    }
}

TEST_F(Frame, AMaximisedWindowIsNeitherMovedNorResized) {
    form->SetWindowState(TWindowState::wsMaximized);
    PumpUntil([&] { return WindowRect() == TScreen::WorkArea(); });
    const TRect maximised = WindowRect();
    EXPECT_EQ(HitTest(OnPanel({-1, 100})), HTCLIENT) << "no edges to grab";
    for (const TPoint at : {TPoint{150, 10}, TPoint{-1, 100}}) {
        Drag(OnPanel(at), {40, 30});
        EXPECT_EQ(WindowRect(), maximised);
        EXPECT_EQ(form->WindowState(), TWindowState::wsMaximized);
    }
}

// Maximised, the title-bar buttons reach the screen's edges, as a native title bar's do: a click
// on the top edge above the maximise button restores the window, one on the screen's top-right
// pixel closes it.
TEST_F(Frame, MaximisedItsButtonsReachTheScreensEdges) {
    const auto maximise = [&] {
        form->SetWindowState(TWindowState::wsMaximized);
        return PumpUntil([&] { return WindowRect() == TScreen::WorkArea(); });
    };
    const auto click = [](POINT p) {
        INPUT in[3] = {MouseAt(p, 0), MouseAt(p, MOUSEEVENTF_LEFTDOWN),
                       MouseAt(p, MOUSEEVENTF_LEFTUP)};
        EXPECT_EQ(SendInput(3, in, sizeof(INPUT)), 3u);
    };
    skin::TsuiForm& panel = *form->suiForm1;
    int max = -1;
    for (int i = 0; i < panel.TitleBarButtons().Count(); ++i) {
        if (panel.TitleBarButtons()[i].ButtonType() == skin::TsuiTitleBarButtonType::suiMax) {
            max = i;
        }
    }
    ASSERT_GE(max, 0);
    ASSERT_TRUE(maximise());
    const TRect area = TScreen::WorkArea();
    const TRect maxButton = panel.ButtonRect(max);
    click({OnPanel({(maxButton.left + maxButton.right) / 2, 0}).x, area.top});
    EXPECT_TRUE(PumpUntil([&] { return form->WindowState() == TWindowState::wsNormal; }))
        << "the top edge above the maximise button restores";
    ASSERT_TRUE(maximise());
    click({area.right - 1, area.top});
    EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(hwnd); }))
        << "the screen's top-right pixel closes";
}

// Alt+Space and the control-box button open one menu, the window's states and close, and the
// skinned control box stays as the skin drew it.
TEST_F(Frame, AltSpaceAndTheControlBoxOpenTheSameWindowMenu) {
    skin::TsuiTitleBarButtons& buttons = form->suiForm1->TitleBarButtons();
    TRect box;
    int boxIndex = -1;
    for (int i = 0; i < buttons.Count(); ++i) {
        if (buttons[i].ButtonType() == skin::TsuiTitleBarButtonType::suiControlBox) {
            boxIndex = i;
            const TRect r = form->suiForm1->ButtonRect(i);
            const TPoint tl = form->suiForm1->ClientToScreen({r.left, r.top});
            box = TRect::FromSize(tl.x, tl.y, r.Width(), r.Height());
        }
    }
    ASSERT_GT(box.Width(), 0);
    const auto pixels = [&] {
        UpdateWindow(hwnd);
        Application->ProcessMessages();
        std::vector<COLORREF> out;
        HDC screen = GetDC(nullptr);
        for (int y = box.top; y < box.bottom; ++y) {
            for (int x = box.left; x < box.right; ++x) {
                out.push_back(GetPixel(screen, x, y));
            }
        }
        ReleaseDC(nullptr, screen);
        return out;
    };
    // The button as drawn with the pointer elsewhere.
    const auto awayFromTheTitleBar = [&] {
        const POINT away = OnPanel({150, 100});
        SetCursorPos(away.x, away.y);
        EXPECT_TRUE(PumpUntil([&] {
            return form->suiForm1->ButtonState(boxIndex) == skin::TsuiButtonState::Normal;
        }));
    };
    awayFromTheTitleBar();
    const std::vector<COLORREF> drawn = pixels();

    const struct {
        const char* name;
        std::function<void()> open;
    } ways[] = {
        {"Alt+Space",
         [] {
             SendChord({VK_MENU, VK_SPACE});
         }},
        {"control box",
         [&] {
             const POINT at{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
             SetCursorPos(at.x, at.y);
             Click(at);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        SetForegroundWindow(hwnd);
        Application->ProcessMessages();
        bool shown = false;
        std::vector<UINT> items;
        std::vector<bool> enabled;
        std::vector<COLORREF> whileOpen;
        WhenShown({hwnd}, [&](HWND menuWindow) {
            shown = true;
            HMENU menu = HMENU(SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
            for (int i = 0; i < GetMenuItemCount(menu); ++i) {
                if (const UINT id = GetMenuItemID(menu, i); id != 0) {
                    items.push_back(id);
                    enabled.push_back(
                        !(GetMenuState(menu, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)));
                }
            }
            whileOpen = pixels();
            EndMenu();
        });
        way.open();
        EXPECT_TRUE(PumpUntil([&] { return shown && VisibleWindows().size() == 1; }));
        StopWatching();
        EXPECT_TRUE(shown) << "no menu";
        EXPECT_EQ(items, (std::vector<UINT>{SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE,
                                            SC_CLOSE}));
        EXPECT_EQ(enabled, (std::vector<bool>{false, true, true, true, true, true}));
        if (std::string(way.name) == "Alt+Space") { // else the pointer is on the button
            EXPECT_TRUE(whileOpen == drawn)
                << "the control box was painted over while the menu was up";
        }
        awayFromTheTitleBar();
        EXPECT_TRUE(pixels() == drawn) << "the control box was painted over";
        EXPECT_EQ(form->WindowState(), TWindowState::wsNormal);
    }
}

// Keys sent one at a time from inside the system's move or size loop, each once the window has
// gone where the one before should have put it (the loop moves the pointer for a key, and the
// window follows when that pointer move comes back through the queue).
struct KeyedSteps {
    HWND window = nullptr;
    std::vector<WORD> keys;
    std::vector<TRect> after; // where the window is after each key
    std::size_t sent = 0;
    int waited = 0;
    bool started = false, done = false;
    std::string wrong;
};
KeyedSteps g_keyed;

void CALLBACK SendNextKey(HWND, UINT, UINT_PTR, DWORD) {
    KeyedSteps& k = g_keyed;
    if (k.done) {
        return;
    }
    if (!k.started) {
        k.started = GetCapture() == k.window; // the loop has begun
        if (!k.started && ++k.waited > 2000) {
            k.wrong = "the system's loop did not begin";
            k.done = true;
        }
        return;
    }
    RECT rc{};
    GetWindowRect(k.window, &rc);
    const TRect got = {int(rc.left), int(rc.top), int(rc.right), int(rc.bottom)};
    if (k.sent > 0 && (got != k.after[k.sent - 1] || GetQueueStatus(QS_INPUT) != 0)) {
        if (++k.waited > 2000) {
            k.wrong = "after key " + std::to_string(k.sent) + ": " + RectText(got) + ", not " +
                      RectText(k.after[k.sent - 1]);
            k.done = true;
            ReleaseCapture(); // ends the loop
        }
        return;
    }
    k.waited = 0;
    if (k.sent == k.keys.size()) {
        k.done = true;
        return;
    }
    SendChord({k.keys[k.sent++]});
}

// The window menu's Move and Size are the system's keyboard loops: each arrow moves the window,
// or the edge the first arrow picked, by 8 pixels; Enter keeps the place, Escape puts it back.
TEST_F(Frame, MoveAndSizeWorkFromTheKeyboard) {
    struct Step {
        WORD key;
        TRect by; // how far each side of the window has gone after it
    };
    const struct {
        const char* name;
        bool size;
        std::vector<Step> steps;
    } cases[] = {
        {"move",
         false,
         {{VK_RIGHT, {8, 0, 8, 0}},
          {VK_RIGHT, {16, 0, 16, 0}},
          {VK_DOWN, {16, 8, 16, 8}},
          {VK_RETURN, {16, 8, 16, 8}}}},
        {"move, put back",
         false,
         {{VK_LEFT, {-8, 0, -8, 0}}, {VK_UP, {-8, -8, -8, -8}}, {VK_ESCAPE, {0, 0, 0, 0}}}},
        {"size by the right edge",
         true,
         {{VK_RIGHT, {0, 0, 0, 0}},
          {VK_RIGHT, {0, 0, 8, 0}},
          {VK_RIGHT, {0, 0, 16, 0}},
          {VK_RETURN, {0, 0, 16, 0}}}},
        {"size by the bottom edge",
         true,
         {{VK_DOWN, {0, 0, 0, 0}}, {VK_UP, {0, 0, 0, -8}}, {VK_RETURN, {0, 0, 0, -8}}}},
        {"size, put back",
         true,
         {{VK_LEFT, {0, 0, 0, 0}}, {VK_LEFT, {-8, 0, 0, 0}}, {VK_ESCAPE, {0, 0, 0, 0}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetWindowPos(hwnd, nullptr, start.left, start.top, start.Width(), start.Height(),
                     SWP_NOZORDER);
        ASSERT_TRUE(PumpUntil([&] { return WindowRect() == start; }));
        ASSERT_TRUE(MakeForeground(hwnd));
        g_keyed = {};
        g_keyed.window = hwnd;
        for (const Step& step : c.steps) {
            g_keyed.keys.push_back(step.key);
            g_keyed.after.push_back({start.left + step.by.left, start.top + step.by.top,
                                     start.right + step.by.right, start.bottom + step.by.bottom});
        }
        const UINT_PTR timer = SetTimer(nullptr, 0, 5, SendNextKey);
        ASSERT_TRUE(c.size ? form->StartKeyboardSize() : form->StartKeyboardMove());
        EXPECT_TRUE(PumpUntil([] { return g_keyed.done && GetCapture() == nullptr; }));
        KillTimer(nullptr, timer);
        EXPECT_EQ(g_keyed.wrong, "");
        EXPECT_EQ(WindowRect(), g_keyed.after.back())
            << RectText(WindowRect()) << ", not " << RectText(g_keyed.after.back());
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

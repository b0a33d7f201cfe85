// The main window on a monitor of any resolution: its logical sizes (338 × 208, at least
// 125 × 50) in the monitor's pixels, its controls placed and lettered at that scale, and a change
// of monitor resolution followed. ctest runs these at 96, 144 and 192 DPI (WINE_DPI).
#include "app/Unit1.h"
#include "app/win32/tests/programs.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

using namespace forms;

namespace {

int Px(int logical, double scale) {
    return int(std::lround(logical * scale));
}

class Scale : public testing::Test {
protected:
    void SetUp() override {
        Application->Initialize();
        form.reset(TComponent::Create<TForm1>(nullptr));
        form->LoadFromResource(TForm1::StaticClassInfo());
        form->Show();
        Application->ProcessMessages();
        hwnd = win32::WindowOf(form->Impl());
        ASSERT_NE(hwnd, nullptr);
        scale = win32::ScaleOf(hwnd);
    }
    void TearDown() override { form.reset(); }

    static SIZE SizeOf(HWND w) {
        RECT rc{};
        GetWindowRect(w, &rc);
        return {rc.right - rc.left, rc.bottom - rc.top};
    }

    std::unique_ptr<TForm1> form;
    HWND hwnd = nullptr;
    double scale = 1;
};

TEST_F(Scale, TheProgramRunsAtTheMonitorsResolution) {
    // The prefix's resolution reaches the program: it is DPI aware, not scaled by the system.
    const char* dpi = std::getenv("WINE_DPI");
    EXPECT_DOUBLE_EQ(scale, (dpi != nullptr ? std::atoi(dpi) : 96) / 96.0);
}

TEST_F(Scale, TheWindowHasItsLogicalSizeInTheMonitorsPixels) {
    EXPECT_EQ(form->Width(), 338);
    EXPECT_EQ(form->Height(), 208);
    const SIZE s = SizeOf(hwnd);
    EXPECT_EQ(s.cx, Px(338, scale));
    EXPECT_EQ(s.cy, Px(208, scale));
    MINMAXINFO info{};
    SendMessageW(hwnd, WM_GETMINMAXINFO, 0, LPARAM(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, Px(125, scale));
    EXPECT_EQ(info.ptMinTrackSize.y, Px(50, scale));
}

TEST_F(Scale, ControlsArePlacedAndLetteredAtTheScale) {
    HWND edit = win32::WindowOf(form->Edit1->Impl());
    RECT rc{};
    GetWindowRect(edit, &rc);
    POINT at{rc.left, rc.top};
    ScreenToClient(win32::WindowOf(form->suiForm1->Impl()), &at);
    EXPECT_EQ(at.x, Px(64, scale));
    EXPECT_EQ(at.y, Px(64, scale));
    EXPECT_EQ(rc.right - rc.left, Px(64 + 121, scale) - Px(64, scale));
    LOGFONTW lf{};
    GetObjectW(HFONT(SendMessageW(edit, WM_GETFONT, 0, 0)), sizeof(lf), &lf);
    EXPECT_EQ(lf.lfHeight, Px(-13, scale));
    EXPECT_EQ(std::wstring(lf.lfFaceName), L"Tahoma"); // digits: the face asked for
}

TEST_F(Scale, AChangeOfResolutionPlacesTheWindowWhereTheSystemSuggests) {
    RECT now{};
    GetWindowRect(hwnd, &now);
    RECT suggested{now.left + 20, now.top + 10, now.right + 20, now.bottom + 10};
    const UINT dpi = UINT(std::lround(scale * 96));
    SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), LPARAM(&suggested));
    Application->ProcessMessages();
    RECT after{};
    GetWindowRect(hwnd, &after);
    EXPECT_EQ(after.left, suggested.left);
    EXPECT_EQ(after.top, suggested.top);
    EXPECT_EQ(after.right - after.left, Px(338, scale));
    EXPECT_EQ(form->Width(), 338);
    const SIZE edit = SizeOf(win32::WindowOf(form->Edit1->Impl()));
    EXPECT_EQ(edit.cy, Px(64 + 24, scale) - Px(64, scale));
}

} // namespace

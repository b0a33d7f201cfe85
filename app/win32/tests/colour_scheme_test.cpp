// The main window under a dark colour scheme of the system's: the field in the scheme's colours,
// as a native field is, and every text readable, measured on a capture of the screen.
#include "app/Unit1.h"
#include "app/win32/tests/programs.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace forms;
using namespace wintest;

namespace {

// The screen's pixels in a rectangle, 0x00RRGGBB.
struct Capture {
    // Screen coordinates, as in At, which subtracts the corner and checks no bounds. With left
    // 100, top 80, right 438, At(101, 81) reads index 1 * 338 + 1 = 339.
    RECT area{};
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const {
        return pixels[std::size_t(y - area.top) * std::size_t(area.right - area.left) +
                      std::size_t(x - area.left)];
    }
};
Capture CaptureScreen(RECT area) {
    Capture c;
    c.area = area;
    const int w = area.right - area.left, h = area.bottom - area.top;
    BITMAPINFO bi{};
    // The negative height stores rows from the top down, as At expects. At 32 bits a pixel, rows
    // have no padding, so the pixels can be copied as one block.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, screen, area.left, area.top, SRCCOPY);
    // GDI may batch its calls; the blit has to be finished before the bits are read directly.
    GdiFlush();
    const auto* p = static_cast<const std::uint32_t*>(bits);
    // Copied out here because the bits belong to the bitmap and go when it is deleted.
    c.pixels.assign(p, p + std::size_t(w) * std::size_t(h));
    for (std::uint32_t& px : c.pixels) {
        // The top byte is no part of the colour; left in, it could split one colour into several
        // keys in InkIn's count.
        px &= 0xFFFFFF;
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return c;
}

// A text's background (its most common colour) and how far its ink stands out from it (the
// pixel of the most contrast: the core of a stroke, not its smoothed edge).
struct Ink {
    std::uint32_t background = 0;
    double contrast = 1;
};
// The rectangle is in screen coordinates and must lie inside the capture's area. An empty one
// gives black and a contrast of 1.
Ink InkIn(const Capture& c, RECT r) {
    std::map<std::uint32_t, int> count;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            ++count[c.At(x, y)];
        }
    }
    Ink ink;
    int most = 0;
    for (const auto& [colour, n] : count) {
        // On a tie the lowest colour value wins, as the map is walked in ascending order.
        if (n > most) {
            most = n;
            ink.background = colour;
        }
    }
    for (const auto& [colour, n] : count) {
        ink.contrast = std::max(ink.contrast, ContrastRatio(colour, ink.background));
    }
    return ink;
}
bool Dark(std::uint32_t rgb) {
    return ContrastRatio(rgb, 0x000000) < 2.0;
}

// The colours of a dark scheme, and the ones the system had, put back at the end.
class DarkScheme {
public:
    DarkScheme() {
        for (std::size_t i = 0; i < std::size(kIndexes); ++i) {
            before_[i] = GetSysColor(kIndexes[i]);
        }
        // This changes the colours of the whole desktop, not just this process, so the old ones
        // must have been read first.
        SetSysColors(int(std::size(kIndexes)), kIndexes, kDark);
    }
    ~DarkScheme() { SetSysColors(int(std::size(kIndexes)), kIndexes, before_); }

private:
    // Matched by position with kDark and before_: an index added here needs its colour at the same
    // place there.
    static constexpr INT kIndexes[] = {COLOR_WINDOW,   COLOR_WINDOWTEXT, COLOR_BTNFACE,
                                       COLOR_BTNTEXT,  COLOR_HIGHLIGHT,  COLOR_HIGHLIGHTTEXT,
                                       COLOR_GRAYTEXT, COLOR_BTNSHADOW,  COLOR_BTNHIGHLIGHT};
    // A COLORREF keeps red in the low byte, a Capture pixel in the third: RGB(38, 79, 120) is
    // 0x784F26 here and 0x264F78 in a capture.
    static constexpr COLORREF kDark[] = {RGB(30, 30, 30),    RGB(235, 235, 235), RGB(45, 45, 48),
                                         RGB(235, 235, 235), RGB(38, 79, 120),   RGB(255, 255, 255),
                                         RGB(140, 140, 140), RGB(20, 20, 20),    RGB(80, 80, 80)};
    COLORREF before_[std::size(kIndexes)] = {};
};

TEST(ColourScheme, TheFieldFollowsADarkSchemeAndEveryTextStaysReadable) {
    Application->Initialize();
    std::unique_ptr<TForm1> form(TComponent::Create<TForm1>(nullptr));
    form->LoadFromResource(TForm1::StaticClassInfo());
    form->Show();
    const HWND main = win32::WindowOf(form->Impl());
    const HWND edit = win32::WindowOf(form->Edit1->Impl());
    // The capture reads the screen itself, so a window lying over the form would be measured
    // instead.
    ASSERT_TRUE(MakeForeground(main));
    for (const char16_t c : u"4812") {
        // The literal's array ends in a null, which the loop visits too.
        if (c != 0) {
            SendMessageW(edit, WM_CHAR, WPARAM(c), 1);
        }
    }
    // The inset leaves out the control's outer pixels, so that its border is not counted as
    // background or ink.
    const auto where = [](HWND w, int inset) {
        RECT r{};
        GetWindowRect(w, &r);
        InflateRect(&r, -inset, -inset);
        return r;
    };
    const RECT field = where(edit, 3);
    const RECT label = where(win32::WindowOf(form->Label1->Impl()), 1);
    const RECT button = where(win32::WindowOf(form->suiButton1->Impl()), 2);
    RECT all{};
    GetWindowRect(main, &all);

    // Set after the form is shown, so a running window has to follow the change. Declared after
    // the form, it is destroyed first, also when an assertion leaves the test early.
    DarkScheme dark;
    Capture shot;
    // Each try paints what is pending and takes a new capture; the last one serves all the checks
    // below.
    EXPECT_TRUE(PumpUntil([&] {
        UpdateWindow(main);
        shot = CaptureScreen(all);
        return Dark(InkIn(shot, field).background);
    })) << "the field did not turn dark";
    const Ink inField = InkIn(shot, field);
    EXPECT_TRUE(Dark(inField.background)) << std::hex << inField.background;
    EXPECT_GE(inField.contrast, kReadableContrast) << "the field's light text";
    const struct {
        const char* name;
        RECT r;
    } texts[] = {{"label", label}, {"button", button}};
    // Only contrast is asked of these two; their background may be light or dark.
    for (const auto& t : texts) {
        EXPECT_GE(InkIn(shot, t.r).contrast, kReadableContrast) << t.name;
    }
    if (const char* dir = std::getenv("FORMS_TEST_PICTURES")) {
        // A picture to look at: the capture as a PPM file.
        const std::string path = std::string(dir) + "/windows-dark-scheme.ppm";
        // Binary mode keeps a byte of value 10 from being written as CR LF. If the file can't be
        // opened, the picture is skipped and the test's result stands.
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            const int w = all.right - all.left, h = all.bottom - all.top;
            std::fprintf(f, "P6\n%d %d\n255\n", w, h);
            for (const std::uint32_t px : shot.pixels) {
                const unsigned char rgb[3] = {static_cast<unsigned char>(px >> 16),
                                              static_cast<unsigned char>(px >> 8),
                                              static_cast<unsigned char>(px)};
                std::fwrite(rgb, 1, 3, f);
            }
            std::fclose(f);
        }
    }
}

} // namespace

// Text at 96, 144 and 192 pixels per inch, drawn through the GDI canvas at that scale as the
// controls draw it on a monitor of that resolution: bold text has clearly more ink than
// regular, and the face each Persian interface text is drawn from has all its letters.
#include "forms/application.h"
#include "forms/graphics.h"
#include "forms/win32/canvas.h"
#include "text_ink.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>

using namespace forms;
using forms::testing::InkImage;

namespace {

constexpr double kScales[] = {1.0, 1.5, 2.0};

struct Text {
    const char* what;
    std::string text;
    int height; // the font's, as the window's description has it
};

// The text in Tahoma of that height and style, black on white, centred in a box of `box` logical
// pixels, drawn by the canvas at `scale` device pixels per logical pixel.
InkImage Draw(const std::string& text, int height, TFontStyles style, double scale, TSize box) {
    win32::GdiImage image(int(std::lround(box.cx * scale)), int(std::lround(box.cy * scale)),
                          false);
    {
        TCanvas canvas(std::make_unique<win32::GdiCanvas>(image, scale));
        canvas.Brush.Color = clWhite;
        canvas.FillRect({0, 0, box.cx, box.cy});
        canvas.Font.SetName("Tahoma");
        canvas.Font.SetHeight(height);
        canvas.Font.SetStyle(style);
        canvas.Font.SetCharset(charset::Arabic);
        canvas.Font.SetColor(clBlack);
        canvas.TextRect({0, 0, box.cx, box.cy}, text, tfCenter | tfVCenter | tfSingleLine);
    }
    return InkImage::Read(image.Width(), image.Height(), [&](int x, int y) {
        return image.Bits()[std::size_t(y) * std::size_t(image.Width()) + std::size_t(x)] &
               0xFFFFFFu;
    });
}

TEST(GdiTextAtScale, BoldHasClearlyMoreInkThanRegular) {
    const Text texts[] = {
        {"result digits", "38 01 90", -16},
        {"title caption", "رقم کنترلي شناسه واريز کننده", -11},
        {"result caption", "رقم کنترلي", -11},
    };
    for (const Text& t : texts) {
        for (double scale : kScales) {
            const TSize box{240, 40};
            const double bold = Draw(t.text, t.height, fsBold, scale, box).Total();
            const double regular = Draw(t.text, t.height, 0, scale, box).Total();
            ASSERT_GT(regular, 0) << t.what;
            std::printf("%s at %.1f: bold/regular ink %.2f\n", t.what, scale, bold / regular);
            EXPECT_GE(bold / regular, 1.3)
                << t.what << " at " << scale << ": bold " << bold << ", regular " << regular;
        }
    }
}

// GDI places glyphs on whole pixels with hinted advances, so the text drawn four times as large
// does not line up with it mark by mark; the face GDI actually picks for each text must have a
// glyph for every character instead (a missing one would be drawn as a box or left out).
TEST(GdiTextAtScale, PersianTextsHaveEveryGlyphInTheFaceUsed) {
    const Text texts[] = {
        {"window caption", "رقم کنترلي شناسه واريز کننده", -11},
        {"label", "شناسه واريز کننده", -13},
        {"button", "رقم کنترلي", -11},
        {"result button", "تائيد", -11},
    };
    HDC dc = CreateCompatibleDC(nullptr);
    for (const Text& t : texts) {
        for (TFontStyles style : {TFontStyles(0), TFontStyles(fsBold)}) {
            for (double scale : kScales) {
                TFont font;
                font.SetName("Tahoma");
                font.SetHeight(int(std::lround(t.height * scale)));
                font.SetStyle(style);
                font.SetCharset(charset::Arabic);
                HGDIOBJ old = SelectObject(dc, win32::FontFor(font, t.text));
                wchar_t face[LF_FACESIZE] = {};
                GetTextFaceW(dc, LF_FACESIZE, face);
                const std::wstring w = win32::Widen(t.text);
                std::vector<WORD> glyphs(w.size());
                GetGlyphIndicesW(dc, w.c_str(), int(w.size()), glyphs.data(),
                                 GGI_MARK_NONEXISTING_GLYPHS);
                SelectObject(dc, old);
                for (std::size_t i = 0; i < w.size(); ++i) {
                    EXPECT_NE(glyphs[i], 0xFFFF)
                        << t.what << (style ? " bold" : "") << " at " << scale << ": U+" << std::hex
                        << int(w[i]) << " not in " << win32::Narrow(face);
                }
            }
        }
    }
    DeleteDC(dc);
}

} // namespace

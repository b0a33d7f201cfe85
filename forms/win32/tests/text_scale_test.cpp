// Text at 96, 144 and 192 pixels per inch, drawn through the GDI canvas at that scale as the
// controls draw it on a monitor of that resolution (the bold test is text_scale_contract.cpp):
// the face each Persian interface text is drawn from has all its letters.
#include "forms/application.h"
#include "forms/graphics.h"
#include "forms/win32/canvas.h"
#include "text_scale.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace forms;
using namespace forms::testing;

InkImage forms::testing::InkOf(const std::string& text, int height, TFontStyles style, double scale,
                               TSize box) {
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

namespace {

// GDI places glyphs on whole pixels with hinted advances, so the text drawn four times as large
// does not line up with it mark by mark; the face GDI actually picks for each text must have a
// glyph for every character instead (a missing one would be drawn as a box or left out).
TEST(GdiTextAtScale, PersianTextsHaveEveryGlyphInTheFaceUsed) {
    HDC dc = CreateCompatibleDC(nullptr);
    for (const Text& t : PersianTexts()) {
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

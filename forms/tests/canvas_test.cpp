// What the Qt backend's canvas draws with: the interface font, found and covering Persian, and
// pictures resampled smoothly when stretched.
#include "forms/graphics.h"

#include <QFont>
#include <QFontInfo>
#include <QRawFont>
#include <gtest/gtest.h>
#include <string>

using namespace forms;

namespace {

TEST(Fonts, TahomaIsAvailableWithPersianCoverage) {
    QFont f("Tahoma");
    f.setPixelSize(13);
    const QRawFont raw = QRawFont::fromFont(f);
    ASSERT_TRUE(raw.isValid());
    EXPECT_EQ(QFontInfo(f).family().toStdString(), "Tahoma");
    for (char32_t c : std::u32string(U"شناسه واريز کننده رقم کنترلي تائيد")) {
        EXPECT_TRUE(raw.supportsCharacter(c)) << std::hex << unsigned(c);
    }
}

// A picture drawn larger than it is (a stored title-bar picture at 200%) is resampled smoothly:
// between a black and a white pixel lie greys, not a hard step.
TEST(Bitmap, APictureStretchedIsSmooth) {
    TBitmap two(2, 1);
    two.Canvas().Brush.Color = clBlack;
    two.Canvas().FillRect({0, 0, 1, 1});
    two.Canvas().Brush.Color = clWhite;
    two.Canvas().FillRect({1, 0, 2, 1});
    TPicture pic;
    pic.LoadFromBytes(two.SavePng());
    TBitmap wide(16, 1);
    wide.Canvas().StretchDraw({0, 0, 16, 1}, pic);
    int greys = 0;
    for (int x = 0; x < 16; ++x) {
        const std::uint32_t g = wide.Pixel(x, 0) & 0xFF;
        greys += g > 0x20 && g < 0xE0;
    }
    EXPECT_GE(greys, 4);
    EXPECT_LT(wide.Pixel(0, 0) & 0xFF, 0x20u);
    EXPECT_GT(wide.Pixel(15, 0) & 0xFF, 0xE0u);
}

} // namespace

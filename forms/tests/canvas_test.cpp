#include "forms/application.h"
#include "forms/graphics.h"

#include <QFont>
#include <QFontInfo>
#include <QRawFont>
#include <gtest/gtest.h>

using namespace forms;

namespace {

TEST(Canvas, FillsFramesAndGradients) {
    TBitmap bmp(40, 20);
    TCanvas& c = bmp.Canvas();
    c.Brush.Color = clWhite;
    c.FillRect({0, 0, 40, 20});
    c.Brush.Color = clRed;
    c.FrameRect({0, 0, 40, 20});
    c.GradientFill({1, 1, 39, 19}, clBlack, clWhite, true);
    EXPECT_EQ(bmp.Pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(bmp.Pixel(39, 19), 0xFF0000u);
    EXPECT_LT(bmp.Pixel(20, 1) & 0xFF, 0x20u);  // dark at the top
    EXPECT_GT(bmp.Pixel(20, 18) & 0xFF, 0xD0u); // light at the bottom
    const std::uint32_t mid = bmp.Pixel(20, 10) & 0xFF;
    EXPECT_GT(mid, 0x50u);
    EXPECT_LT(mid, 0xB0u);
}

TEST(Canvas, PersianTextIsShapedAndJoined) {
    TBitmap bmp(10, 10);
    TCanvas& c = bmp.Canvas();
    c.Font.SetName("Tahoma");
    c.Font.SetHeight(-13);
    c.Font.SetCharset(charset::Arabic);
    // Joined letters are narrower than the same letters standing alone.
    const std::string word = "شناسه";
    int alone = 0;
    for (const std::string letter : {"ش", "ن", "ا", "س", "ه"}) {
        alone += c.TextExtent(letter).cx;
    }
    EXPECT_GT(c.TextExtent(word).cx, 0);
    EXPECT_LT(c.TextExtent(word).cx, alone);
}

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

TEST(Bitmap, SavesAPng) {
    TBitmap bmp(4, 4);
    bmp.Canvas().Brush.Color = clBlue;
    bmp.Canvas().FillRect({0, 0, 4, 4});
    const auto png = bmp.SavePng();
    ASSERT_GT(png.size(), 8U);
    EXPECT_EQ(png[1], 'P');
    TPicture pic;
    pic.LoadFromBytes(png);
    EXPECT_EQ(pic.Width(), 4);
    EXPECT_THROW(pic.LoadFromBytes({1, 2, 3}), EFormsError);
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

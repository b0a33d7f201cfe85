// The canvas on a bitmap, the same on every backend: shapes' exact pixels, the gradient's
// direction, Persian text shaped and placed by its alignment, and pictures through PNG and back.
// Built into each backend's tests.
#include "forms/application.h"
#include "forms/graphics.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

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
    for (TPoint corner : {TPoint{0, 0}, TPoint{39, 0}, TPoint{0, 19}, TPoint{39, 19}}) {
        EXPECT_EQ(bmp.Pixel(corner.x, corner.y), 0xFF0000u) << corner.x << "," << corner.y;
    }
    EXPECT_LT(bmp.Pixel(20, 1) & 0xFF, 0x20u);  // dark at the top
    EXPECT_GT(bmp.Pixel(20, 18) & 0xFF, 0xD0u); // light at the bottom
    const std::uint32_t mid = bmp.Pixel(20, 10) & 0xFF;
    EXPECT_GT(mid, 0x50u);
    EXPECT_LT(mid, 0xB0u);
    EXPECT_EQ(bmp.Pixel(1, 10), bmp.Pixel(38, 10)) << "a vertical gradient is level";
}

TEST(Canvas, ColoursKeepTheirChannels) {
    TBitmap bmp(4, 1);
    TCanvas& c = bmp.Canvas();
    const TColor colours[] = {RGBToColor(0x12, 0x34, 0x56), clBlue, clLime, clBtnFace};
    for (int i = 0; i < 4; ++i) {
        c.Brush.Color = colours[i];
        c.FillRect({i, 0, i + 1, 1});
        EXPECT_EQ(bmp.Pixel(i, 0), ColorToRGB(colours[i])) << i;
    }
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

// The columns of a bitmap that hold ink (anything but white).
std::pair<int, int> InkColumns(const TBitmap& bmp) {
    int first = -1, last = -1;
    for (int x = 0; x < bmp.Width(); ++x) {
        for (int y = 0; y < bmp.Height(); ++y) {
            if (bmp.Pixel(x, y) != 0xFFFFFFu) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

struct Placement {
    const char* text;
    TTextFlags flags;
};

TEST(Canvas, TextStandsWhereItsAlignmentPutsIt) {
    for (const Placement& p : {Placement{"رقم کنترلي", tfLeft}, Placement{"رقم کنترلي", tfCenter},
                               Placement{"رقم کنترلي", tfRight}, Placement{"Check 12", tfLeft},
                               Placement{"Check 12", tfCenter}, Placement{"Check 12", tfRight}}) {
        SCOPED_TRACE(std::string(p.text) + " flags " + std::to_string(p.flags));
        TBitmap bmp(200, 24);
        TCanvas& c = bmp.Canvas();
        c.Brush.Color = clWhite;
        c.FillRect({0, 0, 200, 24});
        c.Font.SetName("Tahoma");
        c.Font.SetHeight(-13);
        c.Font.SetColor(clBlack);
        c.Brush.Color = clRed; // text paints no background
        c.TextRect({0, 0, 200, 24}, p.text, p.flags | tfVCenter | tfSingleLine);
        const auto [first, last] = InkColumns(bmp);
        ASSERT_GE(first, 0) << "nothing drawn";
        const int width = c.TextExtent(p.text).cx;
        EXPECT_NEAR(last - first + 1, width, 4);
        const int left = first, right = 199 - last;
        if (p.flags & tfCenter) {
            EXPECT_NEAR(left, right, 3);
        } else if (p.flags & tfRight) {
            EXPECT_LE(right, 3);
        } else {
            EXPECT_LE(left, 3);
        }
        for (int x : {0, 199}) {
            EXPECT_NE(bmp.Pixel(x, 0), 0xFF0000u);
        }
    }
}

// A label sized to its text's extent must show all of it.
TEST(Canvas, ALineFitsARectangleOfItsOwnExtent) {
    for (const char* text : {"شناسه واريز کننده", "رقم کنترلي", "Check 12", "12 شناسه"}) {
        for (TTextFlags align : {0u, 0u + tfCenter, 0u + tfRight, tfRight | tfWordBreak}) {
            SCOPED_TRACE(std::string(text) + " flags " + std::to_string(align));
            TBitmap bmp(200, 24);
            TCanvas& c = bmp.Canvas();
            c.Brush.Color = clWhite;
            c.FillRect({0, 0, 200, 24});
            c.Font.SetName("Tahoma");
            c.Font.SetHeight(-13);
            c.Font.SetColor(clBlack);
            const TSize extent = c.TextExtent(text);
            c.TextRect({50, 0, 50 + extent.cx, extent.cy}, text, align);
            const auto [first, last] = InkColumns(bmp);
            ASSERT_GE(first, 0) << "nothing drawn";
            EXPECT_LE(50 - first, 1);
            EXPECT_LE(last - (50 + extent.cx), 1);
            EXPECT_GE(last - first + 1, extent.cx - 3) << "some of it clipped";
        }
    }
}

TEST(Bitmap, PngRoundTripKeepsThePixels) {
    TBitmap bmp(6, 4);
    bmp.Canvas().Brush.Color = clBlue;
    bmp.Canvas().FillRect({0, 0, 6, 4});
    bmp.Canvas().Brush.Color = RGBToColor(0x20, 0xC0, 0x40);
    bmp.Canvas().FillRect({3, 2, 6, 4});
    const auto png = bmp.SavePng();
    ASSERT_GT(png.size(), 8U);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    TPicture pic;
    pic.LoadFromBytes(png);
    EXPECT_EQ(pic.Width(), 6);
    EXPECT_EQ(pic.Height(), 4);
    // Drawn on white: a picture saved with no opacity would vanish.
    TBitmap back(6, 4);
    back.Canvas().Brush.Color = clWhite;
    back.Canvas().FillRect({0, 0, 6, 4});
    back.Canvas().Draw(0, 0, pic);
    EXPECT_EQ(back.Pixel(0, 0), 0x0000FFu);
    EXPECT_EQ(back.Pixel(5, 3), 0x20C040u);
    EXPECT_THROW(pic.LoadFromBytes({1, 2, 3}), EFormsError);
}

// The reader takes a picture by its structure and decodes it when it is first drawn: data that is
// damaged anywhere (a chunk's checksum, a cut) is refused when it is read, not drawn as nothing.
TEST(Bitmap, DamagedPictureDataIsRefusedWhenRead) {
    TBitmap bmp(3, 2);
    bmp.Canvas().Brush.Color = clRed;
    bmp.Canvas().FillRect({0, 0, 3, 2});
    const std::vector<std::uint8_t> png = bmp.SavePng();
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases;
    std::vector<std::uint8_t> flipped = png;
    flipped[png.size() / 2] ^= 0x01; // inside the image data: its checksum no longer holds
    cases.push_back({"a byte changed", flipped});
    cases.push_back({"cut before its end", {png.begin(), png.end() - 12}});
    cases.push_back({"only the signature", {png.begin(), png.begin() + 8}});
    std::vector<std::uint8_t> huge = png;
    huge[8] = 0x7F; // the first chunk claims more bytes than there are
    cases.push_back({"a chunk longer than the data", huge});
    for (const Case& c : cases) {
        TPicture pic;
        EXPECT_THROW(pic.LoadFromBytes(c.bytes), EFormsError) << c.what;
        EXPECT_TRUE(pic.Empty()) << c.what;
    }
    // A Windows bitmap, 2 x 1, 24 bits: blue then white, the row padded to 4 bytes.
    std::vector<std::uint8_t> bmpFile(62, 0);
    const auto put = [&](std::size_t at, std::initializer_list<std::uint8_t> bytes) {
        for (std::uint8_t b : bytes) {
            bmpFile[at++] = b;
        }
    };
    put(0, {'B', 'M', 62});                // the file's size
    put(10, {54});                         // where the pixels start
    put(14, {40, 0, 0, 0, 2, 0, 0, 0, 1}); // header size, width, height
    put(26, {1, 0, 24});                   // planes, bits per pixel
    put(34, {8});                          // the pixels' size
    put(54, {0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF});
    TPicture pic;
    pic.LoadFromBytes(bmpFile);
    EXPECT_EQ(pic.Width(), 2);
    EXPECT_EQ(pic.Height(), 1);
    TBitmap back(2, 1);
    back.Canvas().Draw(0, 0, pic);
    EXPECT_EQ(back.Pixel(0, 0), 0x0000FFu);
    EXPECT_EQ(back.Pixel(1, 0), 0xFFFFFFu);
}

// A colour laid over what is there, by its opacity: the skin tints its title bar this way.
TEST(Canvas, BlendLaysAColourOverWhatIsThere) {
    TBitmap bmp(4, 1);
    bmp.Canvas().Brush.Color = clWhite;
    bmp.Canvas().FillRect({0, 0, 4, 1});
    bmp.Canvas().BlendRect({0, 0, 1, 1}, clBlack, 0);
    bmp.Canvas().BlendRect({1, 0, 2, 1}, clBlack, 128);
    bmp.Canvas().BlendRect({2, 0, 3, 1}, clRed, 255);
    EXPECT_EQ(bmp.Pixel(0, 0), 0xFFFFFFu) << "opacity 0 leaves it";
    const std::uint32_t half = bmp.Pixel(1, 0);
    for (const int shift : {0, 8, 16}) {
        EXPECT_NEAR(int((half >> shift) & 0xFF), 127, 2) << "half way from white to black";
    }
    EXPECT_EQ(bmp.Pixel(2, 0), 0xFF0000u) << "opacity 255 covers it";
    EXPECT_EQ(bmp.Pixel(3, 0), 0xFFFFFFu) << "outside the rectangle";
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

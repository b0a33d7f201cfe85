// The styles: the pictures the style code draws, at 100% and at higher pixel ratios.
#include "forms/qt/canvas.h"
#include "skin/styles.h"
#include "skintestform.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace forms;
using namespace skin;
using skintest::Rgb;
using skintest::Split;

namespace {

// Draws the skin's parts into in-memory pictures and reads their pixels back, with no window
// shown. Button paints one title-bar button on a bitmap, and AverageBrightness turns that picture
// into one number through Brightness, so the tests can order the states without fixing exact
// colours. ButtonAt paints on an image that has a device pixel ratio, where frame thickness and
// glyph detail are counted in device pixels. Title sections and button faces are drawn straight
// onto bitmaps and sampled at chosen points.
TEST(Styles, AliasesDrawAsTheStyleTheyStandFor) {
    // The addresses are compared, so an alias must share the one StyleData of its target; an equal
    // copy would fail.
    EXPECT_EQ(&StyleOf(TsuiUIStyle::BlueGlass), &StyleOf(TsuiUIStyle::DeepBlue));
    EXPECT_EQ(&StyleOf(TsuiUIStyle::MacOS), &StyleOf(TsuiUIStyle::Protein));
    EXPECT_NE(&StyleOf(TsuiUIStyle::DeepBlue), &StyleOf(TsuiUIStyle::Protein));
    const StyleData& deepBlue = StyleOf(TsuiUIStyle::DeepBlue);
    EXPECT_EQ(deepBlue.borderColor, clBlack);
    EXPECT_EQ(deepBlue.borderWidth, 1);
    // 15263976 is 0xE8E8E8, equal in all three channels, so the byte order of the colour does not
    // matter.
    EXPECT_EQ(deepBlue.color, 15263976);
}

// Perceived brightness, 0 to 255.
int Brightness(std::uint32_t rgb) {
    const Rgb c = Split(rgb);
    // The weights add up to 100, so black gives 0 and white 255. Pure green gives 59 * 255 / 100 =
    // 150, pure blue only 28.
    return (30 * c.r + 59 * c.g + 11 * c.b) / 100;
}

// One title-bar button drawn alone on a bitmap of its size.
std::unique_ptr<TBitmap> Button(TsuiUIStyle style, TsuiTitleBarButtonType type,
                                TsuiButtonState state, bool restore = false) {
    // The bitmap has exactly the button's size, so no surrounding pixels dilute its average
    // brightness.
    const TSize s = TitleButtonSize(style, type);
    auto b = std::make_unique<TBitmap>(s.cx, s.cy);
    DrawTitleButton(b->Canvas(), style, type, state, {0, 0, s.cx, s.cy}, restore);
    return b;
}

int AverageBrightness(const TBitmap& b) {
    long sum = 0;
    for (int y = 0; y < b.Height(); ++y) {
        for (int x = 0; x < b.Width(); ++x) {
            sum += Brightness(b.Pixel(x, y));
        }
    }
    // The division is by the pixel count, so the bitmap must not be empty. A 21 by 19 picture has
    // 399 pixels.
    return static_cast<int>(sum / (b.Width() * b.Height()));
}

TEST(TitleBarButtons, MouseOverIsLighterAndPressedDarkerInEveryStyleAndKind) {
    // Protein's pressed amber stays brighter than its graphite rest, but below its hover.
    struct Case {
        TsuiUIStyle style;
        // False where a pressed button may be brighter than a resting one; the check against the
        // resting state is then left out.
        bool downDarkerThanNormal;
    };
    for (const Case& c : {Case{TsuiUIStyle::DeepBlue, true}, Case{TsuiUIStyle::Protein, false}}) {
        for (TsuiTitleBarButtonType type :
             {TsuiTitleBarButtonType::suiControlBox, TsuiTitleBarButtonType::suiClose,
              TsuiTitleBarButtonType::suiMax, TsuiTitleBarButtonType::suiMin}) {
            const auto normal = Button(c.style, type, TsuiButtonState::Normal);
            const auto over = Button(c.style, type, TsuiButtonState::MouseOn);
            const auto down = Button(c.style, type, TsuiButtonState::MouseDown);
            const std::string what = std::string(StyleOf(c.style).name) + " kind " +
                                     std::to_string(static_cast<int>(type));
            // The margin of 10 keeps a barely visible change from passing: with a resting average
            // of 100, the hover picture must average more than 110.
            EXPECT_GT(AverageBrightness(*over), AverageBrightness(*normal) + 10) << what;
            EXPECT_LT(AverageBrightness(*down), AverageBrightness(*over) - 10) << what;
            if (c.downDarkerThanNormal) {
                EXPECT_LT(AverageBrightness(*down), AverageBrightness(*normal) - 10) << what;
            }
            // The glyph is white and sits in the middle.
            const int cx = normal->Width() / 2, cy = normal->Height() / 2;
            // Searches the 9 by 9 pixels around the centre and stops at the first pure white one.
            // The button must be at least 9 pixels wide and high, or the search would leave the
            // bitmap.
            bool glyph = false;
            for (int dy = -4; dy <= 4 && !glyph; ++dy) {
                for (int dx = -4; dx <= 4 && !glyph; ++dx) {
                    glyph = normal->Pixel(cx + dx, cy + dy) == 0xFFFFFF;
                }
            }
            EXPECT_TRUE(glyph) << what;
        }
    }
}

TEST(TitleBarButtons, MaximiseHasARestoreLook) {
    const auto max = Button(TsuiUIStyle::DeepBlue, TsuiTitleBarButtonType::suiMax,
                            TsuiButtonState::Normal, false);
    const auto restore = Button(TsuiUIStyle::DeepBlue, TsuiTitleBarButtonType::suiMax,
                                TsuiButtonState::Normal, true);
    int differing = 0;
    for (int y = 0; y < max->Height(); ++y) {
        for (int x = 0; x < max->Width(); ++x) {
            // Adds 1 for each pixel that differs. One size serves both pictures, as they share
            // style and kind and differ only in the restore flag.
            differing += max->Pixel(x, y) != restore->Pixel(x, y);
        }
    }
    EXPECT_GT(differing, 10);
}

// A title-bar button drawn at a pixel ratio, on a device image of that ratio.
QImage ButtonAt(double ratio, TsuiTitleBarButtonType type) {
    // Rounding up leaves room for a partly covered last pixel: at 1.5 the image is 32 by 29, from
    // 31.5 by 28.5.
    QImage image(int(std::ceil(21 * ratio)), int(std::ceil(19 * ratio)),
                 QImage::Format_ARGB32_Premultiplied);
    // The ratio has to be on the image before the canvas is made, so that the canvas reports it
    // and the button can still be drawn in 100% coordinates, 21 by 19.
    image.setDevicePixelRatio(ratio);
    // A new QImage holds undefined pixels, so it is filled before anything is drawn.
    image.fill(Qt::white);
    qt::QtImage target(std::move(image));
    {
        TCanvas canvas(std::make_unique<qt::QtCanvas>(target));
        EXPECT_EQ(canvas.PixelRatio(), ratio);
        DrawTitleButton(canvas, TsuiUIStyle::DeepBlue, type, TsuiButtonState::Normal,
                        {0, 0, 21, 19});
    }
    return target.image;
}

// At 150% and 200% a button is drawn in the device's pixels, not as its 100% picture stretched:
// its frame is a whole number of pixels thick on every side, and at 200% the close glyph is not
// the 100% one with each pixel doubled (its diagonals are smoothed at the finer pixels).
TEST(TitleBarButtons, DrawnForThePixelRatio) {
    // QImage::pixel returns the alpha in the top byte, so full opacity is added to the colour
    // before the two are compared.
    const std::uint32_t frame =
        ColorToRGB(StyleOf(TsuiUIStyle::DeepBlue).titleButtonFrame) | 0xFF000000u;
    for (double ratio : {1.5, 2.0}) {
        const QImage img = ButtonAt(ratio, TsuiTitleBarButtonType::suiMin);
        // lround takes halves away from zero, so 1.5 gives 32 by 29, the same as the image, and w
        // - 1 and h - 1 are its last column and row.
        const int w = int(std::lround(21 * ratio)), h = int(std::lround(19 * ratio));
        // Counts the frame-coloured pixels in a row from (x, y) in steps of (dx, dy), stopping at
        // another colour or at the image's edge. Started on an outer edge and stepping inwards, it
        // measures the frame's thickness.
        const auto run = [&](int x, int y, int dx, int dy) {
            int n = 0;
            while (x >= 0 && y >= 0 && x < img.width() && y < img.height() &&
                   img.pixel(x, y) == frame) {
                ++n;
                x += dx;
                y += dy;
            }
            return n;
        };
        // Both ratios expect 2 pixels, as 1.5 rounds up to 2.
        const int u = int(std::lround(ratio));
        EXPECT_EQ(run(0, h / 2, 1, 0), u) << "left, at " << ratio;
        EXPECT_EQ(run(w - 1, h / 2, -1, 0), u) << "right, at " << ratio;
        EXPECT_EQ(run(w / 2, 0, 0, 1), u) << "top, at " << ratio;
        EXPECT_EQ(run(w / 2, h - 1, 0, -1), u) << "bottom, at " << ratio;
    }
    const QImage one = ButtonAt(1, TsuiTitleBarButtonType::suiClose);
    const QImage two = ButtonAt(2, TsuiTitleBarButtonType::suiClose);
    int differing = 0;
    for (int y = 0; y < two.height(); ++y) {
        for (int x = 0; x < two.width(); ++x) {
            // Halving the coordinates finds the 100% pixel that a plain doubling would have
            // copied: columns 40 and 41 both map to 20. A stretched picture would therefore count
            // 0.
            differing += two.pixel(x, y) != one.pixel(x / 2, y / 2);
        }
    }
    EXPECT_GT(differing, 40) << "the 200% close button is the 100% one stretched";
}

TEST(TitleBarSections, JoinWithoutASeam) {
    for (TsuiUIStyle style : {TsuiUIStyle::DeepBlue, TsuiUIStyle::Protein}) {
        // The width leaves 40 pixels for the client section between the two end sections.
        const int h = StyleOf(style).titleBarHeight, w = 2 * kTitleSectionWidth + 40;
        TBitmap bar(w, h);
        const int l = kTitleSectionWidth, r = w - kTitleSectionWidth;
        DrawTitleSection(bar.Canvas(), style, TsuiTitleBarAlign::suiLeft, {0, 0, l, h});
        DrawTitleSection(bar.Canvas(), style, TsuiTitleBarAlign::suiClient, {l, 0, r, h});
        DrawTitleSection(bar.Canvas(), style, TsuiTitleBarAlign::suiRight, {r, 0, w, h});
        for (int join : {l, r}) {
            for (int y = 0; y < h; ++y) {
                // The rectangles exclude their right edge, so join - 1 is the last column of one
                // section and join the first of the next.
                const Rgb a = Split(bar.Pixel(join - 1, y)), b = Split(bar.Pixel(join, y));
                // The three channel differences are summed: 2 in each channel still passes, 3 in
                // each does not.
                EXPECT_LE(std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b), 6)
                    << StyleOf(style).name << " join " << join << " row " << y;
            }
        }
        // The outer ends carry their tints: the left end lighter than the middle.
        EXPECT_GT(Brightness(bar.Pixel(0, h / 2)), Brightness(bar.Pixel(w / 2, h / 2)));
        EXPECT_LT(Brightness(bar.Pixel(w - 1, h / 2)), Brightness(bar.Pixel(w / 2, h / 2)));
    }
}

TEST(ButtonFaces, EachStateLooksDifferentAndCornersTakeTheBackground) {
    for (TsuiUIStyle style : {TsuiUIStyle::DeepBlue, TsuiUIStyle::Protein}) {
        // Red makes the background easy to tell in the corner pixel by its red channel alone.
        const TColor back = clRed;
        auto face = [&](TsuiButtonState state, bool enabled, bool transparent) {
            auto b = std::make_unique<TBitmap>(60, 24);
            DrawButtonFace(b->Canvas(), style, state, enabled, {0, 0, 60, 24}, back, transparent);
            return b;
        };
        const auto normal = face(TsuiButtonState::Normal, true, false);
        const auto over = face(TsuiButtonState::MouseOn, true, false);
        const auto down = face(TsuiButtonState::MouseDown, true, false);
        const auto disabled = face(TsuiButtonState::Normal, false, false);
        const std::uint32_t middle = normal->Pixel(30, 18);
        EXPECT_NE(over->Pixel(30, 18), middle);
        EXPECT_NE(down->Pixel(30, 18), middle);
        EXPECT_NE(disabled->Pixel(30, 18), middle);
        // The rounded corner is mostly background; a transparent face leaves it untouched.
        EXPECT_GT(Split(normal->Pixel(0, 0)).r, 128);
        // This relies on a new bitmap reading 0 in its corner, so any paint there would show.
        EXPECT_EQ(face(TsuiButtonState::Normal, true, true)->Pixel(0, 0), 0u);
    }
}

} // namespace

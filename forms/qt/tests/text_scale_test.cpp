// Text at 100%, 150% and 200%, drawn as the controls draw it (the canvas on a device with that
// pixel ratio; the bold test is text_scale_contract.cpp): every Persian interface text is
// whole (no dot lost) against the same text drawn four times as large, in a face that has all its
// letters.
#include "forms/application.h"
#include "forms/graphics.h"
#include "forms/qt/canvas.h"
#include "forms/qt/convert.h"
#include "text_scale.h"

#include <QRawFont>
#include <cmath>
#include <gtest/gtest.h>

using namespace forms;
using namespace forms::testing;

InkImage forms::testing::InkOf(const std::string& text, int height, TFontStyles style, double scale,
                               TSize box) {
    QImage image(int(std::ceil(box.cx * scale)), int(std::ceil(box.cy * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    qt::QtImage target(std::move(image));
    {
        TCanvas canvas(std::make_unique<qt::QtCanvas>(target));
        canvas.Font.SetName("Tahoma");
        canvas.Font.SetHeight(height);
        canvas.Font.SetStyle(style);
        canvas.Font.SetCharset(charset::Arabic);
        canvas.Font.SetColor(clBlack);
        canvas.TextRect({0, 0, box.cx, box.cy}, text, tfCenter | tfVCenter | tfSingleLine);
    }
    const QImage& img = target.image;
    return InkImage::Read(img.width(), img.height(),
                          [&](int x, int y) { return std::uint32_t(img.pixel(x, y)); });
}

namespace {

TEST(TextAtScale, PersianTextsKeepEveryMark) {
    for (const Text& t : PersianTexts()) {
        for (TFontStyles style : {TFontStyles(0), TFontStyles(fsBold)}) {
            for (double scale : kScales) {
                const TSize box{240, 30};
                const InkImage drawn = InkOf(t.text, t.height, style, scale, box);
                const InkImage reference =
                    InkOf(t.text, t.height, style, scale * 4, box).Reduced(4);
                // And the face that draws it (the bold stand-in too) has every letter.
                TFont font;
                font.SetName("Tahoma");
                font.SetHeight(t.height);
                font.SetStyle(style);
                const QRawFont face = QRawFont::fromFont(qt::ToQFont(font, t.text));
                for (const char32_t c : QString::fromStdString(t.text).toUcs4()) {
                    EXPECT_TRUE(c == U' ' || face.supportsCharacter(c))
                        << t.what << ": U+" << std::hex << unsigned(c) << " not in "
                        << face.familyName().toStdString();
                }
                EXPECT_EQ(forms::testing::MissingMarks(reference, drawn).size(), 0u)
                    << t.what << (style ? " bold" : "") << " at " << scale << ": "
                    << forms::testing::Describe(forms::testing::MissingMarks(reference, drawn));
            }
        }
    }
}

} // namespace

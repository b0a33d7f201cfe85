// What the Qt backend's canvas draws with: the interface font, found and covering Persian, and
// pictures resampled smoothly when stretched.
#include "forms/graphics.h"
#include "forms/qt/testing.h"

#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QRawFont>
#include <QTemporaryDir>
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

// A damaged font file is not used (the toolkit would take it and draw every text blank): the
// interface falls back as when the file is missing.
TEST(Fonts, ADamagedFontFileIsNotUsed) {
    const QString tahoma = "/usr/share/wine/fonts/tahoma.ttf";
    QFile original(tahoma);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&](const QString& name, const QByteArray& data) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return f.fileName();
    };
    // The file with one table's tag in its directory changed, so that the table is not found.
    const auto without = [&](const char* tag) {
        QByteArray copy = bytes;
        const qsizetype at = copy.indexOf(tag);
        EXPECT_GT(at, 0);
        EXPECT_LT(at, 12 + 16 * 32) << "not in the table directory";
        copy.replace(at, 4, "zzzz");
        return write(QString("without-%1.ttf").arg(tag), copy);
    };
    struct Case {
        const char* what;
        QString file;
        bool usable;
    };
    const Case cases[] = {
        {"the whole file", tahoma, true},
        {"cut to a tenth: names and outlines gone",
         write("tenth.ttf", bytes.left(bytes.size() / 10)), false},
        {"cut to 30%", write("third.ttf", bytes.left(bytes.size() * 3 / 10)), false},
        {"cut to its header", write("header.ttf", bytes.left(2000)), false},
        {"its last bytes cut off", write("end.ttf", bytes.left(bytes.size() - 64)), false},
        {"no character map", without("cmap"), false},
        {"no names", without("name"), false},
        {"not a font", write("text.ttf", "not a font"), false},
        {"missing", dir.filePath("missing.ttf"), false},
        {"another family", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qt::FontFileUsable(c.file), c.usable) << c.what;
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

} // namespace

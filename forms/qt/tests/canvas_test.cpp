// What the Qt backend's canvas draws with: the interface font, found and covering Persian, and
// pictures resampled smoothly when stretched.
#include "forms/graphics.h"
#include "forms/qt/testing.h"

#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QRawFont>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

using namespace forms;

namespace {

// Checks fonts and bitmaps through real files and bytes. The installed Tahoma is asked for its
// glyphs, then its file is read whole and serves as the template for a table of broken copies,
// each written to a temporary directory and passed by path to FontFileUsable, which has to answer
// for that file alone. Small lambdas do the font arithmetic: one finds a table in the directory,
// one changes its bytes in a copy, one writes the copy out. The bitmap test sends a drawn square
// through PNG and back.
TEST(Fonts, TahomaIsAvailableWithPersianCoverage) {
    QFont f("Tahoma");
    f.setPixelSize(13);
    const QRawFont raw = QRawFont::fromFont(f);
    ASSERT_TRUE(raw.isValid());
    // QFont keeps the family it was asked for, whatever face is drawn; QFontInfo reports the face
    // that was matched, so a substitute shows up here.
    EXPECT_EQ(QFontInfo(f).family().toStdString(), "Tahoma");
    for (char32_t c : std::u32string(U"شناسه واريز کننده رقم کنترلي تائيد")) {
        EXPECT_TRUE(raw.supportsCharacter(c)) << std::hex << unsigned(c);
    }
}

// A damaged font file is not used (the toolkit would take it and draw every text blank): the
// interface falls back as when the file is missing.
TEST(Fonts, ADamagedFontFileIsNotUsed) {
    // Every damaged copy starts from this file, so the test stops at the assertion below when it
    // cannot be opened.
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
        // The name is copied out before f is destroyed; its destructor then closes the file and
        // flushes the data, so the caller gets a complete file.
        return f.fileName();
    };
    // The file with one table's tag in its directory changed, so that the table is not found.
    const auto without = [&](const char* tag) {
        QByteArray copy = bytes;
        const qsizetype at = copy.indexOf(tag);
        EXPECT_GT(at, 0);
        // The directory starts after a 12-byte header and has 16 bytes per table, so with at most
        // 32 tables a tag lies below 12 + 512 = 524. A match further on would be table data that
        // happens to spell the tag.
        EXPECT_LT(at, 12 + 16 * 32) << "not in the table directory";
        copy.replace(at, 4, "zzzz");
        return write(QString("without-%1.ttf").arg(tag), copy);
    };
    struct Case {
        const char* what;
        QString file;
        bool usable;
    };
    // Where a table lies, from the file's table directory.
    const auto table = [&](const char* tag, qsizetype& length) -> qsizetype {
        const auto u32 = [&](qsizetype at) {
            return qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(bytes.constData() + at));
        };
        // The table count is the 16-bit number at byte 4. Each 16-byte record holds the tag at 0,
        // the table's offset at 8 and its length at 12, all big-endian.
        const int count = qFromBigEndian<quint16>(reinterpret_cast<const uchar*>(bytes.data() + 4));
        for (int i = 0; i < count; ++i) {
            if (bytes.mid(12 + 16 * i, 4) == tag) {
                length = qsizetype(u32(12 + 16 * i + 12));
                return qsizetype(u32(12 + 16 * i + 8));
            }
        }
        ADD_FAILURE() << "no table " << tag;
        return 0;
    };
    // The file with its bytes changed by `change(copy, table's start, table's length)`: the
    // directory stays whole.
    const auto damaged = [&](const char* name, const char* tag,
                             const std::function<void(QByteArray&, qsizetype, qsizetype)>& change) {
        // The copy shares its bytes with the original until it is first written to, so each row
        // damages its own data and `bytes` stays whole for the next.
        QByteArray copy = bytes;
        qsizetype length = 0;
        const qsizetype at = table(tag, length);
        change(copy, at, length);
        return write(name, copy);
    };
    const auto put16 = [](QByteArray& b, qsizetype at, quint16 v) {
        qToBigEndian(v, reinterpret_cast<uchar*>(b.data() + at));
    };
    // Loaded from the undamaged bytes, to turn letters into glyph numbers; the rows that damage
    // one letter need its place in the tables.
    QRawFont raw(bytes, 13);
    ASSERT_TRUE(raw.isValid());
    const auto glyphOf = [&](const char* letter) {
        const QList<quint32> glyphs = raw.glyphIndexesForString(QString::fromUtf8(letter));
        EXPECT_EQ(glyphs.size(), 1);
        return glyphs.value(0);
    };
    qsizetype headLength = 0;
    const qsizetype head = table("head", headLength);
    // The 16-bit field at byte 50 of "head" gives the width of the location entries: 0 for 16-bit,
    // 1 for 32-bit. The rows that step through "loca" two bytes at a time depend on 0.
    ASSERT_EQ(qFromBigEndian<quint16>(reinterpret_cast<const uchar*>(bytes.data() + head + 50)), 0)
        << "the rows below expect short glyph locations";
    // The location of a glyph's data in the glyph table (short locations: half the offset).
    const auto location = [&](const QByteArray& b, qsizetype loca, quint32 glyph) {
        // An entry of 300 means the glyph's data starts 600 bytes into the glyph table.
        return 2 * qsizetype(qFromBigEndian<quint16>(
                       reinterpret_cast<const uchar*>(b.data() + loca + 2 * glyph)));
    };
    QFile fifo(dir.filePath("fifo.ttf"));
    // mkfifo makes the node without opening it. A reader's open would wait for a writer, and none
    // ever comes, so the check has to turn the file down before opening it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo.fileName()).constData(), 0600), 0);
    const QString zeros = dir.filePath("zeros.ttf");
    ASSERT_TRUE(QFile::link("/dev/zero", zeros));
    // The files are written while this array is initialised, so the directory and the lambdas come
    // first, and `dir` must live until the loop below is done.
    const Case cases[] = {
        {"the whole file", tahoma, true},
        {"a FIFO, which would hold the open for ever", fifo.fileName(), false},
        {"a link to /dev/zero, which has no end", zeros, false},
        {"larger than a font may be", write("large.ttf", bytes + QByteArray(9 << 20, '\0')), false},
        {"its glyph data zeroed",
         damaged("glyf-zeroed.ttf", "glyf",
                 [](QByteArray& b, qsizetype at, qsizetype n) {
                     // Replaced by as many bytes as were there, so the tables behind keep the
                     // offsets the directory gives them.
                     b.replace(at, n, QByteArray(n, '\0'));
                 }),
         false},
        {"its glyph data scrambled",
         damaged("glyf-scrambled.ttf", "glyf",
                 [](QByteArray& b, qsizetype at, qsizetype n) {
                     for (qsizetype i = at; i < at + n; ++i) {
                         // XOR with a nonzero value changes every byte, so none of the glyph data
                         // survives, while the table's size stays the same.
                         b[i] = char(b[i] ^ 0x5A);
                     }
                 }),
         false},
        {"every glyph's location zeroed: no outlines",
         damaged("loca-zeroed.ttf", "loca",
                 [](QByteArray& b, qsizetype at, qsizetype n) {
                     b.replace(at, n, QByteArray(n, '\0'));
                 }),
         false},
        {"locations past the glyph table",
         damaged("loca-past.ttf", "loca",
                 [](QByteArray& b, qsizetype at, qsizetype n) {
                     // Each entry then reads 0xFFFF, which as a short location is byte 131070 of
                     // the glyph table.
                     b.replace(at, n, QByteArray(n, '\xff'));
                 }),
         false},
        {"one letter without its outline (keheh)",
         damaged("keheh-empty.ttf", "loca",
                 [&](QByteArray& b, qsizetype at, qsizetype) {
                     const quint32 g = glyphOf("ک");
                     // A glyph's data runs from its own entry to the next one. Giving entry g + 1
                     // the value of entry g leaves the letter zero bytes long, though the
                     // character map still leads to it. The division turns the byte offset back
                     // into the stored half.
                     put16(b, at + 2 * (g + 1), quint16(location(b, at, g) / 2));
                 }),
         false},
        {"a letter's points outside its box (alef)",
         damaged("alef-box.ttf", "loca",
                 [&](QByteArray& b, qsizetype at, qsizetype) {
                     qsizetype glyfLength = 0;
                     const qsizetype glyf = table("glyf", glyfLength);
                     // The row is given "loca" to look up the letter, but the bytes it changes are
                     // in "glyf". A glyph's header has xMin at byte 2 and xMax at byte 6, so the
                     // box becomes zero wide while the points stay where they were.
                     const qsizetype g = glyf + location(b, at, glyphOf("ا"));
                     put16(b, g + 6,
                           quint16(qFromBigEndian<qint16>(
                               reinterpret_cast<const uchar*>(b.data() + g + 2)))); // xMax = xMin
                 }),
         false},
        {"long locations claimed",
         damaged("loca-long.ttf", "head",
                 [&](QByteArray& b, qsizetype at, qsizetype) { put16(b, at + 50, 1); }),
         false},
        {"fewer glyphs than the letters need",
         damaged("maxp-few.ttf", "maxp",
                 [&](QByteArray& b, qsizetype at, qsizetype) { put16(b, at + 4, 100); }),
         false},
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
        // EXPECT rather than ASSERT, so one wrong answer does not hide the rows after it.
        EXPECT_EQ(qt::FontFileUsable(c.file), c.usable) << c.what;
    }
}

TEST(Bitmap, SavesAPng) {
    TBitmap bmp(4, 4);
    bmp.Canvas().Brush.Color = clBlue;
    bmp.Canvas().FillRect({0, 0, 4, 4});
    const auto png = bmp.SavePng();
    ASSERT_GT(png.size(), 8U);
    // A PNG starts with an eight-byte signature whose second byte is 'P'; the size check above
    // makes the index valid.
    EXPECT_EQ(png[1], 'P');
    TPicture pic;
    pic.LoadFromBytes(png);
    EXPECT_EQ(pic.Width(), 4);
    EXPECT_THROW(pic.LoadFromBytes({1, 2, 3}), EFormsError);
}

} // namespace

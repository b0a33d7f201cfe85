// Bad input through the real window, on the offscreen platform: every byte code typed, a sample of
// Unicode typed and committed by an input method, long and odd texts pasted. The field never
// holds more than 15 characters, and every click shows the result or the error report that the
// field's text calls for.
#include "app/Unit1.h"
#include "app/qt/tests/shown_main_window.h"
#include "checknumber/checknumber.h"
#include "forms/application.h"
#include "forms/qt/testing.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace forms;

namespace {

// What a click showed, or should show.
struct Outcome {
    enum Kind { Nothing, Result, Report } kind = Nothing;
    std::string text;
    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* os) {
    *os << (o.kind == Outcome::Nothing  ? "nothing"
            : o.kind == Outcome::Result ? "result "
                                        : "report ")
        << testing::PrintToString(o.text);
}

Outcome Expected(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    try {
        return {Outcome::Result,
                checknumber::CheckNumberText(checknumber::ComputeCheckNumber(text))};
    } catch (const checknumber::ConversionError& e) {
        return {Outcome::Report, ReportText(e.what())};
    }
}

class BadInput : public ShownMainWindow {
protected:
    void Key(int key, Qt::KeyboardModifiers mods, const QString& text) {
        qt::KeyClick(edit, key, mods, text);
    }
    // A key that types `c`; the codes of Ctrl+letter also come as that shortcut.
    void Type(char32_t c, bool asShortcut = false) {
        if (asShortcut && c >= 1 && c <= 26) {
            Key(Qt::Key_A + int(c) - 1, Qt::ControlModifier, QString(QChar(char16_t(c))));
            return;
        }
        qt::TypeChar(edit, c);
    }
    void Paste(QMimeData* data) {
        QApplication::clipboard()->setMimeData(data);
        Key(Qt::Key_V, Qt::ControlModifier, QString(QChar(char16_t(22))));
    }

    // At most 15 UTF-16 units, none of them half a character (the limit can cut a pair).
    void ExpectAtMostFifteen(const std::string& context) {
        EXPECT_LE(edit->text().size(), 15) << context;
        EXPECT_TRUE(edit->text().isValidUtf16()) << context << ": " << edit->text().size();
    }

    // Clicks the button; answers the result window by its button and the report by OK.
    Outcome Click() {
        Outcome shown;
        qt::WhenModal([&shown](QWidget* w) {
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                shown = {Outcome::Report, box->text().toStdString()};
                box->button(QMessageBox::Ok)->click();
                return;
            }
            auto* f = dynamic_cast<TForm*>(qt::ControlOf(w));
            ASSERT_NE(f, nullptr);
            const skin::MessageWindowParts parts = skin::PartsOf(*f);
            ASSERT_NE(parts.text, nullptr);
            shown = {Outcome::Result, parts.text->GetText()};
            w->close();
        });
        qt::Click(*form->suiButton1);
        qt::CancelModalWatches(); // a click that shows nothing leaves its watch waiting
        return shown;
    }
    void ExpectClickFitsTheText(const std::string& context) {
        const std::string text = form->Edit1->Text();
        EXPECT_EQ(Click(), Expected(text)) << context << ", field " << testing::PrintToString(text);
        EXPECT_EQ(form->Edit1->Text(), text) << context;
    }
};

std::string Code(char32_t c) {
    return "code " + std::to_string(unsigned(c));
}

TEST_F(BadInput, EveryByteCodeTypedBetweenDigits) {
    for (bool asShortcut : {false, true}) {
        for (char32_t c = asShortcut ? 1 : 0; c <= (asShortcut ? 26 : 255); ++c) {
            form->Edit1->Clear();
            Type(U'1');
            Type(U'2');
            Type(c, asShortcut);
            Type(U'3');
            ExpectAtMostFifteen(Code(c));
            ExpectClickFitsTheText(Code(c));
        }
    }
}

TEST_F(BadInput, EveryByteCodeTypedInARowStaysWithinFifteen) {
    for (char32_t c = 0; c <= 255; ++c) {
        Type(c, c % 2 == 0);
        ExpectAtMostFifteen(Code(c));
    }
    ExpectClickFitsTheText("after all codes");
}

// Digits of other scripts, letters, combining marks, an emoji (two UTF-16 units), direction
// marks and embeddings, joiners, the byte order mark and the replacement character.
const std::u32string kUnicodeSample =
    U"۰۱۲۳۴۵۶۷۸۹٠١٢٣٤٥٦٧٨٩شپژکگیءaZЖ\u0301\u064B\u0670😀👍🏽"
    U"\u200E\u200F\u202B\u202C"
    U"\u2067\u2069\u200C\u200D\uFEFF\uFFFD\U0010FFFF";

TEST_F(BadInput, UnicodeTypedOrCommittedIsRefusedWithABeep) {
    Type(U'1');
    Type(U'2');
    for (char32_t c : kUnicodeSample) {
        const int beeps = qt::BeepCount();
        Type(c);
        EXPECT_EQ(qt::BeepCount() - beeps, 1) << "U+" << std::hex << unsigned(c);
        EXPECT_EQ(form->Edit1->Text(), "12") << "U+" << std::hex << unsigned(c);
    }
    // An input method commits whole strings; each character passes the filter on its own.
    const QString sample =
        QString::fromUcs4(kUnicodeSample.data(), qsizetype(kUnicodeSample.size()));
    QInputMethodEvent commit;
    commit.setCommitString(sample + "345" + sample);
    QApplication::sendEvent(edit, &commit);
    EXPECT_EQ(form->Edit1->Text(), "12345");
    ExpectClickFitsTheText("after the input method");
}

struct PasteCase {
    const char* name;
    QByteArray bytes;        // the clipboard's text/plain, which Qt reads as UTF-8
    std::u16string set = {}; // or, where not empty, a text the clipboard holds as it is
};

void PrintTo(const PasteCase& c, std::ostream* os) {
    *os << c.name;
}

class Pasted : public BadInput, public testing::WithParamInterface<PasteCase> {};

TEST_P(Pasted, TextIsCutToFifteenAndAClickFitsIt) {
    for (const char* before : {"", "12", "123456789012345"}) {
        form->Edit1->Clear();
        for (const char* c = before; *c != '\0'; ++c) {
            Type(char32_t(*c));
        }
        auto* data = new QMimeData;
        if (GetParam().set.empty()) {
            data->setData("text/plain", GetParam().bytes);
        } else {
            data->setText(
                QString::fromUtf16(GetParam().set.data(), qsizetype(GetParam().set.size())));
        }
        Paste(data);
        const std::string context = std::string(GetParam().name) + " after \"" + before + "\"";
        if (*before == '\0' && !GetParam().bytes.isEmpty()) {
            EXPECT_NE(form->Edit1->Text(), "") << context << ": nothing arrived";
        }
        ExpectAtMostFifteen(context);
        ExpectClickFitsTheText(context);
    }
}

QByteArray Repeat(const QByteArray& unit, qsizetype bytes) {
    QByteArray out;
    out.reserve(bytes);
    while (out.size() < bytes) {
        out += unit;
    }
    return out;
}

// "A megabyte" is 2^20 bytes of UTF-8, whatever the characters.
INSTANTIATE_TEST_SUITE_P(
    Table, Pasted,
    testing::Values(PasteCase{"a megabyte of digits", Repeat("0123456789", 1 << 20)},
                    PasteCase{"a megabyte of Persian", Repeat("شناسه ۱۲۳ ", 1 << 20)},
                    PasteCase{"a megabyte of emoji", Repeat("😀", 1 << 20)},
                    PasteCase{"a megabyte of digits and then a letter", Repeat("7", 1 << 20) + "x"},
                    PasteCase{"NULs", QByteArray("12\0\0003\0", 7)},
                    PasteCase{"only NULs", QByteArray(40, '\0')},
                    PasteCase{"malformed UTF-8", QByteArray("1\xFF"
                                                            "2\xC3(3\xED\xA0\x80"
                                                            "4\xF8\x88\x80\x80"
                                                            "5\xC0\xAF")},
                    PasteCase{"a cut-off sequence at the end",
                              QByteArray("12345678901234\xE2\x82")},
                    PasteCase{"an emoji across the limit", QByteArray("12345678901234😀")},
                    PasteCase{"combining marks on digits", QByteArray("1\xCC\x81"
                                                                      "2\xD9\x8B"
                                                                      "3")},
                    PasteCase{"direction marks around digits", QByteArray("\xE2\x80\x8F"
                                                                          "12345\xE2\x80\x8E")},
                    PasteCase{"line ends and tabs", QByteArray("12\r\n34\n56\t78")},
                    PasteCase{"Latin-1 bytes", QByteArray("12\xE9\xFC"
                                                          "34")},
                    PasteCase{"lone surrogates",
                              {},
                              u"12\xD800"
                              "34\xDC00"
                              "5"},
                    PasteCase{"a lone surrogate at the limit", {}, u"12345678901234\xD83D"},
                    PasteCase{"an empty text", QByteArray()}));

} // namespace

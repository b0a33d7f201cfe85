// The main window as a user meets it, on the offscreen platform: start, the key filter, a click
// with its result window or error report, maximising and the size limits.
#include "app/Unit1.h"
#include "app/qt/tests/shown_main_window.h"
#include "forms/application.h"
#include "forms/qt/testing.h"

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QFont>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRawFont>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace forms;

namespace {

// What one click showed.
struct Shown {
    // Both stay false when the click opened no window. The fields from fontColor on, and the
    // button captions, are filled for the result window only.
    bool result = false, report = false;
    std::string text;    // the result text or the report's message
    std::string caption; // the window's caption
    std::vector<std::string> buttons;
    TColor fontColor = clNone; // the result text's font
    int fontHeight = 0;
    TFontStyles fontStyle = 0;
    bool appModal = false;
    bool centred = false;
    bool buttonFocused = false;
    TCursor buttonCursor = TCursor::crDefault;
};

class MainWindow : public ShownMainWindow {
protected:
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        qt::KeyClick(edit, key, mods);
    }
    void Type(char32_t c) { qt::TypeChar(edit, c); }
    void Type(const std::u32string& s) { qt::TypeText(edit, s); }

    // Clicks the button and answers whatever modal window it opens, by `close` (true: the
    // window's own close, false: its first button / OK). The window comes and goes within the
    // click.
    Shown Click(bool close = false) {
        // Filled by the callback while the click is still running, since the modal window opens
        // and closes inside it. The watch therefore has to be in place before the click.
        Shown shown;
        qt::WhenModal([&shown, close](QWidget* w) {
            shown.appModal = w->windowModality() == Qt::ApplicationModal;
            // The two windows are told apart by type: the error report is a QMessageBox, the
            // result window a TForm behind its widget. Everything of interest is read before the
            // window is answered, because the answer closes it.
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                shown.report = true;
                shown.text = box->text().toStdString();
                shown.caption = box->windowTitle().toStdString();
                box->button(QMessageBox::Ok)->click();
                return;
            }
            auto* f = dynamic_cast<TForm*>(qt::ControlOf(w));
            ASSERT_NE(f, nullptr);
            shown.result = true;
            shown.caption = f->Caption();
            const TRect screen = TScreen::Bounds();
            // Compares midpoints and allows one pixel for integer halving. A window 101 wide on a
            // screen 800 wide sits at 349, so its middle comes out as 349 + 50 = 399 against 400.
            shown.centred = std::abs(f->Left() + f->Width() / 2 - screen.Width() / 2) <= 1 &&
                            std::abs(f->Top() + f->Height() / 2 - screen.Height() / 2) <= 1;
            const skin::MessageWindowParts parts = skin::PartsOf(*f);
            ASSERT_NE(parts.text, nullptr);
            shown.text = parts.text->GetText();
            shown.fontColor = parts.text->Font().Color();
            shown.fontHeight = parts.text->Font().Height();
            shown.fontStyle = parts.text->Font().Style();
            std::vector<skin::TsuiButton*> buttons;
            // The slots for buttons may be null. Those are skipped, so the captions list just the
            // buttons the window really has, in slot order.
            for (skin::TsuiButton* b : parts.buttons) {
                if (b != nullptr) {
                    shown.buttons.push_back(b->Caption());
                    buttons.push_back(b);
                }
            }
            if (!buttons.empty()) {
                shown.buttonFocused = buttons[0]->Focused();
                shown.buttonCursor = buttons[0]->Cursor();
            }
            // A window without buttons is closed directly, as otherwise nothing would end the
            // modal state and the click would not return.
            if (close || buttons.empty()) {
                w->close();
            } else {
                qt::Click(*buttons[0]);
            }
        });
        qt::Click(*form->suiButton1);
        qt::CancelModalWatches(); // a click that shows nothing leaves its watch waiting
        return shown;
    }
};

// The position is computed with the same integer division as a centred window needs, so it is
// compared exactly: on a screen 800 wide the left edge would be (800 - 338) / 2 = 231.
TEST_F(MainWindow, StartsCentredAtItsSizeWithAnEmptyFocusedField) {
    EXPECT_EQ(form->Width(), 338);
    EXPECT_EQ(form->Height(), 208);
    const TRect screen = TScreen::Bounds();
    EXPECT_EQ(form->Left(), (screen.Width() - 338) / 2);
    EXPECT_EQ(form->Top(), (screen.Height() - 208) / 2);
    EXPECT_EQ(form->Edit1->Text(), "");
    EXPECT_TRUE(form->Edit1->Focused());
    EXPECT_EQ(form->Caption(), "رقم کنترلي شناسه واريز کننده");
    EXPECT_EQ(form->Constraints().MinWidth, 125);
    EXPECT_EQ(form->Constraints().MinHeight, 50);
}

// Covers the printable codes one at a time. The filter compares with "9" only, so the space and
// signs such as "-" pass along with the digits, and ":" (58) is the first one refused.
TEST_F(MainWindow, KeyFilterPassesUpToNineAndBeepsForTheRest) {
    for (char32_t c = 32; c <= 255; ++c) {
        // The delete character is tried in the second loop, with the other characters that must be
        // refused.
        if (c == 127) {
            continue;
        }
        // Emptied each time, so the text afterwards is this one character or nothing.
        form->Edit1->Clear();
        const int beeps = qt::BeepCount();
        Type(c);
        const bool passes = c <= U'9';
        EXPECT_EQ(form->Edit1->Text(), passes ? std::string(1, char(c)) : std::string())
            << "code " << unsigned(c);
        EXPECT_EQ(qt::BeepCount() - beeps, passes ? 0 : 1) << "code " << unsigned(c);
    }
    // The field is not cleared here: code 255 was refused last and left it empty, and it must
    // still be empty at the end. The emoji takes two UTF-16 units but must beep once.
    for (char32_t c : std::u32string(U"شپکگی۱١\u007F😀")) {
        const int beeps = qt::BeepCount();
        Type(c);
        EXPECT_EQ(qt::BeepCount() - beeps, 1) << unsigned(c);
    }
    EXPECT_EQ(form->Edit1->Text(), "");
}

TEST_F(MainWindow, EditingKeysAndShortcutsWorkWithoutBeeping) {
    const int beeps = qt::BeepCount();
    Type(U"12345");
    // Step by step: Backspace leaves 1234, Home and Delete leave 234, End and Left put the caret
    // before the 4, and the typed 9 makes 2394.
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Home);
    Key(Qt::Key_Delete);
    Key(Qt::Key_End);
    Key(Qt::Key_Left);
    Type(U'9');
    EXPECT_EQ(form->Edit1->Text(), "2394");
    // The first paste replaces the selected 2394 with itself and the second adds another copy
    // behind it, giving 23942394. Undo then takes back just the second paste.
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_C, Qt::ControlModifier);
    Key(Qt::Key_V, Qt::ControlModifier);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(form->Edit1->Text(), "23942394");
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form->Edit1->Text(), "2394");
    // One count over the whole sequence: had the key filter refused any editing key or shortcut,
    // it would have beeped.
    EXPECT_EQ(qt::BeepCount(), beeps);
}

// Both ways in meet the same limit: the sixteenth typed character is dropped, and the twenty
// pasted nines are cut to fifteen.
TEST_F(MainWindow, TakesAtMostFifteenCharactersTypedOrPasted) {
    Type(U"1234567890123456");
    EXPECT_EQ(form->Edit1->Text(), "123456789012345");
    form->Edit1->Clear();
    QApplication::clipboard()->setText("99999999999999999999");
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(form->Edit1->Text(), "999999999999999");
}

TEST_F(MainWindow, EnterComputesNothing) {
    Type(U"12345");
    bool opened = false;
    // The watch closes whatever opens, so a failure shows as a false expectation and not as a test
    // stuck in a modal window.
    qt::WhenModal([&](QWidget* w) {
        opened = true;
        w->close();
    });
    // A window it opened would have come and gone within the key press, or in the work the
    // press posted.
    Key(Qt::Key_Return);
    qt::Pump();
    qt::CancelModalWatches();
    EXPECT_FALSE(opened);
}

// The click handler returns on an empty text before it computes anything, so neither window
// appears and no beep sounds.
TEST_F(MainWindow, ClickWithAnEmptyFieldDoesNothing) {
    const int beeps = qt::BeepCount();
    const Shown shown = Click();
    EXPECT_FALSE(shown.result);
    EXPECT_FALSE(shown.report);
    EXPECT_EQ(qt::BeepCount(), beeps);
}

struct ResultCase {
    std::u32string typed;
    std::string shown;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter as the
// typed text instead of raw bytes.
void PrintTo(const ResultCase& c, std::ostream* os) {
    *os << QString::fromUcs4(c.typed.data(), qsizetype(c.typed.size())).toStdString();
}

class Results : public MainWindow, public testing::WithParamInterface<ResultCase> {};

TEST_P(Results, ShowTheCheckNumberInTheModalResultWindow) {
    Type(GetParam().typed);
    // Read back from the field rather than taken from the parameter, since the later check is that
    // the click leaves the field as it was.
    const std::string typed = form->Edit1->Text();
    // Clicks twice with the same text, answering first by the button and then by the window's own
    // close. The second round also shows that the first one left the main window usable.
    for (bool close : {false, true}) {
        const Shown shown = Click(close);
        ASSERT_TRUE(shown.result);
        EXPECT_EQ(shown.text, GetParam().shown);
        EXPECT_EQ(shown.caption, "رقم کنترلي");
        EXPECT_EQ(shown.buttons, std::vector<std::string>{"تائيد"});
        EXPECT_TRUE(shown.appModal);
        EXPECT_TRUE(shown.centred);
        EXPECT_TRUE(shown.buttonFocused);
        EXPECT_EQ(shown.buttonCursor, TCursor::crHandPoint);
        EXPECT_EQ(shown.fontColor, clRed);
        EXPECT_EQ(shown.fontHeight, -16);
        EXPECT_EQ(shown.fontStyle, TFontStyles(fsBold));
        // Afterwards the main window is usable again, with the same text.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(form->Edit1->Text(), typed);
        // The dialog component keeps the text it was given after its window has gone. The test for
        // non-digits builds on this.
        EXPECT_EQ(form->suiMessageDialog1->Text(), GetParam().shown);
    }
}

// The pairs cover a leading zero in the result (1 gives 08), a result of zero (58 gives 00), a
// completely filled field, and leading zeros in the input: 0012345 gives 01 just as 12345 does.
INSTANTIATE_TEST_SUITE_P(Table, Results,
                         testing::Values(ResultCase{U"12345", "01"}, ResultCase{U"1", "08"},
                                         ResultCase{U"58", "00"},
                                         ResultCase{U"999999999999999", "90"},
                                         ResultCase{U"0012345", "01"}));

// A good click comes first so that the dialog holds "00". The conversion fails before the handler
// reaches SetText, so that text must outlive the failed clicks.
TEST_F(MainWindow, NonDigitsShowOnlyTheErrorReportAndKeepTheText) {
    Type(U"58");
    ASSERT_TRUE(Click().result);
    form->Edit1->Clear();
    Type(U"12-45");
    // The second round shows that the report can come again for the same text and that the first
    // one changed nothing.
    for (int round = 0; round < 2; ++round) {
        const Shown shown = Click();
        EXPECT_TRUE(shown.report);
        EXPECT_FALSE(shown.result);
        EXPECT_EQ(shown.caption, Application->Title());
        EXPECT_EQ(shown.text, "'-' is not a valid integer value.");
        EXPECT_EQ(form->Edit1->Text(), "12-45");
        EXPECT_EQ(form->suiMessageDialog1->Text(), "00"); // the last good result stays
    }
    // A pasted Persian letter is named whole.
    form->Edit1->Clear();
    // Pasted because the key filter would refuse the letter when typed. The report must name the
    // whole character, although it takes more than one byte in UTF-8.
    QApplication::clipboard()->setText("12ش");
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Click().text, "'ش' is not a valid integer value.");
    // And the next good click shows its result.
    form->Edit1->Clear();
    Type(U"1");
    // Checked before the click, so that a problem with clearing or typing is not mistaken for a
    // wrong result.
    ASSERT_EQ(form->Edit1->Text(), "1");
    const Shown last = Click();
    EXPECT_TRUE(last.result) << last.report << " " << last.text;
    EXPECT_EQ(last.text, "08");
}

// What shows nothing between the quotes is named by its code point; a visible character keeps
// the sentence as it was.
TEST_F(MainWindow, APastedInvisibleCharacterIsNamedInTheReport) {
    const struct {
        const char16_t* pasted;
        const char* shown;
    } cases[] = {
        {u"\u200E"
         u"12",
         "'U+200E' is not a valid integer value."},
        {u"1\u200F", "'U+200F' is not a valid integer value."},
        {u"1\u200C"
         u"2",
         "'U+200C' is not a valid integer value."},
        {u"1\t2", "'U+0009' is not a valid integer value."},
        {u"1\u00A0", "'\u00A0' is not a valid integer value."},
    };
    // These characters have to come by the clipboard: the filter refuses the ones above "9", and a
    // Tab key would move the focus. The no-break space counts as visible here and is quoted as
    // itself.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        form->Edit1->Clear();
        QApplication::clipboard()->setText(QString::fromUtf16(c.pasted));
        Key(Qt::Key_V, Qt::ControlModifier);
        const Shown shown = Click();
        EXPECT_TRUE(shown.report);
        EXPECT_EQ(shown.text, c.shown);
    }
}

using qt::WaitFor;

// Keyboard only, each key to whichever widget has the focus: type, Tab to the button, Space,
// answer the window with a key, Shift+Tab back to the field and type a second identifier. Come in
// by Tab, the field has its text selected, as a native field does, so the second result is the
// second identifier's alone (58 gives 00; kept after the first it would be 1234558, 70).
TEST_F(MainWindow, KeyboardOnlyRoundTrip) {
    // Looks up the focus at the moment of the press, so the same helper reaches the field, the
    // button or a control of the open modal window. The ASSERT ends only this lambda.
    const auto press = [](int key, Qt::KeyboardModifiers mods = Qt::NoModifier,
                          const QString& text = {}) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "no widget has the focus";
        qt::KeyClick(focus, key, mods, text);
    };
    // Among the answer keys, Space is the one that carries a character, so its event needs the
    // text as well as the key code.
    const auto keyText = [](int key) { return key == Qt::Key_Space ? QString(" ") : QString(); };
    struct Answered {
        bool shown = false, report = false;
        std::string text; // the result, or the report's message
    };
    // Space on the focused button; the window it opens is read, then answered by `answer`.
    const auto show = [&](int answer) {
        Answered a;
        // Runs inside the press of Space below. The text is read before the answering key is sent,
        // since that key closes the window.
        qt::WhenModal([&](QWidget* w) {
            a.shown = true;
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                a.report = true;
                a.text = box->text().toStdString();
            } else if (auto* f = dynamic_cast<TForm*>(qt::ControlOf(w))) {
                if (const skin::MessageWindowParts parts = skin::PartsOf(*f); parts.text) {
                    a.text = parts.text->GetText();
                }
            }
            press(answer, Qt::NoModifier, keyText(answer));
        });
        press(Qt::Key_Space, Qt::NoModifier, " ");
        // The window need not be gone the moment the key press returns, so this waits before the
        // caller looks at the focus.
        EXPECT_TRUE(WaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
        return a;
    };
    // In the last case "-" passes the key filter, as its code lies below "9", and fails only in
    // the conversion. That makes the error report reachable from the keyboard alone.
    const struct {
        const char* name;
        std::u32string typed;
        std::string shown; // the result, or the report's message
        bool report;
        int answer; // the key that closes the window shown
    } cases[] = {
        {"result window, Escape", U"12345", "01", false, Qt::Key_Escape},
        {"result window, Space on its button", U"12345", "01", false, Qt::Key_Space},
        {"error report, Enter on OK", U"5-", "'-' is not a valid integer value.", true,
         Qt::Key_Return},
    };
    QWidget* button = qt::WidgetOf(*form->suiButton1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form->Edit1->Clear();
        // Holds in the first round because the window starts with the field focused, and in later
        // rounds because the last Shift+Tab of the loop returns there.
        ASSERT_EQ(QApplication::focusWidget(), edit);
        qt::TypeText(QApplication::focusWidget(), c.typed);
        press(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), button);
        const Answered first = show(c.answer);
        EXPECT_TRUE(first.shown);
        EXPECT_EQ(first.report, c.report);
        EXPECT_EQ(first.text, c.shown);
        // Closing the modal window must hand the focus back to the button. Otherwise the Shift+Tab
        // below would start from the wrong place.
        EXPECT_TRUE(WaitFor([&] { return QApplication::focusWidget() == button; }))
            << "the focus is back on the button";
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), edit);
        qt::TypeText(QApplication::focusWidget(), U"58");
        EXPECT_EQ(form->Edit1->Text(), "58");
        press(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), button);
        const Answered second = show(Qt::Key_Escape);
        EXPECT_FALSE(second.report);
        EXPECT_EQ(second.text, "00") << "the second identifier's result alone";
        EXPECT_TRUE(WaitFor([&] { return QApplication::focusWidget() == button; }));
        press(Qt::Key_Backtab, Qt::ShiftModifier);
    }
}

// A click into the field places the caret where it was clicked and selects nothing: only the
// keyboard's way in selects the text.
TEST_F(MainWindow, AClickIntoTheFieldSelectsNothing) {
    Type(U"12345");
    // Takes the focus away from the field first, so that the field really gains it again with the
    // mouse as the reason.
    qt::WidgetOf(*form->suiButton1)->setFocus(Qt::TabFocusReason);
    ASSERT_FALSE(edit->hasFocus());
    // The focus a press gives, as the window system's own press would (a sent one gives none).
    edit->setFocus(Qt::MouseFocusReason);
    // The click lands 4 pixels from the left edge. Typing left the caret at 5, behind the last
    // digit, so any smaller position shows that the click moved it.
    qt::ClickAt(edit, QPoint(4, edit->height() / 2));
    ASSERT_TRUE(edit->hasFocus());
    EXPECT_FALSE(edit->hasSelectedText()) << edit->selectedText().toStdString();
    EXPECT_LT(edit->cursorPosition(), 5) << "the caret is where the field was clicked";
}

TEST_F(MainWindow, MaximisedItFillsTheWorkAreaWithTheControlsInPlace) {
    // Taken before maximising, to show that the controls neither move nor grow with the window.
    const TRect label = form->Label1->BoundsRect(), field = form->Edit1->BoundsRect(),
                button = form->suiButton1->BoundsRect();
    form->SetWindowState(TWindowState::wsMaximized);
    // The result of the wait is not checked here. If the window never gets there, the expectation
    // that follows fails and prints both rectangles.
    qt::WaitFor([&] { return form->BoundsRect() == TScreen::WorkArea(); });
    EXPECT_EQ(form->BoundsRect(), TScreen::WorkArea());
    EXPECT_EQ(form->suiForm1->Width(), TScreen::WorkArea().Width()); // the border beyond the edges
    EXPECT_EQ(form->Label1->BoundsRect(), label);
    EXPECT_EQ(form->Edit1->BoundsRect(), field);
    EXPECT_EQ(form->suiButton1->BoundsRect(), button);
    form->SetWindowState(TWindowState::wsNormal);
    qt::WaitFor([&] { return form->Width() == 338 && form->Height() == 208; });
    EXPECT_EQ(form->Width(), 338);
    EXPECT_EQ(form->Height(), 208);
}

TEST_F(MainWindow, CannotBeMadeSmallerThanItsMinimum) {
    // Asks for 20 by 10 and must get the minimum of 125 by 50, the same limits the start test
    // reads from the constraints.
    form->SetBounds(form->Left(), form->Top(), 20, 10);
    EXPECT_EQ(form->Width(), 125);
    EXPECT_EQ(form->Height(), 50);
}

TEST_F(MainWindow, ShowsTheProgramsIconOnceItHasBeenPainted) {
    // Given after the first paint (the fixture shows the window and lets it paint).
    const QDeadlineTimer deadline(5000);
    // The test runs no event loop of its own, so events are handled here in slices of up to 50 ms
    // until the icon arrives or five seconds have passed.
    while (QApplication::windowIcon().isNull() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    ASSERT_FALSE(QApplication::windowIcon().isNull());
    EXPECT_FALSE(QApplication::windowIcon().pixmap(32, 32).isNull());
    EXPECT_FALSE(forms::qt::WidgetOf(*form)->windowIcon().isNull());
}

// Pairs each text with the font of the control that draws it, then asks the font Qt actually loads
// for a glyph for every character.
TEST_F(MainWindow, InterfaceFontCoversEveryCharacterOfItsTexts) {
    struct Text {
        const TFont* font;
        std::string text;
    };
    const std::vector<Text> texts = {
        {&form->suiForm1->Font(), form->suiForm1->Caption()},
        {&form->Label1->Font(), form->Label1->Caption()},
        {&form->suiButton1->Font(), form->suiButton1->Caption()},
        {&form->suiMessageDialog1->Font(), form->suiMessageDialog1->ButtonCaption(1)},
        {&form->suiMessageDialog1->CaptionFont(), form->suiMessageDialog1->Caption()},
    };
    for (const Text& t : texts) {
        QFont f(QString::fromStdString(t.font->Name()));
        // Font heights can be negative here, as the result text's -16 is, while Qt needs a
        // positive pixel size.
        f.setPixelSize(std::abs(t.font->Height()));
        f.setBold(t.font->Style() & fsBold);
        const QRawFont raw = QRawFont::fromFont(f);
        ASSERT_TRUE(raw.isValid());
        // The raw font carries the family really in use, so a substitute chosen for a missing font
        // fails here even if it covers the characters.
        EXPECT_EQ(raw.familyName().toStdString(), "Tahoma");
        // Goes through code points, not UTF-16 units, so a character made of two units would be
        // looked up whole.
        for (char32_t c : QString::fromStdString(t.text).toUcs4()) {
            EXPECT_TRUE(raw.supportsCharacter(c)) << t.text << ": U+" << std::hex << unsigned(c);
        }
    }
}

// Needs no shown window: the form is created without an owner, which leaves its lifetime to the
// unique_ptr, and loading the description creates the components and fills the form's pointers by
// name.
TEST(MainWindowDescription, HoldsTheStoredSettings) {
    auto form = std::unique_ptr<TForm1>(TComponent::Create<TForm1>(nullptr));
    form->LoadFromResource(TForm1::StaticClassInfo());
    // An ASSERT, because the loop below indexes five components.
    ASSERT_EQ(form->ComponentCount(), 5);
    // The order is the description's own. It differs from the order in which the class registers
    // its fields, where Edit1 comes before Label1.
    const std::vector<std::string> order = {"suiForm1", "Label1", "Edit1", "suiButton1",
                                            "suiMessageDialog1"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(form->Components(i)->Name(), order[std::size_t(i)]);
    }
    EXPECT_EQ(form->Label1->Parent(), form->suiForm1);
    EXPECT_EQ(form->Edit1->Parent(), form->suiForm1);
    EXPECT_EQ(form->suiButton1->Parent(), form->suiForm1);
    // This stored limit is what the tests for fifteen characters rely on.
    EXPECT_EQ(form->Edit1->MaxLength(), 15);
    EXPECT_EQ(form->suiMessageDialog1->ButtonCount(), 1);
    EXPECT_EQ(form->suiForm1->TitleBarButtons().Count(), 4);
    EXPECT_EQ(form->suiForm1->TitleBarSections().Count(), 3);
}

} // namespace

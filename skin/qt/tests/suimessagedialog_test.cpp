// The skinned message dialog: the window its modal show builds, how that window ends and what
// it returns, its size, and its settings.
#include "forms/resources.h"
#include "skintestform.h"

#include <QClipboard>
#include <QCursor>
#include <QKeyEvent>
#include <QPointer>
#include <gtest/gtest.h>
#include <memory>

using namespace forms;
using namespace skin;
using namespace skintest;

namespace {

// Tests share a form loaded from its resource, shown and active, and the message dialog that
// belongs to it. `dialog` is a plain pointer into that form, so it is good only until TearDown
// resets `form`.
class ResultDialog : public testing::Test {
protected:
    void SetUp() override {
        form.reset(TComponent::Create<TSkinTestForm>(nullptr));
        form->LoadFromResource(TSkinTestForm::StaticClassInfo());
        dialog = form->suiMessageDialog1;
        // Tests that don't set a text of their own expect "01" from here.
        dialog->SetText("01");
        form->Show();
        // A fatal failure in SetUp makes the test framework skip the test body, so no modal window
        // is opened over a form that did not become active.
        ASSERT_TRUE(qt::WaitForActive(*form));
    }
    void TearDown() override { form.reset(); }

    // Shows the dialog; `answer` gets the message window once it is up and active, and must end
    // it (the watch's guard ends it and fails the test otherwise).
    TModalResult Show(const std::function<void(TForm&, MessageWindowParts&)>& answer) {
        // The callback has to be registered before ShowModal, which does not return until the
        // window has ended. `answer` therefore runs inside the ShowModal call below, and is copied
        // into the callback.
        qt::WhenModal([this, answer](QWidget* w) {
            auto* window = dynamic_cast<TForm*>(qt::ControlOf(w));
            // The ASSERT macros return from the enclosing function, which here is the lambda: a
            // failure skips `answer` but not the rest of Show or of the test.
            ASSERT_NE(window, nullptr);
            shown = w;
            MessageWindowParts parts = PartsOf(*window);
            answer(*window, parts);
        });
        return dialog->ShowModal();
    }

    // Sends the pair straight to the control's widget, and sendEvent returns once the event is
    // handled. The release follows even if the press has ended the modal loop, so the control must
    // still exist at that point. No modifier is set, so key combinations need events of their own.
    static void Key(TControl& c, int key, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(WidgetOf(c), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(WidgetOf(c), &release);
    }

    std::unique_ptr<TSkinTestForm> form;
    TsuiMessageDialog* dialog = nullptr;
    // Becomes null by itself when the widget is deleted, which is how a test can tell that the
    // window is gone.
    QPointer<QWidget> shown;
};

TEST_F(ResultDialog, TakesEverySettingOfTheDescription) {
    EXPECT_EQ(dialog->Caption(), "رقم کنترلي");
    EXPECT_EQ(dialog->UIStyle(), TsuiUIStyle::Protein);
    EXPECT_EQ(dialog->Position(), TPosition::poScreenCenter);
    EXPECT_EQ(dialog->Font().Height(), -16);
    EXPECT_EQ(dialog->Font().Color(), clRed);
    EXPECT_EQ(dialog->Font().Style(), fsBold);
    EXPECT_EQ(dialog->CaptionFont().Color(), clWhite);
    EXPECT_EQ(dialog->CaptionFont().Charset(), charset::Default);
    EXPECT_EQ(dialog->ButtonCount(), 1);
    EXPECT_EQ(dialog->ButtonCaption(1), "تائيد");
    EXPECT_EQ(dialog->ButtonModalResult(1), mrOk);
    // Button numbers start at 1, and the settings of buttons 2 and 3 can be read although
    // ButtonCount is 1.
    EXPECT_EQ(dialog->ButtonCaption(3), "Cancel");
    EXPECT_EQ(dialog->ButtonModalResult(2), mrCancel);
    EXPECT_EQ(dialog->ButtonCursor(), TCursor::crHandPoint);
    EXPECT_EQ(dialog->IconType(), TsuiIconType::suiNone);
}

TEST_F(ResultDialog, ShowsAModalSkinnedWindowAndDestroysItAfterwards) {
    const TModalResult result = Show([&](TForm& window, MessageWindowParts& parts) {
        QWidget* w = WidgetOf(window);
        EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(QApplication::activeModalWidget(), w);
        EXPECT_EQ(window.Caption(), "رقم کنترلي");
        ASSERT_NE(parts.panel, nullptr);
        EXPECT_EQ(parts.panel->UIStyle(), TsuiUIStyle::Protein);
        EXPECT_EQ(parts.panel->Caption(), "رقم کنترلي");
        EXPECT_TRUE(parts.panel->Font() == dialog->CaptionFont());
        // The window has no border of the platform's; the caption is checked on the panel as well
        // as on the window.
        EXPECT_EQ(window.BorderStyle(), TFormBorderStyle::bsNone);
        ASSERT_NE(parts.text, nullptr);
        EXPECT_EQ(parts.text->GetText(), "01");
        EXPECT_TRUE(parts.text->Font() == dialog->Font());
        EXPECT_EQ(parts.icon, nullptr);
        ASSERT_NE(parts.buttons[0], nullptr);
        // `parts.buttons` counts from 0, unlike the dialog's button numbers, so slot 1 is button
        // 2, which is absent with a count of 1.
        EXPECT_EQ(parts.buttons[1], nullptr);
        TsuiButton& ok = *parts.buttons[0];
        EXPECT_EQ(ok.Caption(), "تائيد");
        EXPECT_EQ(ok.UIStyle(), TsuiUIStyle::Protein);
        EXPECT_TRUE(ok.Focused());
        EXPECT_EQ(ok.Cursor(), TCursor::crHandPoint);
        // The cursor is checked twice: as the control's property, and as what the Qt widget really
        // uses.
        EXPECT_EQ(WidgetOf(ok)->cursor().shape(), Qt::PointingHandCursor);
        // Centred on the screen.
        const TRect screen = TScreen::Bounds();
        // One pixel of slack covers the integer halves: a width of 201 gives 100, where the true
        // middle is 100.5.
        EXPECT_LE(std::abs(window.Left() + window.Width() / 2 - screen.Width() / 2), 1);
        EXPECT_LE(std::abs(window.Top() + window.Height() / 2 - screen.Height() / 2), 1);
        // The click ends the window, so it comes after the checks.
        Click(ok, {5, 5});
    });
    EXPECT_EQ(result, mrOk);
    // Waits instead of testing once, so a widget that is deleted a little after ShowModal returns
    // also passes.
    EXPECT_TRUE(qt::WaitFor([&] { return shown.isNull(); })) << "the message window is destroyed";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(dialog->Text(), "01");
}

// Runs a table of endings on one dialog. An ending is a function that gets the live window and
// does a single thing to it: a click on a button, a key, or a click on the close button in the
// title bar.
TEST_F(ResultDialog, ReturnsTheResultOfHowTheWindowWasEnded) {
    using Ending = std::function<void(TForm&, MessageWindowParts&)>;
    const auto button = [](int n) {
        return Ending([n](TForm&, MessageWindowParts& p) { Click(*p.buttons[n - 1], {5, 5}); });
    };
    const auto key = [](int k, const char* text) {
        return Ending([k, text](TForm&, MessageWindowParts& p) {
            // The key goes to whichever button has the focus, as a real key press would. The loop
            // returns right after sending it, because the key may have ended the window.
            for (TsuiButton* b : p.buttons) {
                if (b != nullptr && b->Focused()) {
                    Key(*b, k, text);
                    return;
                }
            }
            ADD_FAILURE() << "no button of the active message window has the focus";
        });
    };
    const Ending closeButton = [](TForm&, MessageWindowParts& p) {
        TsuiForm& panel = *p.panel;
        // The close button is looked up by its type, so the test does not depend on its place in
        // the title bar.
        Click(panel,
              Centre(panel.ButtonRect(ButtonIndex(panel, TsuiTitleBarButtonType::suiClose))));
    };
    struct Case {
        const char* what;
        int buttons;
        Ending end;
        TModalResult result;
    };
    const Case cases[] = {
        {"the button", 1, button(1), mrOk},
        {"Enter", 1, key(Qt::Key_Return, "\r"), mrOk},
        {"Space", 1, key(Qt::Key_Space, " "), mrOk},
        {"Escape", 1, key(Qt::Key_Escape, "\x1b"), mrCancel},
        {"its close button", 1, closeButton, mrCancel},
        {"the second of three", 3, button(2), mrNo},
        {"the third of three", 3, button(3), mrAbort},
        {"Escape with three", 3, key(Qt::Key_Escape, "\x1b"), mrCancel},
    };
    // The description gives button 2 the result mrCancel. With mrNo and mrAbort set here, the
    // mrCancel expected for Escape with three buttons cannot be the result of button 2 or 3.
    dialog->SetButtonModalResult(2, mrNo);
    dialog->SetButtonModalResult(3, mrAbort);
    for (const Case& c : cases) {
        dialog->SetButtonCount(c.buttons);
        int count = 0;
        const TModalResult r = Show([&](TForm& w, MessageWindowParts& p) {
            for (TsuiButton* b : p.buttons) {
                // Adds 1 for a button that exists and 0 for an empty slot. The count is taken
                // before the ending runs, while the window is surely up.
                count += b != nullptr;
            }
            c.end(w, p);
        });
        EXPECT_EQ(r, c.result) << c.what;
        EXPECT_EQ(count, c.buttons) << c.what;
    }
}

// Ctrl+C, or Ctrl+Insert, copies the message, as the platform's message box copies its text;
// the window stays up.
TEST_F(ResultDialog, CtrlCCopiesTheMessage) {
    const struct {
        int key;
        // The text a key event carries with Ctrl held: C gives the control character 3, Insert
        // gives none.
        const char* text;
    } keys[] = {{Qt::Key_C, "\x03"}, {Qt::Key_Insert, ""}};
    for (const auto& k : keys) {
        // Overwrites the clipboard on both passes; otherwise the "01" copied by Ctrl+C would let
        // the Ctrl+Insert pass succeed without copying anything.
        QApplication::clipboard()->setText("before");
        Show([&](TForm& w, MessageWindowParts& p) {
            QWidget* button = WidgetOf(*p.buttons[0]);
            ASSERT_TRUE(button->hasFocus());
            QKeyEvent press(QEvent::KeyPress, k.key, Qt::ControlModifier, k.text);
            QApplication::sendEvent(button, &press);
            QKeyEvent release(QEvent::KeyRelease, k.key, Qt::ControlModifier, k.text);
            QApplication::sendEvent(button, &release);
            EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "01") << k.key;
            EXPECT_TRUE(w.Showing());
            // Copying leaves the window open, so the test must close it for ShowModal to return.
            w.Close();
        });
    }
}

// The window keeps the size its message gives it: its smallest and largest sizes are that size,
// for the window manager too, and neither maximising nor resizing changes it.
TEST_F(ResultDialog, KeepsItsSize) {
    Show([&](TForm& w, MessageWindowParts&) {
        const TRect before = w.BoundsRect();
        const TSizeConstraints& c = w.Constraints();
        EXPECT_EQ(TRect::FromSize(0, 0, c.MinWidth, c.MinHeight),
                  TRect::FromSize(0, 0, before.Width(), before.Height()));
        EXPECT_EQ(TRect::FromSize(0, 0, c.MaxWidth, c.MaxHeight),
                  TRect::FromSize(0, 0, before.Width(), before.Height()));
        const QWidget* window = WidgetOf(w);
        // The same limits are checked on the Qt widget, since those are what the window manager is
        // told.
        EXPECT_EQ(window->minimumSize(), window->size());
        EXPECT_EQ(window->maximumSize(), window->size());
        EXPECT_FALSE(w.Sizeable());
        w.SetWindowState(TWindowState::wsMaximized);
        // Handles pending events first, so that a change of state arriving late would show in the
        // checks below.
        qt::Pump();
        EXPECT_EQ(w.WindowState(), TWindowState::wsNormal);
        EXPECT_EQ(w.BoundsRect(), before);
        // Asks for 200 more in width and 100 more in height at the same corner. The whole
        // rectangle is compared, so the position must not move either.
        w.SetBounds(before.left, before.top, before.Width() + 200, before.Height() + 100);
        EXPECT_EQ(w.BoundsRect(), before);
        w.Close();
    });
}

TEST_F(ResultDialog, SizesItselfToItsText) {
    // Holds copies of the rectangles, because the window and its controls are gone by the time
    // they are compared.
    struct Seen {
        TRect window, panel, text, buttons[3];
        int count = 0;
    };
    // Sets up the shared dialog, shows it once, records the layout and closes it. Text and button
    // count are set on every call, so one call leaves nothing behind that the next depends on.
    const auto look = [&](const std::string& text, int buttons) {
        dialog->SetText(text);
        dialog->SetButtonCount(buttons);
        Seen seen;
        Show([&](TForm& w, MessageWindowParts& p) {
            seen.window = w.BoundsRect();
            seen.panel = p.panel->BoundsRect();
            seen.text = p.text->BoundsRect();
            for (int i = 0; i < 3; ++i) {
                if (p.buttons[i] != nullptr) {
                    // Packs the buttons that exist to the front, so that the entries from 0 to
                    // count - 1 are filled.
                    seen.buttons[seen.count++] = p.buttons[i]->BoundsRect();
                }
            }
            w.Close();
        });
        return seen;
    };
    const Seen digits = look("01", 1);
    const Seen line = look("A message that is a good deal longer than the smallest window", 1);
    const Seen lines = look("one\ntwo\nthree", 3);

    EXPECT_GE(digits.window.Width(), 200) << "room for the caption and the button";
    EXPECT_GT(line.window.Width(), digits.window.Width());
    EXPECT_GT(lines.window.Height(), digits.window.Height());
    for (const Seen* s : {&digits, &line, &lines}) {
        const int middle = s->panel.Width() / 2;
        EXPECT_LE(std::abs(s->text.left + s->text.Width() / 2 - middle), 1);
        EXPECT_GE(s->text.left, 0);
        EXPECT_LE(s->text.right, s->panel.Width());
        const TRect first = s->buttons[0], last = s->buttons[s->count - 1];
        // The row spans from the leftmost to the rightmost edge of the two end buttons, so it
        // comes out the same whether button 1 stands at the left or at the right.
        const TRect row = {std::min(first.left, last.left), first.top,
                           std::max(first.right, last.right), first.bottom};
        EXPECT_LE(std::abs(row.left + row.Width() / 2 - middle), 1);
        EXPECT_GT(row.top, s->text.bottom);
        // Leaves more than 4 pixels between the row and the bottom of the panel.
        EXPECT_LT(row.bottom, s->panel.Height() - 4);
    }
}

TEST_F(ResultDialog, ShowsTheIconBesideTheTextOnTheSideItStartsFrom) {
    struct Case {
        const char* text;
        bool iconLeft;
    };
    // The first text opens with punctuation before its first Latin letter, the second is Persian,
    // and "01" has digits alone, with no strong direction of its own; for that one the icon is
    // expected on the right, as for Persian.
    for (const Case& c : {Case{"'-' is not a valid integer value.", true},
                          Case{"شناسه واريز کننده", false}, Case{"01", false}}) {
        dialog->SetIconType(TsuiIconType::suiStop);
        dialog->SetText(c.text);
        Show([&](TForm& w, MessageWindowParts& p) {
            ASSERT_NE(p.icon, nullptr);
            if (c.iconLeft) {
                EXPECT_LE(p.icon->BoundsRect().right, p.text->Left()) << c.text;
            } else {
                EXPECT_GE(p.icon->Left(), p.text->BoundsRect().right) << c.text;
            }
            // Samples the rendered icon in its middle column, 4 pixels down. Red must exceed blue
            // by more than 100, which rules out white, grey and black, where the two are equal.
            const Rgb red = Split(p.icon->Render()->Pixel(p.icon->Width() / 2, 4));
            EXPECT_GT(red.r, red.b + 100);
            w.Close();
        });
    }
}

// Needs no shown form: the limits are checked on a dialog without an owner, then on a form
// description.
TEST(MessageDialogSettings, ButtonCountIsOneToThree) {
    TsuiMessageDialog dialog(nullptr);
    for (int n : {1, 2, 3}) {
        dialog.SetButtonCount(n);
        EXPECT_EQ(dialog.ButtonCount(), n);
    }
    for (int n : {0, 4, -1}) {
        EXPECT_THROW(dialog.SetButtonCount(n), EFormsError) << n;
    }
    // Button numbers have the same range as the count: 4 is just above it and 0 just below, and
    // both the setter and the getter refuse.
    EXPECT_THROW(dialog.SetButtonCaption(4, "x"), EFormsError);
    EXPECT_THROW(dialog.ButtonModalResult(0), EFormsError);

    std::unique_ptr<TSkinTestForm> form(TComponent::Create<TSkinTestForm>(nullptr));
    const resources::Resource* text = resources::Find("TSKINTESTFORM");
    ASSERT_NE(text, nullptr);
    // The length is passed along because the resource is a block of bytes that need not end in a
    // zero.
    std::string description(reinterpret_cast<const char*>(text->data.data()), text->data.size());
    const std::string from = "ButtonCount = 1";
    // If the description no longer holds this text, find returns npos and replace throws
    // out_of_range, so the test fails instead of loading an unchanged description.
    description.replace(description.find(from), from.size(), "ButtonCount = 4");
    try {
        form->LoadFromText(TSkinTestForm::StaticClassInfo(), description, "TSKINTESTFORM");
        ADD_FAILURE() << "a description with four buttons loads";
    } catch (const std::exception& e) {
        // The error must name the property at fault, so that a wrong description can be traced.
        EXPECT_NE(std::string(e.what()).find("ButtonCount"), std::string::npos) << e.what();
    }
}

} // namespace

/*
 * Checks report texts, form placing and states, the window menu, window ownership and titles, the
 * ending of the program, and key repeats. Tests that open a modal window or menu register an
 * answer with qt::WhenModal first, because the opening call blocks until that answer has closed
 * it. States that the window system reports later are awaited before they are compared. Tests that
 * end the application run it in a death test's child process and tell the outcome by its exit
 * code.
 */
#include "forms/application.h"
#include "forms/qt/testing.h"
#include "testform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

using namespace forms;

namespace {

// The last character is compared with the dot (0x2E): '/' (0x2F) and '9' (0x39) lie above it and
// get a full stop, while '-' (0x2D), ')' (0x29) and the dot itself do not. The non-ASCII word ends
// in a byte of 0x80 or more, which must count as above the dot and not as a negative char. Empty
// text stays empty.
TEST(ReportText, AppendsAFullStopAfterCharactersAboveTheDot) {
    struct Case {
        std::string message, shown;
    };
    for (const Case& c :
         {Case{"'a' is not a valid integer value", "'a' is not a valid integer value."},
          Case{"done.", "done."}, Case{"", ""}, Case{"ends in a dash -", "ends in a dash -"},
          Case{"ends in a slash/", "ends in a slash/."}, Case{"عدد", "عدد."}, Case{"(1)", "(1)"},
          Case{"9", "9."}}) {
        EXPECT_EQ(ReportText(c.message), c.shown) << c.message;
    }
}

TEST(Application, TitleIsTheExecutablesName) {
    // Tied to the name of the test binary; the test of window titles below expects the same name,
    // so renaming the target means changing both.
    EXPECT_EQ(Application->Title(), "forms_qt_tests");
}

TEST(Form, ScreenCenteredOnFirstShowAndKeptInItsConstraints) {
    auto form = std::unique_ptr<TForm>(TComponent::Create<TForm>(nullptr));
    form->SetBounds(0, 0, 338, 208);
    form->SetPosition(TPosition::poScreenCenter);
    form->Constraints().SetMinWidth(125);
    form->Constraints().SetMinHeight(50);
    form->Show();
    ASSERT_TRUE(qt::WaitForActive(*form));
    const TRect screen = TScreen::Bounds();
    // The size asked for lies above both minimums, so the constraints do not disturb the centring.
    // On a screen 1920 wide that starts at 0, the left edge is (1920 - 338) / 2 = 791.
    EXPECT_EQ(form->Left(), screen.left + (screen.Width() - 338) / 2);
    EXPECT_EQ(form->Top(), screen.top + (screen.Height() - 208) / 2);
    form->SetBounds(form->Left(), form->Top(), 10, 10);
    EXPECT_EQ(form->Width(), 125);
    EXPECT_EQ(form->Height(), 50);
    // Qt passes a top-level widget's minimum size on to the window system, so the constraint has
    // to reach the widget as well as SetBounds.
    EXPECT_EQ(qt::WidgetOf(*form)->minimumSize(), QSize(125, 50));
}

TEST(Form, MaximiseFillsTheWorkAreaAndRestoreGoesBack) {
    auto form = std::unique_ptr<TForm>(TComponent::Create<TForm>(nullptr));
    form->SetBorderStyle(TFormBorderStyle::bsNone);
    form->SetBounds(50, 60, 338, 208);
    form->Show();
    ASSERT_TRUE(qt::WaitForActive(*form));
    form->SetWindowState(TWindowState::wsMaximized);
    // The result of the wait is not checked: if the state never comes, the comparison below fails
    // and reports both rectangles.
    qt::WaitFor([&] { return form->BoundsRect() == TScreen::WorkArea(); });
    EXPECT_EQ(form->BoundsRect(), TScreen::WorkArea());
    EXPECT_EQ(form->WindowState(), TWindowState::wsMaximized);
    form->SetWindowState(TWindowState::wsNormal);
    const TRect normal = TRect::FromSize(50, 60, 338, 208);
    qt::WaitFor([&] { return form->BoundsRect() == normal; });
    EXPECT_EQ(form->BoundsRect(), normal);
}

TEST(Form, WindowMenuActsOnTheWindow) {
    auto form = std::unique_ptr<TForm>(TComponent::Create<TForm>(nullptr));
    form->SetBounds(50, 60, 300, 200);
    form->Show();
    ASSERT_TRUE(qt::WaitForActive(*form));
    QStringList captions;
    qt::WhenModal([&](QWidget* w) {
        for (QAction* a : w->actions()) {
            captions << a->text();
        }
        // The fifth entry maximises.
        auto* menu = qobject_cast<QMenu*>(w);
        // A failed ASSERT leaves only this lambda, not the test; the menu then stays open until
        // WhenModal's guard closes it.
        ASSERT_NE(menu, nullptr);
        // Making the action active only highlights it. Return then triggers it as it would for a
        // user, which also closes the menu and lets ShowWindowMenu return.
        menu->setActiveAction(menu->actions().at(4));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(menu, &enter);
    });
    form->ShowWindowMenu(form->ClientToScreen({0, 20}));
    EXPECT_EQ(captions, QStringList({"Restore", "Move", "Size", "Minimize", "Maximize", "Close"}));
    EXPECT_TRUE(qt::WaitFor([&] { return form->WindowState() == TWindowState::wsMaximized; }));
}

// The window menu's entries and whether each can be chosen, the menu closed unused.
std::vector<std::pair<std::string, bool>> WindowMenuEntries(TForm& form) {
    std::vector<std::pair<std::string, bool>> entries;
    qt::WhenModal([&](QWidget* w) {
        for (QAction* a : w->actions()) {
            entries.emplace_back(a->text().toStdString(), a->isEnabled());
        }
        w->close();
    });
    // Blocks until the lambda has closed the menu, so `entries` is complete on return and the
    // local it refers to is still alive while it is filled.
    form.ShowWindowMenu(form.ClientToScreen({0, 20}));
    return entries;
}

TEST(Form, WindowMenuMovesAndSizesOnlyAWindowThatCanBe) {
    auto form = std::unique_ptr<TForm>(TComponent::Create<TForm>(nullptr));
    form->SetBounds(50, 60, 300, 200);
    form->Show();
    ASSERT_TRUE(qt::WaitForActive(*form));
    using Entries = std::vector<std::pair<std::string, bool>>;
    // A window in its normal state has nothing to restore, so Restore is the one entry disabled.
    EXPECT_EQ(WindowMenuEntries(*form), (Entries{{"Restore", false},
                                                 {"Move", true},
                                                 {"Size", true},
                                                 {"Minimize", true},
                                                 {"Maximize", true},
                                                 {"Close", true}}));
    form->SetWindowState(TWindowState::wsMaximized);
    ASSERT_TRUE(qt::WaitFor([&] { return form->WindowState() == TWindowState::wsMaximized; }));
    // Maximized, four entries change: Restore can now be chosen, and Move, Size and Maximize
    // cannot. Minimize and Close stay as they were.
    EXPECT_EQ(WindowMenuEntries(*form), (Entries{{"Restore", true},
                                                 {"Move", false},
                                                 {"Size", false},
                                                 {"Minimize", true},
                                                 {"Maximize", false},
                                                 {"Close", true}}));
    form->SetWindowState(TWindowState::wsNormal);
    ASSERT_TRUE(qt::WaitFor([&] { return form->WindowState() == TWindowState::wsNormal; }));
    // A window of one size only, as a message box is: it moves, it is not sized.
    form->Constraints().SetMinWidth(300);
    // The limits equal the form's present 300 by 200, so they fix its size without changing it.
    form->Constraints().SetMaxWidth(300);
    form->Constraints().SetMinHeight(200);
    form->Constraints().SetMaxHeight(200);
    const Entries fixed = WindowMenuEntries(*form);
    // Guards the indexing below: a shorter list ends the test here instead of reading past its
    // end.
    ASSERT_EQ(fixed.size(), 6u);
    EXPECT_EQ(fixed[1], (std::pair<std::string, bool>{"Move", true}));
    EXPECT_EQ(fixed[2], (std::pair<std::string, bool>{"Size", false}));
}

// Move and Size from the window menu, then keys: each arrow moves the window, or the edge the
// first arrow of its direction picked, by 8 pixels; Enter keeps the place, Escape puts the window
// back; other keys do nothing, and none reaches the field.
TEST(Form, WindowMenuMovesAndSizesTheWindowByTheKeyboard) {
    auto form = std::unique_ptr<TTestForm>(TComponent::Create<TTestForm>(nullptr));
    form->LoadFromResource(TTestForm::StaticClassInfo());
    // Leaves the 300 pixel wide window only 10 pixels to lose, which the case about the least
    // width depends on.
    form->Constraints().SetMinWidth(290);
    const TRect start = TRect::FromSize(100, 100, 300, 200);
    struct Case {
        const char* what;
        const char* entry;
        std::vector<int> keys;
        TRect by; // how far each side of the window has gone
    };
    // In a move every arrow counts, but in sizing the first arrow of an axis only picks the edge.
    // So three Rights and two Downs take the right edge 16 and the bottom edge 8 pixels outwards.
    // Up, Down, Down picks the top edge and lowers it by 16. Left, Right, Right would push the
    // left edge in by 16 too, but the width may only fall from 300 to 290, so it stops at 10.
    const Case cases[] = {
        {"move",
         "Move",
         {Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Return},
         {16, 8, 16, 8}},
        {"move, other keys",
         "Move",
         {Qt::Key_Left, Qt::Key_5, Qt::Key_A, Qt::Key_Tab, Qt::Key_Up, Qt::Key_Enter},
         {-8, -8, -8, -8}},
        {"move, put back", "Move", {Qt::Key_Left, Qt::Key_Up, Qt::Key_Escape}, {0, 0, 0, 0}},
        {"size right and bottom",
         "Size",
         {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return},
         {0, 0, 16, 8}},
        {"size left",
         "Size",
         {Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Return},
         {-16, 0, 0, 0}},
        {"size top, smaller",
         "Size",
         {Qt::Key_Up, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return},
         {0, 16, 0, 0}},
        {"size, not below the least width",
         "Size",
         {Qt::Key_Left, Qt::Key_Right, Qt::Key_Right, Qt::Key_Return},
         {10, 0, 0, 0}},
        {"size, put back", "Size", {Qt::Key_Right, Qt::Key_Right, Qt::Key_Escape}, {0, 0, 0, 0}},
    };
    form->Show();
    ASSERT_TRUE(qt::WaitForActive(*form));
    QWidget* field = qt::WidgetOf(*form->Edit1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes what the case before did to the window. The keys must not start until the window
        // is really back, or the distances would be measured from the wrong place.
        form->SetBounds(start.left, start.top, start.Width(), start.Height());
        ASSERT_TRUE(qt::WaitFor([&] { return form->BoundsRect() == start; }));
        // The case before ends by typing a 7, which would spoil the check that no key reached the
        // field.
        form->Edit1->SetText("");
        form->Edit1->SetFocus();
        bool chosen = false;
        qt::WhenModal([&](QWidget* w) {
            auto* menu = qobject_cast<QMenu*>(w);
            ASSERT_NE(menu, nullptr);
            for (QAction* a : menu->actions()) {
                if (a->text() == QString(c.entry)) {
                    menu->setActiveAction(a);
                    chosen = true;
                }
            }
            // Without a matching entry the menu is closed by hand, so ShowWindowMenu returns at
            // once and the ASSERT on `chosen` reports the failure.
            if (!chosen) {
                menu->close();
                return;
            }
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(menu, &enter);
        });
        // Returns once the menu has closed, with the move or sizing under way; the keys below
        // steer it until Return, Enter or Escape ends it.
        form->ShowWindowMenu(form->ClientToScreen({0, 20}));
        ASSERT_TRUE(chosen);
        for (const int key : c.keys) {
            // The keys are sent to the field although they are meant for the window, so the
            // field's text shows whether one got through. 5 and A carry the text they type:
            // without it they would leave the field empty even if it had received them.
            qt::KeyClick(field, key, Qt::NoModifier,
                         key == Qt::Key_5   ? "5"
                         : key == Qt::Key_A ? "a"
                                            : QString());
        }
        const TRect expected{start.left + c.by.left, start.top + c.by.top, start.right + c.by.right,
                             start.bottom + c.by.bottom};
        EXPECT_TRUE(qt::WaitFor([&] { return form->BoundsRect() == expected; }));
        EXPECT_EQ(form->BoundsRect(), expected);
        EXPECT_EQ(form->Edit1->Text(), "");
        // Over: the keys are the field's again.
        qt::TypeChar(field, U'7');
        EXPECT_EQ(form->Edit1->Text(), "7");
    }
}

// Alt+Space opens the window menu, from whichever control has the focus.
TEST(Form, AltSpaceOpensTheWindowMenu) {
    auto form = std::unique_ptr<TTestForm>(TComponent::Create<TTestForm>(nullptr));
    form->LoadFromResource(TTestForm::StaticClassInfo());
    form->Show();
    ASSERT_TRUE(qt::WaitForActive(*form));
    form->Edit1->SetFocus();
    bool opened = false;
    qt::WhenModal([&](QWidget* w) {
        opened = qobject_cast<QMenu*>(w) != nullptr;
        w->close();
    });
    // The key comes as the window system's, through the toolkit's shortcuts.
    QTimer::singleShot(
        0, [&] { qt::KeyClick(qt::WidgetOf(*form->Edit1), Qt::Key_Space, Qt::AltModifier, " "); });
    // The menu opens from inside this wait, when the timer's key press is handled. `opened` also
    // stays false if the window that appears is not a menu.
    EXPECT_TRUE(qt::WaitFor([&] { return opened; }));
    // The key press carries a space as its text, so an empty field shows that the key was not
    // typed as well.
    EXPECT_EQ(form->Edit1->Text(), "");
}

// Asks before the first pass, so a state that already holds runs no events, and once more at the
// end, so a state reached in the last pass before the 5 seconds are over still counts.
bool WaitUntil(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
}

struct Owner {
    QWindow* transientParent = nullptr;
    Qt::WindowType type = Qt::Widget;
};
// A widget without a native window of its own has no window handle, and its parent is then
// reported as null. The tests therefore call this inside the modal answers, while the window is
// up.
Owner OwnerOf(const QWidget* w) {
    return {w->windowHandle() != nullptr ? w->windowHandle()->transientParent() : nullptr,
            w->windowType()};
}

// The windows a form opens are its dialogs (transient for it): the window manager keeps them
// above it, minimises them along, and gives them no task-bar entry of their own.
TEST(Form, TheWindowsAFormOpensBelongToIt) {
    auto opener = std::unique_ptr<TForm>(TComponent::Create<TForm>(nullptr));
    opener->SetBounds(50, 60, 300, 200);
    opener->Show();
    QWidget* openerWidget = qt::WidgetOf(*opener);
    // In each step the owner expected is the window that is active when the new one opens, so the
    // opener must have become active before ShowModal.
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == openerWidget; }));

    auto result = std::unique_ptr<TForm>(TComponent::Create<TForm>(nullptr));
    result->SetBorderStyle(TFormBorderStyle::bsNone);
    result->SetBounds(80, 90, 200, 100);
    Owner ofResult, ofNestedReport, ofReport, ofMenu;
    qt::WhenModal([&](QWidget* w) {
        ofResult = OwnerOf(w);
        // A report while the result window is up belongs to the result window.
        qt::WhenModal([&](QWidget* box) {
            ofNestedReport = OwnerOf(box);
            qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
        });
        // Blocks in the report's own modal loop until the inner answer clicks Ok, which is why
        // that answer is registered first. Only then is the result window given its modal result,
        // so the loops end from the inside out.
        Application->HandleException(std::make_exception_ptr(std::runtime_error("nested")));
        result->SetModalResult(mrOk);
    });
    ASSERT_EQ(result->ShowModal(), mrOk);
    EXPECT_EQ(ofResult.transientParent, openerWidget->windowHandle());
    EXPECT_EQ(ofResult.type, Qt::Dialog);
    EXPECT_EQ(ofNestedReport.transientParent, qt::WidgetOf(*result)->windowHandle());

    // The closing of the result window need not make the opener active again, so activation is
    // requested and then awaited, as the window system grants it later.
    openerWidget->activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == openerWidget; }));
    qt::WhenModal([&](QWidget* box) {
        ofReport = OwnerOf(box);
        qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
    });
    Application->HandleException(std::make_exception_ptr(std::runtime_error("report")));
    EXPECT_EQ(ofReport.transientParent, openerWidget->windowHandle());
    EXPECT_EQ(ofReport.type, Qt::Dialog);

    qt::WhenModal([&](QWidget* menu) {
        ofMenu = OwnerOf(menu);
        menu->close();
    });
    opener->ShowWindowMenu(opener->ClientToScreen({0, 20}));
    // Only the owner is compared here: a menu's window type is Qt::Popup, not Qt::Dialog.
    EXPECT_EQ(ofMenu.transientParent, openerWidget->windowHandle());
}

// The window system gets each window's caption and the application title (which the toolkit
// appends) isolated in their own directions, in a line marked left to right: a panel that lays
// "caption — title" out by its first strong letter keeps that order. The widget and
// accessibility keep the plain caption.
TEST(Form, WindowTitlesIsolateTheCaptionAndTheApplicationTitle) {
    // The left-to-right mark, the first strong isolate and the pop directional isolate. Text
    // between the last two takes its direction from its own first strong letter and does not
    // affect its neighbours.
    const QString lrm(QChar(0x200E)), fsi(QChar(0x2068)), pdi(QChar(0x2069));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), fsi + "forms_qt_tests" + pdi);
    auto form = std::unique_ptr<TForm>(TComponent::Create<TForm>(nullptr));
    form->SetCaption("رقم کنترلي");
    form->Show();
    QWidget* w = qt::WidgetOf(*form);
    ASSERT_NE(w->windowHandle(), nullptr);
    // The window handle keeps the caption part alone; the application's name does not show up in
    // title(), which is why it is checked separately above.
    EXPECT_EQ(w->windowHandle()->title(), lrm + fsi + QString::fromUtf8("رقم کنترلي") + pdi);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("رقم کنترلي"));
    EXPECT_EQ(form->Caption(), "رقم کنترلي");
    form->SetCaption("renamed");
    EXPECT_EQ(w->windowHandle()->title(), lrm + fsi + "renamed" + pdi);
    form->SetCaption("");
    // An empty caption gives a truly empty title, without the mark or a pair of isolates around
    // nothing.
    EXPECT_EQ(w->windowHandle()->title(), "");

    // The report's title is the application title: the toolkit appends nothing to it.
    QString reportTitle;
    qt::WhenModal([&](QWidget* box) {
        // Read inside the answer, while the box is certain to have its native window.
        reportTitle = box->windowHandle()->title();
        qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
    });
    Application->HandleException(std::make_exception_ptr(std::runtime_error("report")));
    // The display name already contains its isolates, as checked at the top of this test, so only
    // the mark is added in front.
    EXPECT_EQ(reportTitle, lrm + QGuiApplication::applicationDisplayName());
}

TEST(Application, TheDesktopNameIsTheToolkits) {
    // Nothing puts the former name back, so tests that run later in the same process see this one.
    Application->SetDesktopName("org.example.FormsTests");
    EXPECT_EQ(QGuiApplication::desktopFileName(), "org.example.FormsTests");
    EXPECT_EQ(Application->DesktopName(), "org.example.FormsTests");
}

// Whole-program paths run in a child process: they end the application.
class TBrokenForm : public TForm {
    FORMS_CLASS(TBrokenForm)
public:
    using TForm::TForm;
};

} // namespace

const ClassInfo& TBrokenForm::StaticClassInfo() {
    // Built once, on first use. Calling TForm::StaticClassInfo() inside the initialiser makes sure
    // the parent's description exists first, whatever the order of static initialisation.
    static const ClassInfo info =
        ClassBuilder<TBrokenForm>("TBrokenForm", &TForm::StaticClassInfo()).Build();
    return info;
}

namespace {

TEST(ProgramDeathTest, FailureWhileCreatingTheMainFormEndsWithExitCode1) {
    // CreateForm has to end the process itself: exit(0) is reached only if it returns, and that
    // code fails the test. The pattern is matched against what the child wrote to stderr.
    EXPECT_EXIT(
        {
            TBrokenForm* broken = nullptr;
            Application->CreateForm(broken);
            std::exit(0);
        },
        testing::ExitedWithCode(1), "TBROKENFORM\\(3\\)");
}

TEST(ProgramDeathTest, ClosingTheMainFormEndsRunAndDestroysTheForms) {
    // The timer can fire only once Run has started the loop, so the form is closed from within it.
    // Code 0 needs Run to return, the variable given to CreateForm to be null again and no
    // component to be left; otherwise the child ends with 3, or with the guard's 124 if the loop
    // never ends. As the variable is cleared when its form goes, it must outlive Run.
    EXPECT_EXIT(
        {
            TTestForm* form = nullptr;
            Application->CreateForm(form);
            QTimer::singleShot(0, [form] { form->Close(); });
            qt::GuardMainLoop();
            Application->Run();
            std::exit(form == nullptr && Application->ComponentCount() == 0 ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
}

TEST(ProgramDeathTest, SessionEndSignalsEndTheLoopCleanly) {
    // Each signal needs a child of its own, because the first one already ends the loop. By
    // default either signal would kill the process, which ExitedWithCode(0) does not accept, so a
    // pass means that the loop returned normally.
    for (int sig : {SIGTERM, SIGHUP}) {
        EXPECT_EXIT(
            {
                TTestForm* form = nullptr;
                Application->CreateForm(form);
                QTimer::singleShot(0, [sig] { std::raise(sig); });
                qt::GuardMainLoop();
                Application->Run();
                std::exit(form == nullptr ? 0 : 3);
            },
            testing::ExitedWithCode(0), "")
            << sig;
    }
}

// A burst of them while the loop is busy (or not yet running) fills the handler's pair: the
// handler must not wait for room, or the loop never runs again to make some.
TEST(ProgramDeathTest, ABurstOfSignalsEndsTheLoopOnce) {
    EXPECT_EXIT(
        {
            TTestForm* form = nullptr;
            Application->CreateForm(form);
            QTimer::singleShot(0, [] {
                ::alarm(20); // the timers of the loop's guard do not run while a handler waits
                // raise returns only after the handler has run, and all 20000 calls happen within
                // one callback, so the loop cannot empty anything between them. A handler that
                // waited would hang here until SIGALRM killed the child, which is not an exit with
                // code 0.
                for (int i = 0; i < 20000; ++i) {
                    std::raise(i % 2 == 0 ? SIGTERM : SIGHUP);
                }
            });
            qt::GuardMainLoop();
            Application->Run();
            std::exit(form == nullptr ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace

namespace {

// Overrides the protected key handlers to count the calls that reach the control after the widget
// has sorted out the repeats.
class KeyCounter : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    int downs = 0, ups = 0;

protected:
    void KeyDown(int, TShiftState) override { ++downs; }
    void KeyUp(int, TShiftState) override { ++ups; }
};

TEST(CustomControl, AHeldKeyRepeatsItsPressButGoesUpOnce) {
    auto form = std::unique_ptr<TForm>(TComponent::Create<TForm>(nullptr));
    auto* c = TComponent::Create<KeyCounter>(form.get());
    c->SetParent(form.get());
    // The form is never shown: sendEvent delivers straight to the widget, so the test needs
    // neither focus nor an active window.
    QWidget* w = qt::WidgetOf(*c);
    // Qt reports a held key as a press followed by pairs of release and press marked as
    // auto-repeat. The loop sends press, release, press, release, press, where all but the first
    // are marked. With the unmarked release after the loop, that makes three presses and a single
    // real release, hence 3 downs and 1 up.
    for (int i = 0; i < 3; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", i > 0);
        QApplication::sendEvent(w, &press);
        if (i < 2) {
            QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ", true);
            QApplication::sendEvent(w, &repeat);
        }
    }
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(w, &release);
    EXPECT_EQ(c->downs, 3);
    EXPECT_EQ(c->ups, 1);
}

} // namespace

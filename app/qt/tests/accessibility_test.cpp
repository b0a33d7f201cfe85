// The main window and its result window as a screen reader meets them, read through Qt's
// accessibility interface on the offscreen platform: Persian names and roles, the Tab order and
// the button's focus rectangle.
#include "app/Unit1.h"
#include "app/qt/tests/shown_main_window.h"
#include "forms/application.h"
#include "forms/qt/testing.h"
#include "skin/suimessagedialog.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace forms;

namespace {

// Qt caches the interface and keeps its ownership, so callers must not delete it.
QAccessibleInterface* Accessible(const TControl& c) {
    return QAccessible::queryAccessibleInterface(qt::WidgetOf(c));
}

// The placeholder turns a missing interface into a readable mismatch instead of a crash.
std::string Name(QAccessibleInterface* a) {
    return a != nullptr ? a->text(QAccessible::Name).toStdString() : "<no interface>";
}

class ScreenReader : public ShownMainWindow {
protected:
    // Tab or Shift+Tab, given to whichever widget has the focus, as the keyboard would.
    void Tab(bool back = false) {
        // The focus is looked up anew on each call, so successive calls walk along the Tab order.
        // A failed ASSERT leaves only this helper, not the test that called it.
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        // Qt reports Shift+Tab as a key of its own, Key_Backtab, with the Shift modifier still
        // set.
        QKeyEvent press(QEvent::KeyPress, back ? Qt::Key_Backtab : Qt::Key_Tab,
                        back ? Qt::ShiftModifier : Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        qt::Pump(); // what the focus change posted
    }
};

TEST_F(ScreenReader, EveryControlHasAPersianNameAndItsRole) {
    struct Case {
        const char* what;
        const TControl* control;
        QAccessible::Role role;
        std::string name;
    };
    const Case cases[] = {
        {"the field's label", form->Label1, QAccessible::StaticText, "شناسه واريز کننده"},
        {"button, named by its caption", form->suiButton1, QAccessible::Button, "رقم کنترلي"},
    };
    // The label and the button share these checks. The field is checked for its role below, and
    // its name has a test of its own, since it comes from the label.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QAccessibleInterface* a = Accessible(*c.control);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), c.role);
        EXPECT_EQ(Name(a), c.name);
        EXPECT_FALSE(a->state().invisible);
    }
    EXPECT_EQ(Accessible(*form->Edit1)->role(), QAccessible::EditableText);
    EXPECT_EQ(Name(Accessible(*form)), "رقم کنترلي شناسه واريز کننده");
}

TEST_F(ScreenReader, TheEntryFieldIsNamedByItsLabel) {
    EXPECT_EQ(form->Label1->FocusControl(), form->Edit1);
    EXPECT_EQ(Name(Accessible(*form->Edit1)), "شناسه واريز کننده");
    // The labelled-by relation is how a screen reader ties the caption to the field.
    const auto labels = Accessible(*form->Edit1)->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    // Comparing pointers is enough, because Qt returns the same cached interface for the same
    // widget.
    EXPECT_EQ(labels[0].first, Accessible(*form->Label1));
}

TEST_F(ScreenReader, TabGoesFromTheFieldToTheButtonWhichThenShowsItsFocusRectangle) {
    ASSERT_TRUE(Accessible(*form->Edit1)->state().focused);
    // Taken before the Tab, so that the two pictures differ by what the focus adds.
    const auto unfocused = form->suiButton1->Render();

    Tab();
    EXPECT_TRUE(Accessible(*form->suiButton1)->state().focused);
    EXPECT_TRUE(Accessible(*form->suiButton1)->state().focusable);
    const auto focused = form->suiButton1->Render();

    // FocusedRectMargin = 2: the rectangle runs 2 pixels inside the edge and only there.
    const int w = form->suiButton1->Width(), h = form->suiButton1->Height();
    // Counts the pixels that differ in one row. Four pixels at either end are left out, so the
    // rectangle's upright sides, 2 pixels in, do not count in rows 1 and 3.
    auto changedOnRow = [&](int y) {
        int n = 0;
        for (int x = 4; x < w - 4; ++x) {
            n += unfocused->Pixel(x, y) != focused->Pixel(x, y);
        }
        return n;
    };
    // A quarter of the w - 8 compared pixels is enough, so a dotted line passes too. With rows 0
    // to h - 1, row h - 3 lies 2 pixels inside the bottom edge.
    EXPECT_GT(changedOnRow(2), (w - 8) / 4);
    EXPECT_GT(changedOnRow(h - 3), (w - 8) / 4);
    EXPECT_EQ(changedOnRow(1), 0);
    EXPECT_EQ(changedOnRow(3), 0);

    // Only two stops: on round to the field, and back again.
    Tab();
    EXPECT_TRUE(Accessible(*form->Edit1)->state().focused);
    Tab(true);
    EXPECT_TRUE(Accessible(*form->suiButton1)->state().focused);
}

TEST_F(ScreenReader, TheResultWindowReadsOutTheCheckNumber) {
    form->Edit1->SetText("12345");
    struct Read {
        bool shown = false;
        std::string window, text, button;
        QAccessible::Role textRole = QAccessible::NoRole, buttonRole = QAccessible::NoRole;
    } read;
    form->suiMessageDialog1->OnBuilt = [&read](TForm& window) {
        // Wraps the handler the window already has: the old one is copied into the capture and
        // called first, so the window's own work on showing still happens before anything is read.
        window.OnShow = [&read, &window, onShow = window.OnShow](TObject* sender) {
            if (onShow) {
                onShow(sender);
            }
            const skin::MessageWindowParts parts = skin::PartsOf(window);
            read.shown = true;
            read.window = Name(Accessible(window));
            // A missing part leaves the empty name and NoRole, which the expectations after the
            // click then report.
            if (parts.text != nullptr) {
                read.text = Name(Accessible(*parts.text));
                read.textRole = Accessible(*parts.text)->role();
            }
            if (parts.buttons[0] != nullptr) {
                read.button = Name(Accessible(*parts.buttons[0]));
                read.buttonRole = Accessible(*parts.buttons[0])->role();
            }
        };
    };
    // Set before the click, because the click does not return until the modal window has closed.
    qt::WhenModal([](QWidget* w) { w->close(); });
    form->suiButton1->Click();

    // Without this, a window that never opened would show up as a row of confusing empty names.
    ASSERT_TRUE(read.shown);
    EXPECT_EQ(read.window, "رقم کنترلي");
    EXPECT_EQ(read.text, "01");
    EXPECT_EQ(read.textRole, QAccessible::StaticText);
    EXPECT_EQ(read.button, "تائيد");
    EXPECT_EQ(read.buttonRole, QAccessible::Button);
}

} // namespace

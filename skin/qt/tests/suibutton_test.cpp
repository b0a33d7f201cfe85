// The skinned button: clicks by mouse and keyboard, focus and its rectangle, states, modal
// results and automatic size.
#include "skintestform.h"

#include <QKeyEvent>
#include <gtest/gtest.h>
#include <memory>
#include <string_view>

using namespace forms;
using namespace skin;
using namespace skintest;

namespace {

// Drives a skinned button on a live form by sending key, mouse and enter events to its Qt widget,
// then checks its state, the form's click count and the rendered picture. Each fixture test gets a
// freshly loaded form that is shown and active before the body runs, because keyboard focus needs
// an active window. After a focus change the tests pump the event queue before they look at the
// result. The modal result test stands apart from the fixture and builds its own small form for
// each case.
class Button : public testing::Test {
protected:
    void SetUp() override {
        form.reset(TComponent::Create<TSkinTestForm>(nullptr));
        form->LoadFromResource(TSkinTestForm::StaticClassInfo());
        button = form->suiButton1;
        form->Show();
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs on an
        // inactive window.
        ASSERT_TRUE(qt::WaitForActive(*form));
    }
    void TearDown() override { form.reset(); }

    static void Key(QWidget* w, QEvent::Type type, int key, const QString& text = {}) {
        QKeyEvent e(type, key, Qt::NoModifier, text);
        // sendEvent delivers at once and does not take ownership, so the event can live on the
        // stack and its effect can be checked on return.
        QApplication::sendEvent(w, &e);
    }
    static void Type(QWidget* w, int key, const QString& text = {}) {
        Key(w, QEvent::KeyPress, key, text);
        Key(w, QEvent::KeyRelease, key, text);
    }

    std::unique_ptr<TSkinTestForm> form;
    // Belongs to the form and is not valid after TearDown.
    TsuiButton* button = nullptr;
};

TEST_F(Button, IsATabStopThatTakesTheFocus) {
    EXPECT_TRUE(button->TabStop());
    const std::vector<TWinControl*> chain = form->TabChain();
    // Fatal on purpose: the next lines index the chain.
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(chain[0], form->Edit1);
    EXPECT_EQ(chain[1], button);

    form->Edit1->SetFocus();
    qt::Pump();
    Type(WidgetOf(*form->Edit1), Qt::Key_Tab);
    qt::Pump();
    EXPECT_TRUE(button->Focused());

    // The focus goes back to the entry field first, so the mouse click has to bring it to the
    // button by itself.
    form->Edit1->SetFocus();
    qt::Pump();
    Press(*button, {40, 13});
    Release(*button, {40, 13});
    qt::Pump();
    EXPECT_TRUE(button->Focused());
}

TEST_F(Button, SpaceAndEnterClickItOnlyWhileItHasTheFocus) {
    button->SetFocus();
    qt::Pump();
    QWidget* w = WidgetOf(*button);
    // Press and release are sent apart so the state between them can be checked: the button is
    // down but has not clicked yet.
    Key(w, QEvent::KeyPress, Qt::Key_Space, " ");
    EXPECT_EQ(form->clicks, 0) << "Space clicks when it is released";
    EXPECT_EQ(button->State(), TsuiButtonState::MouseDown);
    Key(w, QEvent::KeyRelease, Qt::Key_Space, " ");
    EXPECT_EQ(form->clicks, 1);
    Type(w, Qt::Key_Return, "\r");
    EXPECT_EQ(form->clicks, 2);

    // Not a default button: Enter in the entry field does not press it.
    form->Edit1->SetFocus();
    qt::Pump();
    Type(WidgetOf(*form->Edit1), Qt::Key_Return, "\r");
    Type(WidgetOf(*form->Edit1), Qt::Key_Space, " ");
    EXPECT_EQ(form->clicks, 2);
}

TEST_F(Button, ShowsMouseOverAndPressedStates) {
    EXPECT_EQ(button->State(), TsuiButtonState::Normal);
    // A mouse move sent by hand does not make Qt produce an enter event, so the test sends one
    // itself.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10),
                      WidgetOf(*button)->mapToGlobal(QPointF(10, 10)));
    QApplication::sendEvent(WidgetOf(*button), &enter);
    EXPECT_EQ(button->State(), TsuiButtonState::MouseOn);
    const auto over = button->Render();
    Press(*button, {10, 10});
    EXPECT_EQ(button->State(), TsuiButtonState::MouseDown);
    const auto down = button->Render();
    // y = 60 is below the button. It comes up although the mouse button is still held.
    Drag(*button, {10, 60});
    EXPECT_EQ(button->State(), TsuiButtonState::Normal);
    Release(*button, {10, 60});
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(WidgetOf(*button), &leave);
    const auto normal = button->Render();
    EXPECT_NE(over->Pixel(40, 20), normal->Pixel(40, 20));
    EXPECT_NE(down->Pixel(40, 20), normal->Pixel(40, 20));
}

// Columns of the button's picture that hold black pixels: only the focus rectangle is black.
std::vector<int> BlackColumns(const TBitmap& b) {
    // The break adds a column once at its first black pixel, so the list is ascending and its ends
    // are the leftmost and rightmost black columns.
    std::vector<int> columns;
    for (int x = 0; x < b.Width(); ++x) {
        for (int y = 0; y < b.Height(); ++y) {
            if (b.Pixel(x, y) == 0) {
                columns.push_back(x);
                break;
            }
        }
    }
    return columns;
}

TEST_F(Button, DrawsTheFocusRectangleTheMarginInsideItsEdgeWhileFocused) {
    button->SetCaption(""); // its black text would count
    // Two margins show that the setting is used and not a fixed distance.
    for (int margin : {2, 5}) {
        button->SetFocusedRectMargin(margin);
        form->Edit1->SetFocus();
        qt::Pump();
        // With the focus elsewhere there must be no black at all; otherwise the columns found
        // below could come from something else.
        EXPECT_TRUE(BlackColumns(*button->Render()).empty()) << margin;
        button->SetFocus();
        qt::Pump();
        const std::vector<int> columns = BlackColumns(*button->Render());
        ASSERT_FALSE(columns.empty()) << margin;
        EXPECT_EQ(columns.front(), margin);
        // For a button 80 wide, margin 2 gives columns 2 to 77 and margin 5 gives 5 to 74.
        EXPECT_EQ(columns.back(), button->Width() - 1 - margin);
    }
}

// A modal form with one button of the given modal result; the button is clicked once the form
// shows, and the form closed if that did not do it.
struct ModalCase {
    TModalResult buttonResult;
    TModalResult shown; // what ShowModal returns
    bool closedByClick;
};

TEST(ButtonModalResult, ANonZeroResultClosesTheModalFormWithIt) {
    // With mrNone the click leaves the form open, and closing it afterwards makes ShowModal return
    // mrCancel. The other two results come back unchanged.
    for (const ModalCase& c : {ModalCase{mrNone, mrCancel, false}, ModalCase{mrOk, mrOk, true},
                               ModalCase{mrNo, mrNo, true}}) {
        std::unique_ptr<TForm> form(TComponent::Create<TForm>(nullptr));
        auto* panel = TComponent::Create<TsuiForm>(form.get());
        panel->SetParent(form.get());
        panel->SetBounds(1, 0, 200, 120);
        auto* button = TComponent::Create<TsuiButton>(form.get());
        button->SetParent(panel);
        button->SetBounds(60, 60, 80, 27);
        button->SetModalResult(c.buttonResult);
        int clicks = 0;
        button->OnClick = [&clicks](TObject*) { ++clicks; };
        bool stillModal = false;
        // Set up before ShowModal, which does not return until the form has closed. The locals
        // captured by reference outlive that call.
        qt::WhenModal([&](QWidget*) {
            Click(*button, {10, 10});
            qt::Pump();
            stillModal = form->Modal() && form->ModalResult() == mrNone;
            if (stillModal) {
                // Without this the mrNone case would stay inside ShowModal.
                form->Close();
            }
        });
        EXPECT_EQ(form->ShowModal(), c.shown) << c.buttonResult;
        EXPECT_EQ(clicks, 1) << c.buttonResult;
        EXPECT_EQ(stillModal, !c.closedByClick) << c.buttonResult;
    }
}

} // namespace

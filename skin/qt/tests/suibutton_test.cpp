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

class Button : public testing::Test {
protected:
    void SetUp() override {
        form.reset(TComponent::Create<TSkinTestForm>(nullptr));
        form->LoadFromResource(TSkinTestForm::StaticClassInfo());
        button = form->suiButton1;
        form->Show();
        ASSERT_TRUE(qt::WaitForActive(*form));
    }
    void TearDown() override { form.reset(); }

    static void Key(QWidget* w, QEvent::Type type, int key, const QString& text = {}) {
        QKeyEvent e(type, key, Qt::NoModifier, text);
        QApplication::sendEvent(w, &e);
    }
    static void Type(QWidget* w, int key, const QString& text = {}) {
        Key(w, QEvent::KeyPress, key, text);
        Key(w, QEvent::KeyRelease, key, text);
    }

    std::unique_ptr<TSkinTestForm> form;
    TsuiButton* button = nullptr;
};

// Every value differs from what a new button has, so a setting the reader skipped shows. The
// button comes before the field it follows in the tab order.
constexpr std::string_view kEverySetting = R"(object SkinTestForm: TSkinTestForm
  Width = 346
  Height = 235
  object suiForm1: TsuiForm
    Left = 1
    Top = 0
    Width = 336
    Height = 207
    object suiButton1: TsuiButton
      Left = 120
      Top = 128
      Width = 80
      Height = 27
      Caption = 'رقم کنترلي'
      Font.Name = 'Tahoma'
      Font.Height = -15
      Font.Color = clNavy
      Font.Style = [fsItalic]
      Font.Charset = ARABIC_CHARSET
      ParentFont = False
      UIStyle = Protein
      TabOrder = 1
      ModalResult = 6
      FocusedRectMargin = 5
      AutoSize = True
      Transparent = True
      OnClick = suiButton1Click
      Layout = blGlyphBottom
      Spacing = 7
      MouseContinuouslyDownInterval = 250
      ResHandle = 3
    end
    object Edit1: TEdit
      Left = 64
      Top = 64
      Width = 121
      Height = 24
      TabOrder = 0
    end
  end
  object suiMessageDialog1: TsuiMessageDialog
  end
end
)";

TEST_F(Button, TakesEverySettingOfTheDescription) {
    form.reset(TComponent::Create<TSkinTestForm>(nullptr));
    form->LoadFromText(TSkinTestForm::StaticClassInfo(), kEverySetting, "settings");
    button = form->suiButton1;
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Caption(), "رقم کنترلي");
    EXPECT_EQ(button->UIStyle(), TsuiUIStyle::Protein);
    EXPECT_EQ(button->ModalResult(), mrYes);
    EXPECT_EQ(button->FocusedRectMargin(), 5);
    EXPECT_TRUE(button->AutoSize());
    EXPECT_TRUE(button->Transparent());
    EXPECT_EQ(button->TabOrder(), 1);
    EXPECT_EQ(form->Edit1->TabOrder(), 0);
    // Sized to its caption in its font, from where the description puts it.
    EXPECT_EQ(button->Left(), 120);
    EXPECT_EQ(button->Top(), 128);
    EXPECT_EQ((TSize{button->Width(), button->Height()}), button->PreferredSize());
    EXPECT_EQ(button->Font().Name(), "Tahoma");
    EXPECT_EQ(button->Font().Height(), -15);
    EXPECT_EQ(button->Font().Color(), clNavy);
    EXPECT_EQ(button->Font().Style(), fsItalic);
    EXPECT_EQ(button->Font().Charset(), charset::Arabic);
    ASSERT_TRUE(button->OnClick);
    button->OnClick(button);
    EXPECT_EQ(form->clicks, 1);
}

TEST_F(Button, ClicksOnceForEachClickReleasedOverIt) {
    struct Case {
        const char* what;
        std::vector<TPoint> path; // press at the first point, drag through, release at the last
        Qt::MouseButton button;
        bool enabled;
        int clicks;
    };
    const Case cases[] = {
        {"click", {{40, 13}}, Qt::LeftButton, true, 1},
        {"released outside", {{40, 13}, {40, 60}}, Qt::LeftButton, true, 0},
        {"out and back in", {{40, 13}, {120, 13}, {10, 20}}, Qt::LeftButton, true, 1},
        {"right button", {{40, 13}}, Qt::RightButton, true, 0},
        {"disabled", {{40, 13}}, Qt::LeftButton, false, 0},
    };
    for (const Case& c : cases) {
        form->clicks = 0;
        button->SetEnabled(c.enabled);
        Press(*button, c.path.front(), c.button);
        for (TPoint p : c.path) {
            Drag(*button, p);
        }
        Release(*button, c.path.back(), c.button);
        EXPECT_EQ(form->clicks, c.clicks) << c.what;
    }
    button->SetEnabled(true);
    form->clicks = 0;
    DoubleClick(*button, {40, 13});
    EXPECT_EQ(form->clicks, 2) << "a double click is two clicks";
}

TEST_F(Button, IsATabStopThatTakesTheFocus) {
    EXPECT_TRUE(button->TabStop());
    const std::vector<TWinControl*> chain = form->TabChain();
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(chain[0], form->Edit1);
    EXPECT_EQ(chain[1], button);

    form->Edit1->SetFocus();
    qt::Pump();
    Type(WidgetOf(*form->Edit1), Qt::Key_Tab);
    qt::Pump();
    EXPECT_TRUE(button->Focused());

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
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10),
                      WidgetOf(*button)->mapToGlobal(QPointF(10, 10)));
    QApplication::sendEvent(WidgetOf(*button), &enter);
    EXPECT_EQ(button->State(), TsuiButtonState::MouseOn);
    const auto over = button->Render();
    Press(*button, {10, 10});
    EXPECT_EQ(button->State(), TsuiButtonState::MouseDown);
    const auto down = button->Render();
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
    for (int margin : {2, 5}) {
        button->SetFocusedRectMargin(margin);
        form->Edit1->SetFocus();
        qt::Pump();
        EXPECT_TRUE(BlackColumns(*button->Render()).empty()) << margin;
        button->SetFocus();
        qt::Pump();
        const std::vector<int> columns = BlackColumns(*button->Render());
        ASSERT_FALSE(columns.empty()) << margin;
        EXPECT_EQ(columns.front(), margin);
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
        qt::WhenModal([&](QWidget*) {
            Click(*button, {10, 10});
            qt::Pump();
            stillModal = form->Modal() && form->ModalResult() == mrNone;
            if (stillModal) {
                form->Close();
            }
        });
        EXPECT_EQ(form->ShowModal(), c.shown) << c.buttonResult;
        EXPECT_EQ(clicks, 1) << c.buttonResult;
        EXPECT_EQ(stillModal, !c.closedByClick) << c.buttonResult;
    }
}

TEST_F(Button, AutoSizeFitsTheCaption) {
    button->SetAutoSize(true);
    const TSize shortSize = {button->Width(), button->Height()};
    EXPECT_EQ(shortSize, button->PreferredSize());
    button->SetCaption("رقم کنترلي شناسه واريز کننده");
    EXPECT_GT(button->Width(), shortSize.cx + 40);
    EXPECT_EQ(button->Height(), shortSize.cy);
    button->Font().SetHeight(-20);
    EXPECT_GT(button->Height(), shortSize.cy);
    // Off, the size stays as set.
    button->SetAutoSize(false);
    button->SetBounds(0, 0, 50, 20);
    button->SetCaption("x");
    EXPECT_EQ(button->Width(), 50);
}

} // namespace

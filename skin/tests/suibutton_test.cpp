// The skinned button on the headless backend: what a description sets, clicks by the mouse, and
// its automatic size. Keys, focus and painting through real widgets are in qt/tests.
#include "forms/null/testing.h"
#include "skin/tests/skintestform.h"

#include <gtest/gtest.h>
#include <memory>
#include <string_view>
#include <vector>

using namespace forms;
using namespace skin;

namespace {

class Button : public testing::Test {
protected:
    void SetUp() override {
        form.reset(TComponent::Create<TSkinTestForm>(nullptr));
        form->LoadFromResource(TSkinTestForm::StaticClassInfo());
        button = form->suiButton1;
        form->Show();
    }
    void TearDown() override { form.reset(); }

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
        TMouseButton button;
        bool enabled;
        int clicks;
    };
    const Case cases[] = {
        {"click", {{40, 13}}, TMouseButton::mbLeft, true, 1},
        {"released outside", {{40, 13}, {40, 60}}, TMouseButton::mbLeft, true, 0},
        {"out and back in", {{40, 13}, {120, 13}, {10, 20}}, TMouseButton::mbLeft, true, 1},
        {"right button", {{40, 13}}, TMouseButton::mbRight, true, 0},
        {"disabled", {{40, 13}}, TMouseButton::mbLeft, false, 0},
    };
    for (const Case& c : cases) {
        form->clicks = 0;
        button->SetEnabled(c.enabled);
        null::MouseDown(*button, c.path.front(), c.button);
        for (TPoint p : c.path) {
            null::MouseMove(*button, p, c.button == TMouseButton::mbLeft ? ssLeft : ssRight);
        }
        null::MouseUp(*button, c.path.back(), c.button);
        EXPECT_EQ(form->clicks, c.clicks) << c.what;
    }
    button->SetEnabled(true);
    form->clicks = 0;
    null::DoubleClick(*button, {40, 13});
    EXPECT_EQ(form->clicks, 2) << "a double click is two clicks";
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

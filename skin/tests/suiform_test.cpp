// The skin frame panel's geometry on the headless backend: what a description sets, how the
// window is sized from the panel, where the title-bar buttons are, and what each point of the
// window is for. Painting, moving and the window system's answers are in qt/tests.
#include "forms/null/testing.h"
#include "skin/tests/skintestform.h"

#include <gtest/gtest.h>
#include <memory>
#include <string_view>

using namespace forms;
using namespace skin;
using namespace skintest;

namespace {

// Each test gets its own window, loaded from the resource that goes with the class info of
// TSkinTestForm. SetUp does not call Show, so tests that need the window shown do it themselves.
class FramedWindow : public testing::Test {
protected:
    void SetUp() override {
        // No owner is passed, so the unique_ptr alone is responsible for deleting the window.
        form.reset(TComponent::Create<TSkinTestForm>(nullptr));
        form->LoadFromResource(TSkinTestForm::StaticClassInfo());
        panel = form->suiForm1;
    }
    void TearDown() override { form.reset(); }

    // Finds the button by type, so the tests do not depend on the order of the buttons in the
    // description. The type must be present, because ButtonIndex gives -1 otherwise. The result is
    // in the panel's coordinates.
    TRect ButtonRect(TsuiTitleBarButtonType type) const {
        return panel->ButtonRect(ButtonIndex(*panel, type));
    }

    std::unique_ptr<TSkinTestForm> form;
    // Points into the window that form holds, so code that replaces form must fetch it again.
    TsuiForm* panel = nullptr;
};

// Every value differs from what a new panel, title-bar button or section has, so a setting the
// reader skipped shows.
constexpr std::string_view kEverySetting = R"(object SkinTestForm: TSkinTestForm
  Width = 346
  Height = 235
  object suiForm1: TsuiForm
    Left = 1
    Top = 0
    Width = 336
    Height = 207
    UIStyle = Protein
    TitleBarCustom = True
    UIStyleAutoUpdateSub = True
    BorderColor = 1193046
    BorderWidth = 3
    Color = 3355443
    Caption = 'تنظيمات'
    Font.Name = 'Arial'
    Font.Height = -13
    Font.Color = clYellow
    Font.Style = [fsItalic]
    TitleBarDrawAppIcon = True
    RoundCorner = 4
    MenuBarColor = 6636321
    MenuBarHeight = 30
    TitleBarButtons = <
      item
        ButtonType = suiMin
        UIStyle = Protein
        Transparent = True
        Top = 5
        Visible = False
      end
      item
        ButtonType = suiControlBox
        UIStyle = MacOS
        Top = 3
      end>
    TitleBarSections = <
      item
        Align = suiLeft
        Width = 40
        AutoSize = True
        Stretch = True
      end
      item
        Align = suiRight
        Width = 33
      end>
    object Edit1: TEdit
    end
    object suiButton1: TsuiButton
    end
  end
  object suiMessageDialog1: TsuiMessageDialog
  end
end
)";

TEST_F(FramedWindow, TakesEverySettingOfTheDescription) {
    // Drops the window that SetUp loaded, since this test reads its own description. The old panel
    // pointer must not be used from here until it is set again below.
    form.reset(TComponent::Create<TSkinTestForm>(nullptr));
    form->LoadFromText(TSkinTestForm::StaticClassInfo(), kEverySetting, "settings");
    panel = form->suiForm1;
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->UIStyle(), TsuiUIStyle::Protein);
    EXPECT_TRUE(panel->TitleBarCustom());
    EXPECT_EQ(panel->BorderColor(), 1193046);
    EXPECT_EQ(panel->BorderWidth(), 3);
    EXPECT_EQ(panel->Color(), 3355443);
    EXPECT_EQ(panel->Caption(), "تنظيمات");
    EXPECT_EQ(panel->Font().Name(), "Arial");
    EXPECT_EQ(panel->Font().Height(), -13);
    EXPECT_EQ(panel->Font().Color(), clYellow);
    EXPECT_EQ(panel->Font().Style(), fsItalic);

    // ASSERT rather than EXPECT, because the lines below index the items and must not run when
    // fewer were read.
    ASSERT_EQ(panel->TitleBarButtons().Count(), 2);
    const TsuiTitleBarButton& min = panel->TitleBarButtons()[0];
    EXPECT_EQ(min.ButtonType(), TsuiTitleBarButtonType::suiMin);
    EXPECT_EQ(min.UIStyle(), TsuiUIStyle::Protein);
    EXPECT_TRUE(min.Transparent());
    EXPECT_EQ(min.Top(), 5);
    EXPECT_FALSE(min.Visible());
    const TsuiTitleBarButton& box = panel->TitleBarButtons()[1];
    EXPECT_EQ(box.ButtonType(), TsuiTitleBarButtonType::suiControlBox);
    EXPECT_EQ(box.UIStyle(), TsuiUIStyle::MacOS);
    EXPECT_EQ(box.Top(), 3);
    // The description sets Visible only for the first item, so this checks that the second keeps
    // its default and that the False does not carry over.
    EXPECT_TRUE(box.Visible());

    ASSERT_EQ(panel->TitleBarSections().Count(), 2);
    const TsuiTitleBarSection& left = panel->TitleBarSections()[0];
    EXPECT_EQ(left.Align(), TsuiTitleBarAlign::suiLeft);
    EXPECT_EQ(left.Width(), 40);
    EXPECT_TRUE(left.AutoSize());
    EXPECT_TRUE(left.Stretch());
    EXPECT_EQ(panel->TitleBarSections()[1].Align(), TsuiTitleBarAlign::suiRight);
    EXPECT_EQ(panel->TitleBarSections()[1].Width(), 33);
}

// The width grows by twice the border and the height by only one, since there is no border at the
// top: a panel of 336 by 207 with border 1 needs a window of 338 by 208.
TEST(PanelGeometry, TheWindowIsThePanelPlusTheBorderAtTheSidesAndTheBottom) {
    struct Case {
        int border, width, height;
        TSize window;
    };
    // Border 3 adds 6 to the width and 3 to the height, giving 306 by 203; border 0 adds nothing.
    // The last case would come to 62 by 21, which is below the minimum, so the window is held at
    // 125 by 50.
    for (const Case& c : {Case{1, 336, 207, {338, 208}}, Case{3, 300, 200, {306, 203}},
                          Case{0, 200, 100, {200, 100}}, Case{1, 60, 20, {125, 50}}}) {
        std::unique_ptr<TForm> form(TComponent::Create<TForm>(nullptr));
        auto* panel = TComponent::Create<TsuiForm>(form.get());
        // The form created above is both owner and parent: as the parent it is the window that
        // takes its size from the panel's bounds.
        panel->SetParent(form.get());
        panel->SetBorderWidth(c.border);
        panel->SetBounds(0, 0, c.width, c.height);
        EXPECT_EQ((TSize{form->Width(), form->Height()}), c.window) << c.width << "x" << c.height;
        // Where the window is held larger, the panel fills it.
        EXPECT_EQ(panel->BoundsRect(),
                  TRect::FromSize(c.border, 0, c.window.cx - 2 * c.border, c.window.cy - c.border))
            << c.width << "x" << c.height;
    }
}

// Here the size is set on the window and the panel has to follow, the opposite direction to the
// test above. 40 by 10 is raised to 125 by 50, and the panel gets what the border of 1 leaves: 125
// - 2 = 123 and 50 - 1 = 49.
TEST_F(FramedWindow, TheWindowCannotBeMadeSmallerThanTheMinimum) {
    form->SetBounds(form->Left(), form->Top(), 40, 10);
    EXPECT_EQ(form->Width(), 125);
    EXPECT_EQ(form->Height(), 50);
    EXPECT_EQ(panel->Width(), 123);
    EXPECT_EQ(panel->Height(), 49);
}

TEST_F(FramedWindow, PlacesTheControlBoxLeftAndCloseMaximiseMinimiseRight) {
    const TRect box = ButtonRect(TsuiTitleBarButtonType::suiControlBox);
    const TRect close = ButtonRect(TsuiTitleBarButtonType::suiClose);
    const TRect max = ButtonRect(TsuiTitleBarButtonType::suiMax);
    const TRect min = ButtonRect(TsuiTitleBarButtonType::suiMin);
    // The two outermost buttons need only lie within 8 pixels of their edge; the exact distance is
    // left open.
    EXPECT_LT(box.left, 8);
    EXPECT_GT(close.right, panel->Width() - 8);
    // The added 1 turns this into max.right <= close.left: neighbours may touch but not overlap.
    EXPECT_LT(max.right, close.left + 1);
    EXPECT_LT(min.right, max.left + 1);
    for (const TRect& r : {box, close, max, min}) {
        EXPECT_EQ(r.top, 2);
        EXPECT_LE(r.bottom, panel->TitleBarHeight());
    }
    // The caption gets the space between the control box and the minimise button, the innermost of
    // the three on the right.
    const TRect caption = panel->CaptionRect();
    EXPECT_GE(caption.left, box.right);
    EXPECT_LE(caption.right, min.left);
}

// What a backend with a system hit test (Win32) asks; the same rule picks move or resize above.
TEST_F(FramedWindow, TellsTheWindowSystemWhatEachPointIsFor) {
    form->Show();
    // Sizes in the normal state. They are used again after maximising, to tell how far a point lay
    // from the right and bottom edges.
    const int w = panel->Width(), h = panel->Height();
    const TRect close = ButtonRect(TsuiTitleBarButtonType::suiClose);
    const struct {
        const char* what;
        TPoint at;
        THitArea normal, maximised, fixedSize;
    } cases[] = {
        {"title bar", {150, 10}, THitArea::haCaption, THitArea::haCaption, THitArea::haCaption},
        {"close button",
         {(close.left + close.right) / 2, (close.top + close.bottom) / 2},
         THitArea::haClient,
         THitArea::haClient,
         THitArea::haClient},
        {"body", {150, 100}, THitArea::haClient, THitArea::haClient, THitArea::haClient},
        {"right edge", {w - 1, 100}, THitArea::haRight, THitArea::haClient, THitArea::haClient},
        {"top edge", {150, 0}, THitArea::haTop, THitArea::haCaption, THitArea::haCaption},
        {"bottom right",
         {w - 1, h - 1},
         THitArea::haBottomRight,
         THitArea::haClient,
         THitArea::haClient},
        // Maximised, the screen's edge beside the control box is the control box's.
        {"left, near the top",
         {0, 8},
         THitArea::haTopLeft,
         THitArea::haClient,
         THitArea::haCaption},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(panel->HitArea(c.at.x, c.at.y), c.normal) << c.what;
    }
    // With sizing off, a point on an edge counts as what lies there otherwise: caption at the top
    // edge and near the top left, client area at the right edge and the bottom right corner.
    panel->SetSizeable(false);
    for (const auto& c : cases) {
        EXPECT_EQ(panel->HitArea(c.at.x, c.at.y), c.fixedSize) << c.what << ", fixed size";
    }
    // Sizing goes back on first, so that the answers below come from the maximised state alone.
    panel->SetSizeable(true);
    form->SetWindowState(TWindowState::wsMaximized);
    for (const auto& c : cases) {
        // Points in the right or bottom half keep their distance from that edge; the others stay
        // where they are. With w at 336, x = 335 becomes panel->Width() - 1, still the last
        // column, while x = 150 is below 168 and is kept.
        const TPoint at = {c.at.x < w / 2 ? c.at.x : panel->Width() - (w - c.at.x),
                           c.at.y < h / 2 ? c.at.y : panel->Height() - (h - c.at.y)};
        EXPECT_EQ(panel->HitArea(at.x, at.y), c.maximised) << c.what << ", maximised";
    }
}

// The window's outermost pixels are the form's own, the border outside the panel: they resize
// as the panel's edges do, up to the corners.
TEST_F(FramedWindow, TheBorderOutsideThePanelResizesToo) {
    form->Show();
    // The form's size, not the panel's: w - 1 and h - 1 must fall in the border, which the panel
    // does not cover.
    const int w = form->Width(), h = form->Height();
    const struct {
        const char* what;
        TPoint at; // in the form
        THitArea area;
        TCursor cursor;
    } cases[] = {
        {"left", {0, 100}, THitArea::haLeft, TCursor::crSizeWE},
        {"right", {w - 1, 100}, THitArea::haRight, TCursor::crSizeWE},
        {"bottom", {150, h - 1}, THitArea::haBottom, TCursor::crSizeNS},
        {"bottom left", {0, h - 1}, THitArea::haBottomLeft, TCursor::crSizeNESW},
        {"bottom right", {w - 1, h - 1}, THitArea::haBottomRight, TCursor::crSizeNWSE},
        {"left, near the top", {0, 5}, THitArea::haTopLeft, TCursor::crSizeNWSE},
        {"bottom, near the left", {8, h - 1}, THitArea::haBottomLeft, TCursor::crSizeNESW},
    };
    // A corner reaches some way along both its edges: (0, 5) and (8, h - 1) already count as
    // corners, while (0, 100) is the plain left edge.
    for (const auto& c : cases) {
        EXPECT_EQ(form->HitArea(c.at.x, c.at.y), c.area) << c.what;
        // The move has to come before the cursor check, since the cursor is expected to follow the
        // mouse.
        null::MouseMove(*form, c.at);
        EXPECT_EQ(form->Cursor(), c.cursor) << c.what;
    }
    // The right edge ends with the window: 5 pixels past it is no longer haRight.
    EXPECT_EQ(form->HitArea(w + 5, 100), THitArea::haClient) << "outside the window";
    panel->SetSizeable(false);
    EXPECT_EQ(form->HitArea(0, 100), THitArea::haClient) << "fixed size";
    panel->SetSizeable(true);
    // Sizing is on again here, so only the maximised state can be what stops the border from
    // resizing.
    form->SetWindowState(TWindowState::wsMaximized);
    EXPECT_EQ(form->HitArea(0, 100), THitArea::haClient) << "maximised";
}

} // namespace

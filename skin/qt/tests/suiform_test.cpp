// The skin frame panel on a window laid out like the main window: framing and sizes, painting,
// moving and resizing, maximising, the title-bar buttons and the window menu.
#include "forms/resources.h"
#include "skintestform.h"

#include <QMenu>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <string_view>

using namespace forms;
using namespace skin;
using namespace skintest;

namespace {

// Exercises the skin's frame panel inside a real window, sending mouse events to the panel and
// checking the window's bounds, state and rendered pixels. The fixture loads the form but leaves
// it hidden, so a test can inspect or change it before calling Show. Points are mostly given in
// the panel's coordinates, and drags use screen positions, since the panel can move under the
// pointer. The main window tests run the application's loop in child processes, and the final test
// edits the form's resource text and loads the result.
class FramedWindow : public testing::Test {
protected:
    void SetUp() override {
        form.reset(TComponent::Create<TSkinTestForm>(nullptr));
        form->LoadFromResource(TSkinTestForm::StaticClassInfo());
        // Borrowed from the form, so it changes whenever SetUp replaces the form.
        panel = form->suiForm1;
    }
    void TearDown() override { form.reset(); }

    void Show() {
        form->Show();
        // A fatal assertion ends only this helper: the calling test is marked as failed but runs
        // on.
        ASSERT_TRUE(qt::WaitForActive(*form));
    }
    TRect ButtonRect(TsuiTitleBarButtonType type) const {
        // Looked up by kind and computed on each call, because the buttons move when the panel's
        // width changes. The result is in the panel's coordinates.
        return panel->ButtonRect(ButtonIndex(*panel, type));
    }
    void ClickButton(TsuiTitleBarButtonType type) {
        // The rectangle is read just before the click, so the same call that maximises the window
        // also finds the button at its new place to restore it.
        Click(*panel, Centre(ButtonRect(type)));
        qt::Pump();
    }
    // Valid for the window's position at the time of the call; a drag must take its starting point
    // before the window moves.
    TPoint Screen(TPoint panelPoint) const { return panel->ClientToScreen(panelPoint); }

    std::unique_ptr<TSkinTestForm> form;
    TsuiForm* panel = nullptr;
};

TEST_F(FramedWindow, ReplacesTheSystemFrameAndSizesTheWindowFromThePanel) {
    EXPECT_EQ(form->BorderStyle(), TFormBorderStyle::bsNone);
    EXPECT_TRUE(WidgetOf(*form)->windowFlags() & Qt::FramelessWindowHint);
    // The panel of 336 by 207 plus a border of 1 pixel at the left, right and bottom gives 338 by
    // 208. There is no border row at the top, which is why the panel starts at (1, 0).
    EXPECT_EQ(form->Width(), 338);
    EXPECT_EQ(form->Height(), 208);
    EXPECT_EQ(form->Constraints().MinWidth, 125);
    EXPECT_EQ(form->Constraints().MinHeight, 50);
    // The limits must also reach the Qt widget, not just the form's own properties.
    EXPECT_EQ(WidgetOf(*form)->minimumSize(), QSize(125, 50));
    EXPECT_EQ(panel->BoundsRect(), TRect::FromSize(1, 0, 336, 207));
    // The text set on the panel passes to the form and from there to the widget's title.
    EXPECT_EQ(form->Caption(), "رقم کنترلي شناسه واريز کننده");
    EXPECT_EQ(WidgetOf(*form)->windowTitle().toStdString(), form->Caption());

    panel->SetCaption("Check number");
    EXPECT_EQ(form->Caption(), "Check number");
}

TEST_F(FramedWindow, PaintsTheBorderTheBackgroundAndTheTitleBar) {
    Show();
    const auto image = form->Render();
    ASSERT_EQ(image->Width(), 338);
    // The points are in the form's coordinates: the left column twice, the last column 337 and the
    // last row 207.
    for (TPoint p : {TPoint{0, 100}, TPoint{337, 100}, TPoint{170, 207}, TPoint{0, 5}}) {
        EXPECT_EQ(image->Pixel(p.x, p.y), 0x000000u) << p.x << "," << p.y;
    }
    EXPECT_EQ(image->Pixel(20, 190), 0xE8E8E8u);
    EXPECT_EQ(image->Pixel(330, 100), 0xE8E8E8u);
    // A blue title bar across the top, between the buttons.
    const Rgb bar = Split(image->Pixel(230, 21));
    // A margin between the channels accepts any clearly blue shade, so the gradient's exact colour
    // does not matter.
    EXPECT_GT(bar.b, bar.r + 60);
    // The caption is white on it.
    bool white = false;
    const TRect caption = panel->CaptionRect();
    for (int x = caption.left; x < caption.right && !white; ++x) {
        for (int y = 4; y < 20 && !white; ++y) {
            // The caption's rectangle is in the panel's coordinates and the picture in the form's,
            // so x shifts by the 1 pixel border. y needs no shift, as the panel starts at row 0.
            white = image->Pixel(x + 1, y) == 0xFFFFFFu;
        }
    }
    EXPECT_TRUE(white);
}

TEST_F(FramedWindow, DraggingTheTitleBarMovesTheWindow) {
    Show();
    const TRect start = form->BoundsRect();
    // Taken once, before the window moves. All later targets are measured from this fixed screen
    // point.
    const TPoint grip = Screen({150, 10});
    Press(*panel, {150, 10});
    DragToScreen(*panel, {grip.x + 1, grip.y + 1}); // a twitch is not a drag
    qt::Pump();
    EXPECT_EQ(form->BoundsRect(), start);
    DragToScreen(*panel, {grip.x + 40, grip.y + 30});
    qt::Pump();
    // Offsets count from the grip and do not add up: after (40, 30) and then (60, 25) the window
    // has moved by (60, 25), not (100, 55).
    DragToScreen(*panel, {grip.x + 60, grip.y + 25});
    qt::Pump();
    EXPECT_EQ(form->BoundsRect(), TRect::FromSize(start.left + 60, start.top + 25, 338, 208));
    Release(*panel, {150, 10});
    // A move with no button held must leave the window alone, which shows that the release ended
    // the drag.
    Hover(*panel, {100, 10});
    qt::Pump();
    EXPECT_EQ(form->Left(), start.left + 60);
}

TEST_F(FramedWindow, DraggingAnEdgeOrCornerResizesTheWindow) {
    struct Case {
        const char* what;
        TPoint at; // in the panel, from its size
        // How far the pointer travels on the screen, which can be more than the edge follows.
        TPoint by;
        TRect change; // added to left, top, right, bottom
        TCursor cursor;
    };
    // The panel's size as loaded, which each case starts from.
    const int w = 336, h = 207;
    // A drag changes only the edges it holds. With a minimum of 125 by 50, pulling the left edge
    // 400 to the right stops after 338 - 125 = 213, and pulling the bottom edge 400 up stops after
    // 208 - 50 = 158.
    const Case cases[] = {
        {"right", {w - 2, 100}, {30, 0}, {0, 0, 30, 0}, TCursor::crSizeWE},
        {"bottom", {100, h - 2}, {0, 20}, {0, 0, 0, 20}, TCursor::crSizeNS},
        {"left", {1, 100}, {-20, 0}, {-20, 0, 0, 0}, TCursor::crSizeWE},
        {"top", {150, 1}, {0, -15}, {0, -15, 0, 0}, TCursor::crSizeNS},
        {"bottom right", {w - 2, h - 2}, {10, 12}, {0, 0, 10, 12}, TCursor::crSizeNWSE},
        {"bottom left", {2, h - 2}, {-10, 12}, {-10, 0, 0, 12}, TCursor::crSizeNESW},
        // Past the minimum, the opposite edge stays where it is.
        {"left past the minimum", {1, 100}, {400, 0}, {338 - 125, 0, 0, 0}, TCursor::crSizeWE},
        {"bottom past the minimum",
         {100, h - 2},
         {0, -400},
         {0, 0, 0, 50 - 208},
         TCursor::crSizeNS},
    };
    for (const Case& c : cases) {
        // Builds a new form for each case, so that every case starts from the original size and
        // place. The first call replaces the form the framework had already set up.
        SetUp();
        Show();
        const TRect start = form->BoundsRect();
        // The cursor is chosen while the mouse moves with no button held, so the hover has to come
        // before the check and the press.
        Hover(*panel, c.at);
        EXPECT_EQ(panel->Cursor(), c.cursor) << c.what;
        const TPoint grip = Screen(c.at);
        Press(*panel, c.at);
        // The drag goes through a halfway point to show that steps do not accumulate: 15 and then
        // 30 must widen the window by 30, not 45.
        DragToScreen(*panel, {grip.x + c.by.x / 2, grip.y + c.by.y / 2});
        qt::Pump();
        DragToScreen(*panel, {grip.x + c.by.x, grip.y + c.by.y});
        qt::Pump();
        // Dragging the left or top edge moves the panel itself, so the release point is converted
        // back from the screen at its current position.
        Release(*panel, panel->ScreenToClient({grip.x + c.by.x, grip.y + c.by.y}));
        const TRect expected = {start.left + c.change.left, start.top + c.change.top,
                                start.right + c.change.right, start.bottom + c.change.bottom};
        EXPECT_EQ(form->BoundsRect(), expected) << c.what;
        // The panel keeps filling the window inside the border.
        EXPECT_EQ(panel->Width(), form->Width() - 2) << c.what;
        EXPECT_EQ(panel->Height(), form->Height() - 1) << c.what;
        // The framework calls TearDown once more after the last case, which then only resets an
        // empty pointer.
        TearDown();
    }
}

TEST_F(FramedWindow, MaximisesToTheWorkAreaAndRestores) {
    Show();
    const TRect normal = form->BoundsRect();
    ClickButton(TsuiTitleBarButtonType::suiMax);
    EXPECT_EQ(form->WindowState(), TWindowState::wsMaximized);
    const TRect area = TScreen::WorkArea();
    // The window takes the work area exactly, and the panel fills it from (0, 0) with no border
    // left around it.
    EXPECT_EQ(form->BoundsRect(), area);
    // The border is beyond the screen's edges, as a native frame's is when maximised.
    EXPECT_EQ(panel->BoundsRect(), TRect::FromSize(0, 0, area.Width(), area.Height()));
    // The controls keep their places from the panel's top-left corner; the buttons follow the
    // right end.
    EXPECT_EQ(form->Edit1->BoundsRect(), TRect::FromSize(64, 64, 121, 24));
    EXPECT_EQ(form->suiButton1->BoundsRect(), TRect::FromSize(120, 128, 80, 27));
    EXPECT_GT(ButtonRect(TsuiTitleBarButtonType::suiClose).right, panel->Width() - 8);

    // Maximised, the window neither moves nor resizes.
    EXPECT_EQ(panel->EdgesAt({panel->Width() - 1, 100}), 0u);
    const TPoint grip = Screen({150, 10});
    Press(*panel, {150, 10});
    DragToScreen(*panel, {grip.x + 50, grip.y + 50});
    // The window should not have moved, so the pointer's place in the panel is the start plus the
    // drag: (150 + 50, 10 + 50).
    Release(*panel, {200, 60});
    qt::Pump();
    EXPECT_EQ(form->BoundsRect(), area);

    ClickButton(TsuiTitleBarButtonType::suiMax);
    EXPECT_EQ(form->WindowState(), TWindowState::wsNormal);
    // Restoring must bring back the position as well as the size from before.
    EXPECT_EQ(form->BoundsRect(), normal);
    EXPECT_EQ(panel->BoundsRect(), TRect::FromSize(1, 0, 336, 207));
}

// Maximised, the title-bar buttons reach the screen's edges, as a native title bar's do, so the
// pointer thrown into the top edge or a top corner hits one: the top-right pixel closes, the top
// edge above the maximise button restores, the top-left pixel is the control box's.
TEST_F(FramedWindow, MaximisedItsButtonsReachTheScreensEdges) {
    Show();
    EXPECT_EQ(panel->ButtonAt({panel->Width() - 1, 0}), -1) << "not maximised: the frame's edge";
    form->SetWindowState(TWindowState::wsMaximized);
    const TRect area = TScreen::WorkArea();
    // Window and panel are waited for separately, because the points below are worked out from the
    // panel's new width.
    ASSERT_TRUE(qt::WaitFor([&] { return form->BoundsRect() == area; }));
    ASSERT_TRUE(qt::WaitFor([&] { return panel->Width() == area.Width(); }));
    // With the panel's origin on the work area's corner, panel row 0 and column 0 are the area's
    // outermost pixels.
    EXPECT_EQ(panel->ClientToScreen({0, 0}), (TPoint{area.left, area.top}));
    const int right = panel->Width() - 1;
    // Only the x of each centre is used; the points tested lie on row 0, above the middle of the
    // button.
    const int maxX = Centre(ButtonRect(TsuiTitleBarButtonType::suiMax)).x;
    const int minX = Centre(ButtonRect(TsuiTitleBarButtonType::suiMin)).x;
    const struct {
        TPoint at;
        TsuiTitleBarButtonType button;
    } cases[] = {
        {{right, 0}, TsuiTitleBarButtonType::suiClose},
        {{right, 3}, TsuiTitleBarButtonType::suiClose},
        {{maxX, 0}, TsuiTitleBarButtonType::suiMax},
        {{minX, 0}, TsuiTitleBarButtonType::suiMin},
        {{0, 0}, TsuiTitleBarButtonType::suiControlBox},
    };
    for (const auto& c : cases) {
        // ButtonAt gives an index into the panel's buttons, so the expected kind is turned into an
        // index first.
        EXPECT_EQ(panel->ButtonAt(c.at), ButtonIndex(*panel, c.button)) << c.at.x << "," << c.at.y;
    }
    Click(*panel, {maxX, 0});
    qt::Pump();
    EXPECT_EQ(form->WindowState(), TWindowState::wsNormal) << "the top edge restored it";
    form->SetWindowState(TWindowState::wsMaximized);
    // The close click depends on the panel's width, so it has to wait until the panel has grown
    // again.
    ASSERT_TRUE(qt::WaitFor([&] { return panel->Width() == area.Width(); }));
    Click(*panel, {panel->Width() - 1, 0});
    qt::Pump();
    EXPECT_FALSE(form->Showing()) << "the top-right pixel closed it";
}

TEST_F(FramedWindow, MaximiseShowsTheRestoreLookWhileMaximised) {
    Show();
    // Read before maximising, as the button moves to the new right end afterwards.
    const TRect r = ButtonRect(TsuiTitleBarButtonType::suiMax);
    const auto before = panel->Render();
    ClickButton(TsuiTitleBarButtonType::suiMax);
    Hover(*panel, {150, 100}); // off the button, so it is drawn in its normal state
    qt::Pump();
    const TRect after = ButtonRect(TsuiTitleBarButtonType::suiMax);
    const auto image = panel->Render();
    int differing = 0;
    for (int y = 0; y < r.Height(); ++y) {
        for (int x = 0; x < r.Width(); ++x) {
            // Each picture is read from its own button's top-left corner, so the move alone does
            // not count as a difference.
            differing +=
                before->Pixel(r.left + x, r.top + y) != image->Pixel(after.left + x, after.top + y);
        }
    }
    EXPECT_GT(differing, 10);
}

TEST_F(FramedWindow, DoubleClickOnTheTitleBarMaximisesAndRestores) {
    Show();
    const TRect normal = form->BoundsRect();
    // The helper sends a full click before the double-click event, so this also shows that the
    // first click alone does not upset the result.
    DoubleClick(*panel, {150, 12});
    qt::Pump();
    EXPECT_EQ(form->WindowState(), TWindowState::wsMaximized);
    DoubleClick(*panel, {150, 12});
    qt::Pump();
    EXPECT_EQ(form->WindowState(), TWindowState::wsNormal);
    EXPECT_EQ(form->BoundsRect(), normal);
    // Below the title bar a double click is nobody's business.
    DoubleClick(*panel, {150, 100});
    qt::Pump();
    EXPECT_EQ(form->WindowState(), TWindowState::wsNormal);
}

// Runs `open`, expects the window menu to appear, and closes it unused.
QRect MenuGeometry(const std::function<void()>& open, int* actions) {
    QRect at;
    // The handler is set up before open runs, since open may not return while the menu is up.
    // Closing the menu lets it go on, so position and action count are read before that.
    qt::WhenModal([&](QWidget* w) {
        auto* menu = qobject_cast<QMenu*>(w);
        // Ends only the handler on failure, before the null menu is used.
        ASSERT_NE(menu, nullptr);
        at = menu->geometry();
        *actions = static_cast<int>(menu->actions().size());
        menu->close();
    });
    open();
    return at;
}

// A menu opens with a top corner at the point: its left one, or its right one right to left.
int Distance(const QRect& menu, TPoint p) {
    const int dy = std::abs(menu.top() - p.y);
    // QRect::right is the last column inside, so 1 is added to reach the outer edge: a menu at 100
    // with width 50 has right() 149 and its corner at 150. The result is the horizontal plus the
    // vertical distance.
    return std::min(std::abs(menu.left() - p.x), std::abs(menu.right() + 1 - p.x)) + dy;
}

TEST_F(FramedWindow, ControlBoxAndRightClickOpenTheWindowMenu) {
    Show();
    const TRect box = ButtonRect(TsuiTitleBarButtonType::suiControlBox);
    int actions = 0;
    const QRect fromBox = MenuGeometry([&] { Click(*panel, Centre(box)); }, &actions);
    EXPECT_EQ(actions, 6);
    // The menu hangs from the control box's lower left corner, give or take 2 pixels.
    EXPECT_LE(Distance(fromBox, Screen({box.left, box.bottom})), 2);
    EXPECT_EQ(form->WindowState(), TWindowState::wsNormal);

    // Cleared so that the 6 from the first menu cannot pass for the second one's count.
    actions = 0;
    const QRect fromBar = MenuGeometry(
        [&] {
            Press(*panel, {200, 12}, Qt::RightButton);
            Release(*panel, {200, 12}, Qt::RightButton);
        },
        &actions);
    EXPECT_EQ(actions, 6);
    // A right click opens the menu at the pointer, not at the control box.
    EXPECT_LE(Distance(fromBar, Screen({200, 12})), 2);
}

TEST_F(FramedWindow, TitleBarButtonsShowMouseOverAndPressedStates) {
    Show();
    for (int i = 0; i < panel->TitleBarButtons().Count(); ++i) {
        const TRect r = panel->ButtonRect(i);
        Hover(*panel, Centre(r));
        // All the buttons are checked, so one that kept its hover look from the previous round
        // would fail.
        for (int j = 0; j < panel->TitleBarButtons().Count(); ++j) {
            EXPECT_EQ(panel->ButtonState(j),
                      j == i ? TsuiButtonState::MouseOn : TsuiButtonState::Normal)
                << i << " " << j;
        }
        Press(*panel, Centre(r));
        EXPECT_EQ(panel->ButtonState(i), TsuiButtonState::MouseDown) << i;
        // Dragged off while held, the button comes up; back over it, it goes down again.
        Drag(*panel, {150, 100});
        EXPECT_EQ(panel->ButtonState(i), TsuiButtonState::Normal) << i;
        Drag(*panel, Centre(r));
        EXPECT_EQ(panel->ButtonState(i), TsuiButtonState::MouseDown) << i;
        // Released off the button, it does nothing.
        Drag(*panel, {150, 100});
        Release(*panel, {150, 100});
        qt::Pump();
        // The close, minimise and maximise buttons would each change one of these two values if
        // the release had counted as a click. The next round also needs the window still showing.
        EXPECT_TRUE(form->Showing()) << i;
        EXPECT_EQ(form->WindowState(), TWindowState::wsNormal) << i;
    }
    Hover(*panel, {150, 100});
    for (int j = 0; j < panel->TitleBarButtons().Count(); ++j) {
        EXPECT_EQ(panel->ButtonState(j), TsuiButtonState::Normal);
    }

    // The close button turns red under the mouse.
    const TRect close = ButtonRect(TsuiTitleBarButtonType::suiClose);
    Hover(*panel, Centre(close));
    // Sampled near the lower left corner, away from the white glyph in the middle.
    const Rgb hot = Split(panel->Render()->Pixel(close.left + 3, close.bottom - 5));
    EXPECT_GT(hot.r, hot.b + 60);
}

std::vector<std::uint8_t> SolidPng(int w, int h, TColor c) {
    // Makes a picture of one flat colour, so a single pixel read later tells which stored picture
    // was drawn.
    TBitmap b(w, h);
    b.Canvas().Brush.Color = c;
    b.Canvas().FillRect({0, 0, w, h});
    return b.SavePng();
}

TEST_F(FramedWindow, CustomTitleBarDrawsTheStoredPictures) {
    TsuiTitleBarSections& sections = panel->TitleBarSections();
    // Index 0 is the left section, 1 the right and 2 the client section between them. Their three
    // colours differ, so a mix-up would show.
    sections[0].Picture().LoadFromBytes(SolidPng(97, 24, clRed));
    sections[1].Picture().LoadFromBytes(SolidPng(97, 24, clBlue));
    sections[2].Picture().LoadFromBytes(SolidPng(10, 24, clLime));
    TsuiTitleBarButton& close =
        panel->TitleBarButtons()[ButtonIndex(*panel, TsuiTitleBarButtonType::suiClose)];
    close.PicNormal().LoadFromBytes(SolidPng(20, 18, clYellow));
    close.PicMouseOn().LoadFromBytes(SolidPng(20, 18, clAqua));
    close.PicMouseDown().LoadFromBytes(SolidPng(20, 18, clFuchsia));
    Show();

    // Row 23, the title bar's last, is below the caption.
    const auto styleDrawn = panel->Render();
    // Stored pictures have no effect until the custom title bar is switched on; the style still
    // draws the bar here.
    EXPECT_NE(styleDrawn->Pixel(50, 23), 0xFF0000u);

    panel->SetTitleBarCustom(true);
    const TRect r = ButtonRect(TsuiTitleBarButtonType::suiClose);
    // The button takes the size of its picture, 20 by 18, so the rectangle is read after the
    // switch.
    EXPECT_EQ((TSize{r.Width(), r.Height()}), (TSize{20, 18}));
    struct Case {
        TsuiButtonState state;
        std::uint32_t rgb;
    };
    // The order matters, as each state builds on the one before: untouched, then hovered, then
    // pressed without a release.
    for (const Case& c :
         {Case{TsuiButtonState::Normal, 0xFFFF00}, Case{TsuiButtonState::MouseOn, 0x00FFFF},
          Case{TsuiButtonState::MouseDown, 0xFF00FF}}) {
        if (c.state == TsuiButtonState::MouseOn) {
            Hover(*panel, Centre(r));
        } else if (c.state == TsuiButtonState::MouseDown) {
            Press(*panel, Centre(r));
        }
        // The end sections are 97 wide on a panel of 336, so the client section covers columns 97
        // to 238. Column 150 lies in it, beyond its picture's own 10 pixels, and 336 - 95 = 241
        // lies in the right section.
        const auto image = panel->Render();
        EXPECT_EQ(image->Pixel(50, 23), 0xFF0000u);                  // left section
        EXPECT_EQ(image->Pixel(150, 23), 0x00FF00u);                 // client section, stretched
        EXPECT_EQ(image->Pixel(panel->Width() - 95, 23), 0x0000FFu); // right section
        EXPECT_EQ(image->Pixel(r.left + 1, r.top + 1), c.rgb) << static_cast<int>(c.state);
    }
    // Leaves the button before letting go, so the held close button does not close the window.
    Drag(*panel, {150, 100});
    Release(*panel, {150, 100});
}

TEST_F(FramedWindow, CloseHidesAWindowThatIsNotTheMainOneAndMinimiseMinimisesIt) {
    Show();
    ClickButton(TsuiTitleBarButtonType::suiMin);
    EXPECT_EQ(form->WindowState(), TWindowState::wsMinimized);
    // Brings the window back, so that its close button can be clicked next.
    form->SetWindowState(TWindowState::wsNormal);
    qt::Pump();
    ClickButton(TsuiTitleBarButtonType::suiClose);
    EXPECT_FALSE(form->Showing());
    // Closing this window only hides it; the application must not take that as its end.
    EXPECT_FALSE(Application->Terminated());
}

// The main window: its close button ends the program, its minimise button minimises the
// application. Each runs in a process of its own, since ending the loop is for good.
void RunMainWindow(const std::function<void(TSkinTestForm&)>& act) {
    TSkinTestForm* window = nullptr;
    Application->CreateForm(window);
    // The timer fires once Run has started the loop, so act works on a live window. Both captures
    // are copies, and the pointer has been filled in by CreateForm by then.
    QTimer::singleShot(0, [window, act] {
        if (!qt::WaitForActive(*window)) {
            std::fprintf(stderr, "the main window did not become active\n");
            // Ends the child process at once with a code of its own, so this failure is told apart
            // from the 3 that the tests use for a wrong outcome.
            std::_Exit(4);
        }
        act(*window);
    });
    qt::GuardMainLoop();
    // Returns when the loop has ended, so act must bring that about or the caller never gets to
    // its exit code.
    Application->Run();
}

TEST(MainWindowDeathTest, CloseButtonEndsTheProgram) {
    // The statement runs in a child process, and its exit code carries the result back: 0 when the
    // application has terminated, 3 when Run returned without that.
    EXPECT_EXIT(
        {
            RunMainWindow([](TSkinTestForm& f) {
                TsuiForm& p = *f.suiForm1;
                Click(p, Centre(p.ButtonRect(ButtonIndex(p, TsuiTitleBarButtonType::suiClose))));
            });
            std::exit(Application->Terminated() ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
}

TEST(MainWindowDeathTest, MinimiseButtonMinimisesTheApplication) {
    EXPECT_EXIT(
        {
            int state = -1;
            RunMainWindow([&state](TSkinTestForm& f) {
                TsuiForm& p = *f.suiForm1;
                Click(p, Centre(p.ButtonRect(ButtonIndex(p, TsuiTitleBarButtonType::suiMin))));
                qt::Pump();
                // Read after the pump and before Close. The variable starts at -1, so a run that
                // never gets here exits with 3.
                state = static_cast<int>(f.WindowState());
                // Minimising does not end the loop, so the window is closed to let Run return.
                f.Close();
            });
            std::exit(state == static_cast<int>(TWindowState::wsMinimized) ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
}

// Settings the skin draws nothing with are kept nowhere, yet a value of the wrong type still fails
// the description, naming the setting.
TEST(IgnoredSettings, AreStillCheckedAgainstTheirType) {
    // Each pair replaces one setting's value with one its type does not accept, such as a number
    // for a Boolean or an unknown name for an enumeration.
    const struct {
        std::string_view from, to;
    } cases[] = {
        {"UIStyleAutoUpdateSub = False", "UIStyleAutoUpdateSub = 3"},
        {"TitleBarDrawAppIcon = False", "TitleBarDrawAppIcon = 'no'"},
        {"RoundCorner = 0", "RoundCorner = False"},
        {"MenuBarColor = 15263976", "MenuBarColor = 'grey'"},
        {"MenuBarHeight = 22", "MenuBarHeight = 2.5"},
        {"Layout = blGlyphLeft", "Layout = blGlyphAbove"},
        {"Spacing = 4", "Spacing = '4'"},
        {"MouseContinuouslyDownInterval = 100", "MouseContinuouslyDownInterval = True"},
        {"ResHandle = 0", "ResHandle = [fsBold]"},
    };
    const resources::Resource* text = resources::Find("TSKINTESTFORM");
    ASSERT_NE(text, nullptr);
    // Built from pointer and length, so the text needs no terminating zero.
    const std::string shipped(reinterpret_cast<const char*>(text->data.data()), text->data.size());
    for (const auto& c : cases) {
        std::string description = shipped;
        const std::size_t at = description.find(c.from);
        // Guards the replace below, and shows when the form's text no longer holds the setting as
        // written here.
        ASSERT_NE(at, std::string::npos) << c.from;
        description.replace(at, c.from.size(), c.to);
        // The part before the first space: "RoundCorner = 0" gives "RoundCorner".
        const std::string name(c.from.substr(0, c.from.find(' ')));
        // A new form for each case, so nothing from a load that broke off halfway reaches the
        // next.
        std::unique_ptr<TSkinTestForm> form(TComponent::Create<TSkinTestForm>(nullptr));
        try {
            form->LoadFromText(TSkinTestForm::StaticClassInfo(), description, "TSKINTESTFORM");
            // Reached only when the load did not throw, which means the wrong value was accepted.
            ADD_FAILURE() << c.to << " loads";
        } catch (const std::exception& e) {
            // An exception alone is not enough: its message has to contain the setting's name.
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    }
}

} // namespace

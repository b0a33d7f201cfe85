/*
 * Checks the headless backend through the public form classes, with the test support both driving
 * and observing it. Most tests show a form, send it input and compare the controls' state with
 * what the backend recorded. Modal tests queue their answer first, because ShowModal and
 * ShowMessageBox return only once the window is finished with. Records are shared between tests
 * and are cleared after each one.
 */
#include "forms/null/testing.h"
#include "forms/png.h"
#include "testform.h"

#include <gtest/gtest.h>
#include <memory>

using namespace forms;

namespace {

// The caller owns the form, and destroying it takes its window out of the window list, so that no
// test leaves one behind for the next.
std::unique_ptr<TTestForm> Shown() {
    auto form = std::unique_ptr<TTestForm>(TComponent::Create<TTestForm>(nullptr));
    form->LoadFromResource(TTestForm::StaticClassInfo());
    form->Show();
    return form;
}

// Tab goes along TabOrder (Edit2 before Edit1), Shift+Tab back, both wrap around, and a control
// that cannot take the focus now is passed over.
TEST(NullFocus, TabFollowsTheTabOrderBothWaysAndSkipsWhatCannotTakeTheFocus) {
    auto form = Shown();
    ASSERT_EQ(null::ActiveForm(), form.get());
    EXPECT_EQ(null::FocusedControl(), form->Edit2) << "the first of the tab order on showing";
    null::Press(vkTab);
    EXPECT_EQ(null::FocusedControl(), form->Edit1);
    null::Press(vkTab);
    EXPECT_EQ(null::FocusedControl(), form->Edit2);
    null::Press(vkTab, ssShift);
    EXPECT_EQ(null::FocusedControl(), form->Edit1);
    form->Edit2->SetEnabled(false);
    null::Press(vkTab);
    // The step forward meets the disabled Edit2, passes it over and wraps round to Edit1 again.
    EXPECT_EQ(null::FocusedControl(), form->Edit1);
    EXPECT_TRUE(form->Edit1->Focused());
    EXPECT_FALSE(form->Edit2->Focused());
}

// Typed characters reach OnKeyPress first: 0 drops a key, a replaced key is what the edit gets;
// the length limit and Backspace act as a native edit's.
TEST(NullEdit, TypedTextGoesThroughTheKeyFilterAndTheLimit) {
    auto form = Shown();
    form->Edit1->SetFocus();
    null::Type(U"12a34567");
    // The filter sees all eight characters. The edit then drops 'a' and stops at five, so 6 and 7
    // are heard but not entered.
    EXPECT_EQ(form->keys, U"12a34567");
    EXPECT_EQ(form->Edit1->Text(), "12345");
    null::Press(vkBack);
    EXPECT_EQ(form->Edit1->Text(), "1234");
    EXPECT_EQ(form->keys.back(), U'\b');
    form->replace_with = U'7';
    null::Type(U"x");
    // The typed x arrives as 7 and fills the fifth and last place.
    EXPECT_EQ(form->Edit1->Text(), "12347");
}

TEST(NullEdit, PasteKeepsTheFirstLineCutToTheLimitNeverInsideACharacter) {
    struct Case {
        std::string clipboard, text;
    };
    auto form = Shown();
    // In turn: a line break ends the text; a character that does not fit in the one place left is
    // dropped whole; an empty first line pastes nothing; a tab is no line break and stays.
    for (const Case& c : {Case{"123\n456", "123"}, Case{"1234😀", "1234"}, Case{"\r\n9", ""},
                          Case{"12\t3", "12\t3"}}) {
        form->Edit1->Clear();
        null::SetClipboard(c.clipboard);
        null::PasteCommand(*form->Edit1);
        EXPECT_EQ(form->Edit1->Text(), c.text) << c.clipboard;
    }
    form->Edit1->SetText("1");
    form->Edit1->SetFocus();
    null::SetClipboard("2\n");
    // The same paste by way of the key path, where PasteCommand above goes round it.
    null::Press('V', ssCtrl);
    EXPECT_EQ(form->Edit1->Text(), "12");
}

// A modal window belongs to the form it was opened over; when it closes, that form is active
// again with the focus where it was.
TEST(NullModal, TheAnswerEndsTheLoopAndTheFocusReturnsToTheOpener) {
    auto form = Shown();
    form->Edit1->SetFocus();
    auto dialog = std::unique_ptr<TForm>(TComponent::Create<TForm>(nullptr));
    dialog->SetCaption("dialog");
    bool wasActive = false;
    TForm* opener = nullptr;
    // The opener has to be read inside the loop, since hiding the window clears it.
    null::WhenModal([&](TForm& shown) {
        wasActive = null::ActiveForm() == &shown;
        opener = null::WindowOpener(shown);
        shown.SetModalResult(mrOk);
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_TRUE(wasActive);
    EXPECT_EQ(opener, form.get());
    EXPECT_FALSE(null::WindowShown(*dialog));
    EXPECT_EQ(null::ActiveForm(), form.get());
    EXPECT_EQ(null::FocusedControl(), form->Edit1);
    EXPECT_TRUE(null::UnendedModalLoops().empty());
}

// Nothing can end a headless loop that no answer ends: it ends itself, as at a session's end
// (mrCancel), and says so.
TEST(NullModal, ALoopThatNothingAnswersEndsItselfAndIsReported) {
    auto dialog = std::unique_ptr<TForm>(TComponent::Create<TForm>(nullptr));
    dialog->SetCaption("unanswered");
    // With no answer queued and nothing posted, the loop finds no work, records the caption and
    // breaks off.
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_EQ(null::UnendedModalLoops(), std::vector<std::string>{"unanswered"});
    // Without this the listener in the test main would find the caption after the test and fail
    // the whole run.
    null::Reset();
}

TEST(NullModal, PostedWorkRunsInsideTheLoop) {
    auto dialog = std::unique_ptr<TForm>(TComponent::Create<TForm>(nullptr));
    // The answer returns with the dialog still open, so only the posted Close can end the loop.
    // The captured reference holds because the dialog outlives ShowModal.
    null::WhenModal([](TForm& shown) { null::Post([&shown] { shown.Close(); }); });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_TRUE(null::UnendedModalLoops().empty());
}

TEST(NullMessageBox, IsRecordedAnsweredAndGivesTheFocusBack) {
    auto form = Shown();
    form->Edit1->SetFocus();
    bool noneActive = false;
    // Runs while the box is up, the only time at which no window is active.
    null::WhenMessageBox([&](const null::MessageBoxSeen&) {
        noneActive = null::ActiveForm() == nullptr;
        return mrNo;
    });
    EXPECT_EQ(Application->ShowMessageBox("آیا؟", "title", mbYesNo | mbIconQuestion), mrNo);
    EXPECT_TRUE(noneActive);
    const auto boxes = null::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "آیا؟");
    EXPECT_EQ(boxes[0].caption, "title");
    EXPECT_EQ(boxes[0].flags, mbYesNo | mbIconQuestion);
    // No flag asks for this direction; it comes with the Persian text.
    EXPECT_TRUE(boxes[0].rightToLeft);
    EXPECT_EQ(boxes[0].opener, form.get());
    EXPECT_EQ(null::FocusedControl(), form->Edit1);
}

TEST(NullCanvas, DrawsShapesIntoMemoryAndRecordsText) {
    TBitmap bitmap(20, 10);
    TCanvas& c = bitmap.Canvas();
    c.Brush.Color = clRed;
    c.FillRect({0, 0, 10, 10});
    c.Pen.Color = clBlue;
    c.Brush.Color = clWhite;
    c.Rectangle({10, 0, 20, 10});
    c.Font.SetName("Tahoma");
    c.Font.SetHeight(-11);
    c.TextRect({0, 0, 20, 10}, "سلام", tfCenter);
    EXPECT_EQ(bitmap.Pixel(5, 5), 0xFF0000u);
    // Column 10 is the rectangle's left edge, so the pen's blue lies on it and the white brush
    // fills from further in.
    EXPECT_EQ(bitmap.Pixel(10, 5), 0x0000FFu) << "the outline, inside the rectangle";
    EXPECT_EQ(bitmap.Pixel(15, 5), 0xFFFFFFu);
    const auto texts = null::TextsDrawn(bitmap);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "سلام");
    EXPECT_TRUE(texts[0].flags & tfRtlReading) << "the library's direction comes with the text";

    png::Image decoded;
    ASSERT_TRUE(png::Decode(bitmap.SavePng(), decoded));
    EXPECT_EQ(decoded.width, 20);
    // Row 5, column 5 of a 20 pixel wide image is index 105. Decoded pixels carry alpha in the top
    // byte, which Pixel leaves out.
    EXPECT_EQ(decoded.pixels[5 * 20 + 5], 0xFFFF0000u);
}

TEST(NullCanvas, RenderingAFormDrawsItsControlsWhereTheyAre) {
    auto form = Shown();
    const std::unique_ptr<TBitmap> image = form->Render();
    const auto texts = null::TextsDrawn(*image);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0].text, "نام");
    // The label draws at 0, 0 of its own area, so a match here shows that rendering moved it to
    // its place on the form.
    EXPECT_EQ(texts[0].rect.left, form->Label1->Left());
    EXPECT_EQ(texts[0].rect.top, form->Label1->Top());
    EXPECT_EQ(image->Pixel(form->Edit1->Left() + 1, form->Edit1->Top() + 1), ColorToRGB(clWindow));
}

TEST(NullAccessibility, TheTreeIsTheComponentsInTheirOrder) {
    auto form = Shown();
    const null::AccessibleNode tree = null::Describe(*form);
    EXPECT_EQ(tree.role, TAccessibleRole::arFrame);
    ASSERT_EQ(tree.children.size(), 3u);
    EXPECT_EQ(tree.children[1].role, TAccessibleRole::arEditableText);
    // The state is a set of bits, so only the one in question is tested.
    EXPECT_TRUE(tree.children[1].state & asFocusable);
}

} // namespace

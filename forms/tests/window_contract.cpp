// What every backend's windows do alike: a modal form and what it returns, the error report in a
// modal stop box that reads left to right, and the focus coming back to the control that had it.
// window_driver.h is how each backend's tests reach their windows.
#include "forms/application.h"
#include "testform.h"
#include "window_driver.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

using namespace forms;
namespace wd = windowdriver;

namespace {

std::unique_ptr<TForm> NewForm() {
    return std::unique_ptr<TForm>(TComponent::Create<TForm>(nullptr));
}

std::unique_ptr<TTestForm> NewTestForm() {
    auto form = std::unique_ptr<TTestForm>(TComponent::Create<TTestForm>(nullptr));
    form->LoadFromResource(TTestForm::StaticClassInfo());
    return form;
}

class ModalWindow : public testing::Test {
protected:
    void SetUp() override {
        other = NewForm();
        other->SetBounds(40, 40, 200, 120);
        ASSERT_TRUE(wd::ShowActive(*other));
        dialog = NewForm();
        dialog->SetBounds(80, 80, 200, 120);
        dialog->SetCaption("dialog");
    }
    std::unique_ptr<TForm> other, dialog;
};

// The other windows wait for the modal form, and it returns what was set while it was shown.
TEST_F(ModalWindow, ReturnsTheResultSetWhileShown) {
    wd::Modal seen;
    bool modal = false;
    wd::WhenModal([&](const wd::Modal& w) {
        seen = w;
        modal = dialog->Modal();
        dialog->SetModalResult(mrOk);
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_EQ(seen.form, dialog.get());
    EXPECT_EQ(seen.caption, "dialog");
    EXPECT_TRUE(seen.othersWait) << "the other windows wait for the modal one";
    EXPECT_TRUE(modal);
    EXPECT_FALSE(dialog->Showing());
    EXPECT_FALSE(dialog->Modal());
}

TEST_F(ModalWindow, ClosingTheWindowGivesCancelAndItCanBeShownAgain) {
    wd::WhenModal([](const wd::Modal& w) { wd::Close(w); });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    wd::WhenModal([&](const wd::Modal&) { dialog->SetModalResult(mrYes); });
    EXPECT_EQ(dialog->ShowModal(), mrYes);
}

// An exception out of a handler is the application's report: the message with a full stop, in
// a modal box with a stop icon and one button, owned by the form; the loop goes on after it.
TEST(ErrorReport, AHandlersExceptionIsShownInAStopBoxAndTheLoopGoesOn) {
    auto form = NewTestForm();
    ASSERT_TRUE(wd::ShowActive(*form));
    int calls = 0;
    form->Edit1->OnKeyPress = [&](TObject*, char32_t&) {
        ++calls;
        throw std::runtime_error("'-' is not a valid integer value");
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        wd::Modal seen;
        bool shown = false;
        wd::WhenModal([&](const wd::Modal& w) {
            seen = w;
            shown = true;
            wd::Accept(w);
        });
        wd::Type(*form->Edit1, U'-');
        ASSERT_TRUE(wd::WaitFor([&] { return shown; }));
        wd::StopWatching();
        EXPECT_EQ(seen.form, nullptr);
        EXPECT_EQ(seen.caption, Application->Title());
        EXPECT_EQ(seen.text, "'-' is not a valid integer value.");
        EXPECT_TRUE(seen.stopIcon);
        EXPECT_EQ(seen.buttons, 1);
        EXPECT_EQ(seen.owner, form.get());
        EXPECT_TRUE(seen.othersWait);
        // The report closed, its owner is active again (the window system may tell it later).
        EXPECT_TRUE(wd::WaitFor([&] { return form->Active(); }));
    }
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(form->Edit1->Text(), "");
}

// The report is an English sentence: a Persian letter it quotes must not turn the line round into
// ".is not a valid integer value 'ش'" (its first letter would make the paragraph right to left).
TEST(ErrorReport, ReadsLeftToRightWhateverItQuotes) {
    wd::Modal seen;
    wd::WhenModal([&](const wd::Modal& w) {
        seen = w;
        wd::Accept(w);
    });
    Application->HandleException(
        std::make_exception_ptr(std::runtime_error("'ش' is not a valid integer value")));
    wd::StopWatching();
    EXPECT_EQ(seen.text, "'ش' is not a valid integer value.");
    EXPECT_TRUE(seen.startsAtTheLeft) << "the line starts with its full stop";
}

TEST(ErrorReport, WithoutAWindowTheReportStillShows) {
    wd::Modal seen;
    wd::WhenModal([&](const wd::Modal& w) {
        seen = w;
        wd::Accept(w);
    });
    Application->HandleException(std::make_exception_ptr(std::runtime_error("عدد")));
    wd::StopWatching();
    EXPECT_EQ(seen.caption, Application->Title());
    EXPECT_EQ(seen.text, "عدد.");
}

// As a dialog manager does: when a modal form or the error report closes, the form it was opened
// over is active again with the focus on the control that had it.
TEST(FocusReturn, ComesBackToTheControlThatHadItAfterAModalFormOrTheReport) {
    auto form = NewTestForm();
    ASSERT_TRUE(wd::ShowActive(*form));
    auto dialog = NewForm();
    dialog->SetBounds(300, 300, 200, 120);
    for (bool report : {false, true}) {
        SCOPED_TRACE(report ? "the error report" : "a modal form");
        form->Edit2->SetFocus();
        ASSERT_TRUE(wd::WaitFor([&] { return wd::Focused() == form->Edit2; }));
        if (report) {
            wd::WhenModal([](const wd::Modal& w) { wd::Accept(w); });
            Application->HandleException(std::make_exception_ptr(std::runtime_error("x")));
        } else {
            wd::WhenModal([&](const wd::Modal&) { dialog->SetModalResult(mrOk); });
            dialog->ShowModal();
        }
        wd::StopWatching();
        EXPECT_TRUE(wd::WaitFor([&] { return form->Active() && wd::Focused() == form->Edit2; }));
    }
}

} // namespace

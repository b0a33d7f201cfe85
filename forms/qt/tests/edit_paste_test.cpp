// The paste paths of Qt's line edit beyond the shared edit contract: Shift+Insert, and the X11
// selection pasted with the middle button, wherever the cursor or the selection is.
#include "forms/application.h"
#include "forms/qt/testing.h"
#include "testform.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMouseEvent>
#include <gtest/gtest.h>
#include <memory>

using namespace forms;

namespace {

// Pastes into a real form's edit through Qt's own input events and compares the text that results.
// The fixture builds a new form for each test, limits the edit to 15 characters and keeps the
// QLineEdit behind it, so a test can place the cursor and send events while reading the result
// through the form's control. The clipboard or selection must be filled before the event is sent.
class QtPaste : public testing::Test {
protected:
    void SetUp() override {
        form.reset(TComponent::Create<TTestForm>(nullptr));
        form->LoadFromResource(TTestForm::StaticClassInfo());
        form->Edit1->SetMaxLength(15);
        form->Show();
        form->Edit1->SetFocus();
        line = qobject_cast<QLineEdit*>(qt::WidgetOf(*form->Edit1));
        // A fatal failure in SetUp keeps the test body from running, so the tests use `line`
        // unchecked.
        ASSERT_NE(line, nullptr);
    }
    void TearDown() override { form.reset(); }

    std::unique_ptr<TTestForm> form;
    QLineEdit* line = nullptr;
};

TEST_F(QtPaste, ShiftInsertKeepsTheFirstLineInsideTheText) {
    struct Case {
        const char* what;
        QString clip;
        int selStart, selLength; // in "1290"
        const char* expected;
    };
    // The last row has room for 15 - 4 = 11 characters: "34567890123" goes in between "12" and
    // "90", and the rest is dropped. In the row with a selection, "5" replaces "29".
    const Case cases[] = {
        {"trailing LF", "345\n", 2, 0, "1234590"},
        {"lone CR", "345\r678", 2, 0, "1234590"},
        {"LF only", "\n678", 4, 0, "1290"},
        {"over a selection", "5\n6", 1, 2, "150"},
        {"cut to the limit", "3456789012345678\n", 2, 0, "123456789012390"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form->Edit1->SetText("1290");
        // Placed after SetText, since new text resets the cursor and the selection.
        line->setSelection(c.selStart, c.selLength);
        if (c.selLength == 0) {
            line->setCursorPosition(c.selStart);
        }
        QApplication::clipboard()->setText(c.clip);
        qt::KeyClick(line, Qt::Key_Insert, Qt::ShiftModifier);
        EXPECT_EQ(form->Edit1->Text(), c.expected);
    }
}

TEST_F(QtPaste, SelectionPasteWithTheMiddleButtonKeepsTheFirstLine) {
    if (!QApplication::clipboard()->supportsSelection()) {
        GTEST_SKIP() << "this platform has no selection to paste";
    }
    form->Edit1->SetText("12");
    line->setCursorPosition(2);
    QApplication::clipboard()->setText("345\n678", QClipboard::Selection);
    // Near the right edge, past the text, so the click and the cursor both stand for the end of
    // "12".
    const QPoint p(line->width() - 2, line->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, p, line->mapToGlobal(p), Qt::MiddleButton,
                      Qt::MiddleButton, Qt::NoModifier);
    QApplication::sendEvent(line, &press);
    // On release the list of held buttons is empty, while the button that caused the event is
    // still the middle one.
    QMouseEvent release(QEvent::MouseButtonRelease, p, line->mapToGlobal(p), Qt::MiddleButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(line, &release);
    EXPECT_EQ(form->Edit1->Text(), "12345");
}

} // namespace

// What the library prints on standard error while it works: nothing, whatever the machine lacks
// (a sound device) or its window system refuses (a grab of the pointer by a plain window).
#include "forms/application.h"
#include "forms/qt/testing.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>

using namespace forms;

namespace {

// Standard error, the file descriptor itself (libraries write to it directly), into a file
// while it lives.
class CapturedStderr {
public:
    CapturedStderr() {
        std::fflush(stderr);
        char name[] = "/tmp/forms-stderr-XXXXXX";
        file_ = ::mkstemp(name);
        ::unlink(name);
        saved_ = ::dup(2);
        ::dup2(file_, 2);
    }
    ~CapturedStderr() {
        Restore();
        ::close(file_);
    }
    CapturedStderr(const CapturedStderr&) = delete;
    CapturedStderr& operator=(const CapturedStderr&) = delete;
    std::string Text() {
        Restore();
        std::string text;
        ::lseek(file_, 0, SEEK_SET);
        char buf[4096];
        for (ssize_t n; (n = ::read(file_, buf, sizeof buf)) > 0;) {
            text.append(buf, std::size_t(n));
        }
        return text;
    }

private:
    void Restore() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            ::dup2(saved_, 2);
            ::close(saved_);
            saved_ = -1;
        }
    }
    int file_ = -1;
    int saved_ = -1;
};

TEST(Quiet, BeepingPrintsNothing) {
    // The beep as a program sounds it, not the tests' silent count.
    const std::string silent = std::getenv("FORMS_SILENT") != nullptr ? "1" : "";
    ::unsetenv("FORMS_SILENT");
    CapturedStderr captured;
    const int before = qt::BeepCount();
    Beep();
    Beep();
    qt::Pump();
    const std::string text = captured.Text();
    if (!silent.empty()) {
        ::setenv("FORMS_SILENT", "1", 1);
    }
    EXPECT_EQ(qt::BeepCount() - before, 2);
    EXPECT_EQ(text, "");
}

// Holds the pointer from a press to its release, as a title bar or a button does.
class Grabber : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    int moves = 0;

protected:
    void MouseDown(TMouseButton, TShiftState, int, int) override { SetMouseCapture(true); }
    void MouseMove(TShiftState, int, int) override { ++moves; }
    void MouseUp(TMouseButton, TShiftState, int, int) override { SetMouseCapture(false); }
};

void Send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton, held,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

TEST(Quiet, APressThatHoldsThePointerPrintsNothing) {
    std::unique_ptr<TForm> form(TComponent::Create<TForm>(nullptr));
    form->SetBounds(100, 100, 200, 120);
    auto* grabber = TComponent::Create<Grabber>(form.get());
    grabber->SetParent(form.get());
    grabber->SetBounds(10, 10, 100, 40);
    form->Show();
    QWidget* w = qt::WidgetOf(*grabber);
    // Shown on the screen; a compositor with no keyboard (headless) activates no window.
    ASSERT_TRUE(qt::WaitFor([w] {
        QWindow* window = w->window()->windowHandle();
        return window != nullptr && window->isExposed();
    }));
    CapturedStderr captured;
    Send(w, QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton);
    EXPECT_TRUE(grabber->MouseCaptured());
    Send(w, QEvent::MouseMove, {150, 90}, Qt::LeftButton); // outside, the button held
    Send(w, QEvent::MouseButtonRelease, {150, 90}, Qt::NoButton);
    qt::Pump();
    EXPECT_EQ(captured.Text(), "");
    EXPECT_FALSE(grabber->MouseCaptured());
    EXPECT_GE(grabber->moves, 1);
}

} // namespace

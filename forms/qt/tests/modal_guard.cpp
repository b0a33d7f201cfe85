// The watch a test arms before it enters a modal loop: it answers the modal window once the window
// is up, and ends the loop itself when no answer did, so a lost key press fails one test in
// seconds instead of holding the whole suite until the runner's timeout.
#include "forms/qt/testing.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace forms::qt {

namespace {

std::vector<QPointer<QTimer>>& Watches() {
    static std::vector<QPointer<QTimer>> watches;
    return watches;
}

QWidget* ModalWindow() {
    QWidget* w = QApplication::activePopupWidget();
    if (w == nullptr) {
        w = QApplication::activeModalWidget();
    }
    return w != nullptr && w->isVisible() ? w : nullptr;
}

std::string Describe(const QWidget* w) {
    return std::string(w->metaObject()->className()) + " \"" + w->windowTitle().toStdString() +
           "\"";
}

std::string Seconds(int ms) {
    return std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 / 100) + " s";
}

// Ends the loop of a window the test did not end: as its close button would, and a dialog that
// refuses to close, as its Escape would.
void EndIt(QWidget* w) {
    QPointer<QWidget> window(w);
    window->close();
    if (window && window->isVisible()) {
        if (auto* dialog = qobject_cast<QDialog*>(window.data())) {
            dialog->reject();
        }
    }
}

struct Watch {
    std::function<void(QWidget*)> answer;
    int timeoutMs = 0;
    QElapsedTimer since; // since it was armed, then since the answer
    bool answered = false;
    QPointer<QWidget> window;
};

void Stop(QTimer* timer) {
    timer->stop();
    timer->deleteLater();
}

void Look(QTimer* timer, Watch& watch) {
    const int elapsed = int(watch.since.elapsed());
    if (watch.answered) {
        if (!watch.window || !watch.window->isVisible()) {
            Stop(timer);
        } else if (elapsed > watch.timeoutMs) {
            Stop(timer);
            ADD_FAILURE() << "the modal window " << Describe(watch.window) << " was still open "
                          << Seconds(elapsed)
                          << " after the test answered it: the answer did not end its loop. "
                             "The guard closed it.";
            EndIt(watch.window);
        }
        return;
    }
    QWidget* w = ModalWindow();
    if (w != nullptr && w->isActiveWindow()) {
        watch.answered = true;
        watch.window = w;
        watch.since.restart();
        // The answer may end the loop, and with it the test's frame; the watch stays until the
        // window is gone.
        auto answer = std::move(watch.answer);
        answer(w);
        return;
    }
    if (elapsed > watch.timeoutMs) {
        Stop(timer);
        if (w != nullptr) {
            ADD_FAILURE() << "the modal window " << Describe(w) << " was shown but had not become "
                          << "active after " << Seconds(elapsed)
                          << ", so its focus never arrived. The guard closed it.";
            EndIt(w);
        } else {
            ADD_FAILURE() << "no modal window appeared within " << Seconds(elapsed)
                          << " of arming the watch";
        }
    }
}

} // namespace

void CancelModalWatches() {
    for (QPointer<QTimer>& t : Watches()) {
        if (t) {
            Stop(t);
        }
    }
    Watches().clear();
}

void WhenModal(std::function<void(QWidget*)> answer, int timeoutMs) {
    auto* timer = new QTimer(qApp);
    Watches().push_back(timer);
    auto watch = std::make_shared<Watch>();
    watch->answer = std::move(answer);
    watch->timeoutMs = timeoutMs;
    watch->since.start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, watch] { Look(timer, *watch); });
    timer->start(10);
}

void GuardMainLoop(int timeoutMs) {
    QTimer::singleShot(timeoutMs, [timeoutMs] {
        std::fprintf(stderr, "the main loop still ran %s after it started: nothing ended it\n",
                     Seconds(timeoutMs).c_str());
        std::_Exit(124);
    });
}

} // namespace forms::qt

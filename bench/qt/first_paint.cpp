/*
 * Installs an event filter on the application object that watches for the first paint inside one
 * window, then leaves the reporting to a queued call. The application object must therefore exist
 * before the filter is installed, and its event loop must run afterwards.
 */
#include "bench/qt/first_paint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace bench {
namespace {

class FirstPaint final : public QObject {
public:
    explicit FirstPaint(QWidget* window) : window_(window) {}

    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_ && receiver->isWidgetType() &&
            static_cast<QWidget*>(receiver)->window() == window_) {
            seen_ = true;
            // Queued: runs after the whole pass, children and flush to the window included.
            QMetaObject::invokeMethod(this, &FirstPaint::Report, Qt::QueuedConnection);
        }
        // The filter only observes: returning false lets the paint reach its widget.
        return false;
    }

private:
    static void Report() {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("first-paint %lld\n",
                    static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(stdout);
        std::_Exit(0); // tear-down is not start-up
    }

    QWidget* window_;
    // Set at the first match, so the paints of child widgets queue no second report.
    bool seen_ = false;
};

} // namespace

void ExitAtFirstPaint(QWidget* window) {
    QCoreApplication::instance()->installEventFilter(new FirstPaint(window));
}

} // namespace bench

#include "forms/qt/testing.h"

#include "forms/qt/widgets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <vector>

namespace forms::qt {

QWidget* WidgetOf(const TControl& control) {
    return WidgetOf(control.Impl());
}

int BeepCount() {
    return g_beeps;
}

void Pump(int ms) {
    QElapsedTimer t;
    t.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    } while (t.elapsed() < ms);
}

namespace {
std::vector<QPointer<QTimer>>& Watches() {
    static std::vector<QPointer<QTimer>> watches;
    return watches;
}
} // namespace

void CancelModalWatches() {
    for (QPointer<QTimer>& t : Watches()) {
        if (t) {
            t->stop();
            t->deleteLater();
        }
    }
    Watches().clear();
}

void WhenModal(std::function<void(QWidget*)> answer, int timeoutMs) {
    auto* timer = new QTimer(qApp);
    Watches().push_back(timer);
    auto elapsed = std::make_shared<QElapsedTimer>();
    elapsed->start();
    QObject::connect(timer, &QTimer::timeout,
                     [timer, elapsed, answer = std::move(answer), timeoutMs] {
                         QWidget* w = QApplication::activePopupWidget();
                         if (w == nullptr) {
                             w = QApplication::activeModalWidget();
                         }
                         if (w != nullptr && w->isVisible()) {
                             timer->stop();
                             timer->deleteLater();
                             answer(w);
                         } else if (elapsed->elapsed() > timeoutMs) {
                             timer->stop();
                             timer->deleteLater();
                         }
                     });
    timer->start(10);
}

} // namespace forms::qt

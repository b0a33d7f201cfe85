#include "forms/qt/testing.h"

#include "forms/qt/widgets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <memory>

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

void WhenModal(std::function<void(QWidget*)> answer, int timeoutMs) {
    auto* timer = new QTimer(qApp);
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

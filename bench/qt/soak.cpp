// The main window in one process for many requests, on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise: type an identifier, click, the result window (or, for a
// non-digit, the error report) is painted and answered by its button. Prints the time from the
// click to the painted window, and what lives before and after: components, Qt objects, heap
// and RSS.
// usage: soak [result cycles, 10000] [error report cycles, 1000]
#include "app/Unit1.h"
#include "forms/application.h"
#include "forms/qt/testing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace forms;
using Clock = std::chrono::steady_clock;

namespace {

// Answers the modal window a click opens as soon as it has been painted once.
class Answerer final : public QObject {
public:
    Clock::time_point clicked;
    std::vector<double> resultMs, reportMs;
    // Set just before each click and cleared at the modal window's first paint, so one click
    // records at most one sample and later repaints queue no second answer.
    bool armed = false;

    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (armed && event->type() == QEvent::Paint && receiver->isWidgetType()) {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal != nullptr && static_cast<QWidget*>(receiver)->window() == modal) {
                armed = false;
                // After the whole paint pass, not at its first widget.
                QMetaObject::invokeMethod(
                    this, [this, modal] { Answer(modal); }, Qt::QueuedConnection);
            }
        }
        return false;
    }

private:
    // Reads the clock before anything else, so the time spent finding and pressing the button is
    // not part of the sample.
    void Answer(QWidget* modal) {
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - clicked).count();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            reportMs.push_back(ms);
            box->button(QMessageBox::Ok)->click();
            return;
        }
        // Any modal window that is not a message box is taken for the result window, and its first
        // button answers it.
        auto* window = dynamic_cast<TForm*>(qt::ControlOf(modal));
        const skin::MessageWindowParts parts = skin::PartsOf(*window);
        resultMs.push_back(ms);
        qt::Click(*parts.buttons[0]);
    }
};

// Counts the component itself plus, recursively, all it lists: a root with two childless
// components gives 3.
int CountComponents(const TComponent& c) {
    int n = 1;
    for (int i = 0; i < c.ComponentCount(); ++i) {
        n += CountComponents(*c.Components(i));
    }
    return n;
}

int CountObjects(const QObject& o) {
    int n = 1;
    for (const QObject* child : o.children()) {
        n += CountObjects(*child);
    }
    return n;
}

struct Census {
    int components = 0, qobjects = 0, widgets = 0, windows = 0;
    double heapKb = 0, rssKb = 0;
};

Census Take() {
    // Objects waiting for deferred deletion are destroyed first; otherwise windows already closed
    // would still count as live.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    Census c;
    c.components = CountComponents(*Application);
    c.qobjects = CountObjects(*qApp);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // A top-level widget that has a parent is already reached through that parent's tree, so
        // only parentless ones are counted as roots.
        if (w->parent() == nullptr) {
            c.qobjects += CountObjects(*w);
        }
    }
    c.widgets = int(QApplication::allWidgets().size());
    c.windows = int(QApplication::topLevelWidgets().size());
    // Blocks that malloc maps separately are not in uordblks, so hblkhd is added to cover large
    // allocations too.
    const struct mallinfo2 m = mallinfo2();
    c.heapKb = double(m.uordblks + m.hblkhd) / 1024;
    // The second field of statm is the resident size in pages; the first is read only to get past
    // it. With 4096-byte pages, 256 resident pages give 1024 kB.
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    c.rssKb = double(resident) * double(sysconf(_SC_PAGESIZE)) / 1024;
    return c;
}

// Sorts its own copy, so the caller's samples keep their order. The index is p times the count,
// rounded down and capped at the last element: of 4 samples, 0.5 picks index 2 and 0.9 picks index
// 3. No samples give 0.
double Percentile(std::vector<double> v, double p) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

// The offscreen platform warns at every window it cannot raise or grab for: thousands of lines.
void QuietWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }
}

} // namespace

int main(int argc, char** argv) {
    const int cycles = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int reports = argc > 2 ? std::atoi(argv[2]) : 1000;
    // The final 0 keeps a platform the caller has already chosen, while FORMS_SILENT is
    // overwritten. Both are set before Initialize so that start-up sees them.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("FORMS_SILENT", "1", 1);
    qInstallMessageHandler(QuietWarnings);

    Application->Initialize();
    Application->CreateForm(Form1);
    Form1->Show();
    qt::WaitForActive(*Form1);
    QWidget* edit = qt::WidgetOf(*Form1->Edit1);
    Answerer answerer;
    // Installed on the application object, the filter sees the events of windows that do not exist
    // yet, so each modal window needs no filter of its own.
    qApp->installEventFilter(&answerer);

    // A fixed seed makes every run type the same sequence of identifiers.
    unsigned long long lcg = 20261218;
    auto request = [&](bool report) {
        Form1->Edit1->Clear();
        std::string id;
        if (report) {
            // The hyphen is the non-digit that leads to the error report.
            id = "12-45";
        } else {
            lcg = lcg * 6364136223846793005ULL + 1442695040888963407ULL;
            // The remainder is 0 to 14, so the length is 1 to 15 digits.
            const int length = 1 + int((lcg >> 33) % 15);
            for (int k = 0; k < length; ++k) {
                // Each digit comes from the state shifted four bits further; the largest shift is
                // 56, within the 64-bit value.
                id.push_back(char('0' + (lcg >> (k * 4)) % 10));
            }
        }
        for (char c : id) {
            qt::TypeChar(edit, char32_t(c));
        }
        // Armed before the click, since a paint arriving while the click is still being handled
        // would otherwise go unanswered. The clock is read last, which keeps the typing out of the
        // sample.
        answerer.armed = true;
        answerer.clicked = Clock::now();
        qt::Click(*Form1->suiButton1);
        QCoreApplication::processEvents();
    };
    // Run both kinds in the same mix as the measured run, so caches fill before the census.
    auto run = [&](int results, int errors) {
        // The defaults, 10000 and 1000, give 10: one error report after every tenth result, the
        // same spacing as the warm-up's 200 and 20. Without errors the division is skipped and 0
        // turns mixing off.
        const int every = errors > 0 ? std::max(1, results / errors) : 0;
        int done = 0;
        for (int i = 0; i < results; ++i) {
            request(false);
            if (every > 0 && (i + 1) % every == 0 && done < errors) {
                request(true);
                ++done;
            }
        }
        // Makes up the reports that did not fit between results: with 10 results and 15 errors,
        // ten are mixed in and five run here.
        while (done < errors) {
            request(true);
            ++done;
        }
    };

    run(200, 20);
    // Warm-up samples are dropped, because both the percentiles and the completeness check below
    // must cover the measured run alone.
    answerer.resultMs.clear();
    answerer.reportMs.clear();
    // Each census is taken outside the timed span, so its cost does not enter the reported
    // seconds.
    const Census before = Take();
    const auto start = Clock::now();
    run(cycles, reports);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const Census after = Take();

    const auto shown = answerer.resultMs.size(), reported = answerer.reportMs.size();
    std::printf("soak on %s: %d result cycles and %d error reports in %.1f s\n",
                qPrintable(QGuiApplication::platformName()), cycles, reports, seconds);
    std::printf("  click -> result window painted: median %.2f ms, 90th percentile %.2f ms "
                "(target median <= 16 ms: %s)\n",
                Percentile(answerer.resultMs, 0.5), Percentile(answerer.resultMs, 0.9),
                Percentile(answerer.resultMs, 0.5) <= 16 ? "met" : "MISSED");
    std::printf("  click -> error report painted:  median %.2f ms, 90th percentile %.2f ms\n",
                Percentile(answerer.reportMs, 0.5), Percentile(answerer.reportMs, 0.9));
    std::printf("  %-16s %10s %10s %10s\n", "", "before", "after", "growth");
    std::printf("  %-16s %10d %10d %10d\n", "components", before.components, after.components,
                after.components - before.components);
    std::printf("  %-16s %10d %10d %10d\n", "Qt objects", before.qobjects, after.qobjects,
                after.qobjects - before.qobjects);
    std::printf("  %-16s %10d %10d %10d\n", "widgets", before.widgets, after.widgets,
                after.widgets - before.widgets);
    std::printf("  %-16s %10d %10d %10d\n", "windows", before.windows, after.windows,
                after.windows - before.windows);
    std::printf("  %-16s %8.0f kB %7.0f kB %7.0f kB\n", "heap in use", before.heapKb, after.heapKb,
                after.heapKb - before.heapKb);
    const double rssGrowth = after.rssKb - before.rssKb;
    std::printf("  %-16s %8.0f kB %7.0f kB %7.0f kB  (target <= 1024 kB: %s)\n", "RSS",
                before.rssKb, after.rssKb, rssGrowth, rssGrowth <= 1024 ? "met" : "MISSED");
    // Each answered window leaves one sample, so a click that opened nothing shows up as a count
    // below the number requested.
    const bool complete = shown == std::size_t(cycles) && reported == std::size_t(reports);
    if (!complete) {
        std::printf("  answered %zu result windows and %zu error reports: some clicks showed "
                    "nothing\n",
                    shown, reported);
    }
    // Component, object and window counts must match exactly for exit code 0; the time and memory
    // targets are only printed.
    const bool live = after.components == before.components && after.qobjects == before.qobjects &&
                      after.windows == before.windows;
    Application->Finalize();
    return complete && live ? 0 : 1;
}

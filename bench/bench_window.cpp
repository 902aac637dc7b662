// The variable-radius experiment as the user meets it: the real main window,
// shown on the experiment page, and a mouse click on its Run button. Timed
// from the click until the run's handler has returned and the next pass of
// the event loop has painted what the run left (the table, the plot, the
// progress bar at 100). Beside every run, the same sweep without a window
// (as BM_ExperimentSweep times it), so that the ratio comes from one stretch
// of the machine's load. The goal: the run in the window within 3 times the
// sweep plus 20 ms (counter goal_ms).
//
// The window runs on the platform of the benchmark binary (offscreen unless
// QT_QPA_PLATFORM says otherwise); for an X server, with the sweeps beside:
//   QT_QPA_PLATFORM=xcb xvfb-run -a build/bench/sorrelby_bench
//       --benchmark_filter='BM_ExperimentSweep/|BM_ExperimentInWindow'

#include "SweepCases.h"

#include "app/MainWindow.h"
#include "app/QtUserDialogs.h"
#include "app/VectorState.h"
#include "core/Experiment.h"
#include "core/Simulation.h"
#include "core/Stages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace sorrelby::bench {
namespace {

const CoverageNotice noNotice = [](const QString &) {};

// The main window as the program starts it, on a settings file that holds
// the case's parameters, shown and on the experiment page.
class ExperimentWindow {
public:
    explicit ExperimentWindow(SweepCase sweepCase)
    {
        const QString settingsPath = directory.filePath(QStringLiteral("sorrelby.ini"));
        const QByteArray settings = caseSettings(sweepCase);
        if (!settings.isEmpty()) {
            QFile file(settingsPath);
            if (!file.open(QIODevice::WriteOnly) || file.write(settings) != settings.size())
                fail("cannot write the settings file");
        }
        window = std::make_unique<TTamsellMainForm>(sim, dialogs, settingsPath);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            fail("the window was not shown");
        // The deferred start-up runs at the first tick of its timer.
        if (!QTest::qWaitFor([this] { return sim.Initialized != 0; }, 10000))
            fail("the start-up did not run");
        auto *pages = window->findChild<QTabWidget *>(QStringLiteral("NeuronPageControl"));
        pages->setCurrentWidget(
            window->findChild<QWidget *>(QStringLiteral("CircularStimulusOfVariableRadiusExperimentTabSheet")));
        QCoreApplication::processEvents();
        runButton = window->findChild<QPushButton *>(QStringLiteral("CircularStimulusOfVariableRadiusExperimentButton"));
    }

    // Returns when the run is done and painted.
    void clickRun()
    {
        QTest::mouseClick(runButton, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    Simulation sim;

private:
    [[noreturn]] static void fail(const char *what)
    {
        std::fprintf(stderr, "window benchmark: %s\n", what);
        std::abort();
    }

    QTemporaryDir directory;
    QtUserDialogs dialogs;
    std::unique_ptr<TTamsellMainForm> window;
    QPushButton *runButton = nullptr;
};

void BM_ExperimentInWindow(benchmark::State &state)
{
    const auto sweepCase = SweepCase(state.range(0));
    ExperimentWindow window(sweepCase);
    Simulation headless = preparedSimulation(sweepCase);

    window.clickRun();
    runExperimentSweepHeadless(headless, noNotice);
    const std::vector<double> &inWindow = window.sim.ExperimentData;
    if (inWindow.size() != headless.ExperimentData.size()
        || std::memcmp(inWindow.data(), headless.ExperimentData.data(), inWindow.size() * sizeof(double)) != 0) {
        std::fprintf(stderr, "experiment in the window (%s): averages differ from the sweep without a window\n",
                     caseName(sweepCase));
        std::abort();
    }

    double windowSeconds = 0;
    double sweepSeconds = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        // As in a process that has not painted: the window's run does the
        // same before its chain.
        clearUpperVectorState();
        clock.start();
        runExperimentSweepHeadless(headless, noNotice);
        const double sweep = clock.nsecsElapsed() / 1e9;
        clock.start();
        window.clickRun();
        const double run = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(run);
        windowSeconds += run;
        sweepSeconds += sweep;
    }
    const double runs = double(state.iterations());
    const double sweepMs = 1e3 * sweepSeconds / runs;
    state.counters["steps"] = window.sim.ExperimentIndex;
    state.counters["sweep_ms"] = sweepMs;
    state.counters["ratio"] = windowSeconds / sweepSeconds;
    state.counters["goal_ms"] = 3 * sweepMs + 20;
    state.SetLabel(caseName(sweepCase));
}

BENCHMARK(BM_ExperimentInWindow)
    ->Arg(DefaultParameters)
    ->Arg(LargeFieldFineBins)
    ->UseManualTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace sorrelby::bench

// The variable-radius experiment in the window: the sweep and what it leaves
// behind, Stop, the exchange of a reversed bin range, handlers that run
// between two steps (a parameter, a page, an error, a close), and what the
// screen shows when the run is over.

#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/OutputImage.h"
#include "app/ParamEdit.h"
#include "app/Previews.h"
#include "app/StringGrid.h"
#include "app/TrackBar.h"
#include "core/Experiment.h"
#include "core/NumberText.h"
#include "core/Simulation.h"
#include "core/Stages.h"
#include "reference/ReferenceExperiment.h"
#include "support/ScriptedDialogs.h"
#include "support/StageCounter.h"
#include "support/TestMain.h"

#include <QAction>
#include <QFile>
#include <QMap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

using namespace sorrelby;

namespace {

const CoverageNotice noNotice = [](const QString &) {};

// Scripted dialogs that also count how often the window freed its file
// dialogs, that is how often a close went through.
class ClosingDialogs : public test::ScriptedDialogs {
public:
    void freeFileDialogs() override
    {
        ++freed;
        if (whileFreeing)
            whileFreeing();
        ScriptedDialogs::freeFileDialogs();
    }

    int freed = 0;
    std::function<void()> whileFreeing;
};

// The window after its start-up, shown, on a settings file of its own.
struct ExperimentWindow {
    // settings: the settings file's content; a null array means no file.
    explicit ExperimentWindow(const QByteArray &settings = QByteArray(),
                              const QString &fileName = QStringLiteral("sorrelby.ini"))
        : settingsPath(directory.filePath(fileName))
    {
        if (!settings.isNull()) {
            QFile file(settingsPath);
            if (file.open(QIODevice::WriteOnly))
                file.write(settings);
        }
        window = std::make_unique<TTamsellMainForm>(sim, dialogs, settingsPath);
        window->Timer1Timer();
        window->show();
        // The first painting of the whole window, as before any click.
        QCoreApplication::processEvents();
    }

    // As the user gets to the Run button: the page handler runs and the
    // output shows the experiment plot.
    void enterExperimentPage() const
    {
        control<QTabWidget>("NeuronPageControl")
            ->setCurrentWidget(control<QWidget>("CircularStimulusOfVariableRadiusExperimentTabSheet"));
        QCoreApplication::processEvents();
    }

    template <typename T>
    T *control(const char *name) const
    {
        return window->findChild<T *>(QString::fromLatin1(name));
    }

    TrackBar *radiusBar() const { return control<TrackBar>("RadiusOfStimulusTrackBar"); }
    QPushButton *runButton() const { return control<QPushButton>("CircularStimulusOfVariableRadiusExperimentButton"); }
    QPushButton *stopButton() const
    {
        return control<QPushButton>("StopCircularStimulusOfVariableRadiusExperimentButton");
    }
    StringGrid *table() const { return control<StringGrid>("CircularStimulusOfVariableRadiusExperimentStringGrid"); }
    QProgressBar *progress() const { return control<QProgressBar>("ExperimentProgressBar"); }

    // Clicks Run as the event loop delivers a click, so that an error that
    // ends the run reaches the application's error box. Returns when the
    // run's handler has returned.
    void run() const
    {
        QMetaObject::invokeMethod(runButton(), &QPushButton::click, Qt::QueuedConnection);
        QCoreApplication::processEvents();
    }

    QTemporaryDir directory;
    QString settingsPath;
    Simulation sim;
    ClosingDialogs dialogs;
    std::unique_ptr<TTamsellMainForm> window;
};

// Runs the action once, inside the event processing of the step at the given
// radius of an undisturbed sweep: after that step has stored its average and
// before the radius bar moves on.
void duringStep(TrackBar *radiusBar, int radius, const std::function<void()> &action)
{
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(radiusBar, &TrackBar::changed, radiusBar, [=] {
        if (radiusBar->position() != radius)
            return;
        QObject::disconnect(*connection);
        QMetaObject::invokeMethod(radiusBar, action, Qt::QueuedConnection);
    });
}

// The sweep without a window on the default parameters, changed as given,
// after one run of the chain as the window's start-up leaves it.
Simulation headlessSweep(const std::function<void(Simulation &)> &change = {})
{
    Simulation sim = makeDefaultSimulation();
    if (change)
        change(sim);
    runChainHeadless(sim, noNotice);
    runExperimentSweepHeadless(sim, noNotice);
    return sim;
}

// The straightforward sweep on the defaults, computed once.
const std::vector<double> &literalDefaultAverages()
{
    static const std::vector<double> averages = [] {
        Simulation sim = makeDefaultSimulation();
        runChainHeadless(sim, noNotice);
        reference::runExperimentSweep(sim, noNotice);
        return sim.ExperimentData;
    }();
    return averages;
}

const Simulation &defaultHeadlessSweep()
{
    static const Simulation sim = headlessSweep();
    return sim;
}

bool sameBits(const std::vector<double> &a, const std::vector<double> &b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Entries 0..last as the reference has them, every later one 0.
bool storedUpTo(const std::vector<double> &data, const std::vector<double> &reference, int last)
{
    for (int i = 0; i < int(data.size()); ++i) {
        if (!sameBits(data[i], i <= last ? reference[i] : 0.0))
            return false;
    }
    return true;
}

// The run's controls and cursor as the idle window has them.
void verifyIdle(const ExperimentWindow &f)
{
    for (const char *name : {"ResetCircularExperimentButton", "CircularStimulusOfVariableRadiusExperimentButton",
                             "PSTHbeginTrackBar", "PSTHendTrackBar", "PSTHbeginLabeledEdit", "PSTHendLabeledEdit"})
        QVERIFY2(f.control<QWidget>(name)->isEnabled(), name);
    QVERIFY(!f.stopButton()->isEnabled());
    QCOMPARE(f.window->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(f.sim.DrawPSTH);
    QVERIFY(!f.sim.StopExperimentRequested);
}

bool tableRowEmpty(const StringGrid *table, int row)
{
    return table->cell(0, row).isEmpty() && table->cell(1, row).isEmpty();
}

// The window as the screen shows it.
QImage onScreen(QWidget &window)
{
    return window.screen()->grabWindow(window.winId()).toImage();
}

bool isBlack(const QImage &picture, int x, int y)
{
    return picture.pixelColor(x, y) == QColor(Qt::black);
}

} // namespace

class ExperimentTest : public QObject {
    Q_OBJECT

private slots:
    // Defaults: field radius 106, bins 0 to 30.
    void undisturbedRun()
    {
        ExperimentWindow f;
        f.enterExperimentPage();
        test::StageCounter stages(*f.window);
        TrackBar *bar = f.radiusBar();

        QList<int> progressAtEachMove;
        QObject::connect(bar, &TrackBar::changed, bar, [&] { progressAtEachMove << f.progress()->value(); });
        struct DuringRun {
            bool othersDisabled = false;
            bool stopEnabled = false;
            bool busyCursor = false;
            bool drawPSTH = true;
        } during;
        duringStep(bar, 0, [&] {
            during.othersDisabled = true;
            for (const char *name : {"ResetCircularExperimentButton", "CircularStimulusOfVariableRadiusExperimentButton",
                                     "PSTHbeginTrackBar", "PSTHendTrackBar", "PSTHbeginLabeledEdit",
                                     "PSTHendLabeledEdit"})
                during.othersDisabled = during.othersDisabled && !f.control<QWidget>(name)->isEnabled();
            during.stopEnabled = f.stopButton()->isEnabled();
            during.busyCursor = f.window->cursor().shape() == Qt::WaitCursor;
            during.drawPSTH = f.sim.DrawPSTH;
        });

        f.run();

        QCOMPARE(stages.psth, 106);
        QVERIFY(during.othersDisabled);
        QVERIFY(during.stopEnabled);
        QVERIFY(during.busyCursor);
        QVERIFY(!during.drawPSTH);
        verifyIdle(f);

        QVERIFY(sameBits(f.sim.ExperimentData, literalDefaultAverages()));

        // The first move is the bar going to 0 before the first step.
        QCOMPARE(progressAtEachMove.size(), 107);
        QCOMPARE(progressAtEachMove.mid(1, 2), (QList<int>{0, 0}));
        QCOMPARE(progressAtEachMove.last(), 99);
        QCOMPARE(f.progress()->value(), 100);

        QCOMPARE(bar->position(), 106);
        QCOMPARE(f.control<ParamEdit>("RadiusOfStimulusEdit")->text(), QStringLiteral("106"));
        QCOMPARE(f.sim.RadiusOfStimulus, 106.0);
        QCOMPARE(f.sim.StimulusXOffset, 0.0);
        QCOMPARE(f.sim.StimulusYOffset, 0.0);
        QCOMPARE(f.control<ParamEdit>("StimulusYOffsetEdit")->text(), QStringLiteral("30"));

        const StringGrid *table = f.table();
        QCOMPARE(table->cell(0, 1), QStringLiteral("1"));
        QCOMPARE(table->cell(1, 1), numberText(f.sim.ExperimentData[1]));
        QCOMPARE(table->cell(0, 105), QStringLiteral("105"));
        QCOMPARE(table->cell(1, 105), numberText(f.sim.ExperimentData[105]));
        QVERIFY(tableRowEmpty(table, 106));
        QVERIFY(tableRowEmpty(table, 1024));

        // Radius 98 is the last point inside the picture (x 497); radius 99
        // would stand at x 501.
        const QImage &plot = f.sim.ExperimentBitmap;
        QCOMPARE(plot, defaultHeadlessSweep().ExperimentBitmap);
        QCOMPARE(f.control<OutputImage>("OutputImage")->picture(), plot);
        const std::vector<double> &data = f.sim.ExperimentData;
        const double largest = *std::max_element(data.begin(), data.end());
        const double smallest = std::min(0.0, *std::min_element(data.begin(), data.end()));
        const double scale = 430 / (largest - smallest);
        const int baseline = int(std::floor(scale * largest)) + 35;
        QCOMPARE(int(std::floor(98 * f.sim.ExperimentXScale)) + 35, 497);
        QVERIFY(isBlack(plot, 497, baseline - int(std::floor(data[98] * scale))));
    }

    // Stop in the step at radius 53: that step ends, the sweep does not go on.
    void stopDuringRun()
    {
        ExperimentWindow f;
        duringStep(f.radiusBar(), 53, [&] { f.stopButton()->click(); });

        f.run();

        QVERIFY(storedUpTo(f.sim.ExperimentData, literalDefaultAverages(), 53));
        QCOMPARE(f.radiusBar()->position(), 54);
        QCOMPARE(f.sim.RadiusOfStimulus, 54.0);
        QCOMPARE(f.progress()->value(), 100);
        QCOMPARE(f.table()->cell(1, 53), numberText(f.sim.ExperimentData[53]));
        QCOMPARE(f.table()->cell(0, 54), QStringLiteral("54"));
        QCOMPARE(f.table()->cell(1, 54), QStringLiteral("0"));
        QCOMPARE(f.table()->cell(1, 105), QStringLiteral("0"));
        QVERIFY(tableRowEmpty(f.table(), 106));
        verifyIdle(f);
    }

    // Period 15 and speed 26 give a field radius of 0.
    void fieldRadiusZeroRunsNoStep()
    {
        ExperimentWindow f("[ReceptiveField]\nParameter1=26\nParameter2=15\n");
        QCOMPARE(f.sim.RadiusOfReceptiveField, 0.0);
        test::StageCounter stages(*f.window);

        f.run();

        QCOMPARE(stages.psth, 0);
        QCOMPARE(f.radiusBar()->position(), 0);
        QCOMPARE(f.progress()->value(), 100);
        QVERIFY(tableRowEmpty(f.table(), 1));
        QVERIFY(std::all_of(f.sim.ExperimentData.begin(), f.sim.ExperimentData.end(),
                            [](double entry) { return entry == 0; }));
        const QImage &plot = f.sim.ExperimentBitmap;
        for (int x = 34; x < 500; ++x)
            QVERIFY2(isBlack(plot, x, 460), qPrintable(QString::number(x)));
        QVERIFY(!isBlack(plot, 200, 300));
        QCOMPARE(f.control<OutputImage>("OutputImage")->picture(), plot);
        verifyIdle(f);
    }

    // Only the bar positions are compared; the variables follow an exchange.
    void binRangeOrder_data()
    {
        QTest::addColumn<int>("beginBar");
        QTest::addColumn<int>("endBar");
        QTest::addColumn<int>("beginVariable");  // set after the bars; -1: as the bar left it
        QTest::addColumn<int>("endVariable");
        QTest::addColumn<int>("expectedBegin");
        QTest::addColumn<int>("expectedEnd");
        QTest::addColumn<bool>("exchanged");

        QTest::newRow("end left of begin") << 40 << 10 << -1 << -1 << 10 << 40 << true;
        QTest::newRow("equal positions") << 20 << 20 << -1 << -1 << 20 << 20 << false;
        QTest::newRow("bars in order, variables not") << 10 << 40 << 40 << 10 << 40 << 10 << false;
        QTest::newRow("equal positions, variables apart") << 20 << 20 << 5 << 25 << 5 << 25 << false;
    }

    void binRangeOrder()
    {
        QFETCH(int, beginBar);
        QFETCH(int, endBar);
        QFETCH(int, beginVariable);
        QFETCH(int, endVariable);
        QFETCH(int, expectedBegin);
        QFETCH(int, expectedEnd);
        QFETCH(bool, exchanged);

        ExperimentWindow f;
        auto *begin = f.control<TrackBar>("PSTHbeginTrackBar");
        auto *end = f.control<TrackBar>("PSTHendTrackBar");
        begin->setPosition(beginBar);
        end->setPosition(endBar);
        if (beginVariable >= 0)
            f.sim.PSTHBegin = beginVariable;
        if (endVariable >= 0)
            f.sim.PSTHEnd = endVariable;

        f.run();

        QCOMPARE(begin->position(), exchanged ? endBar : beginBar);
        QCOMPARE(end->position(), exchanged ? beginBar : endBar);
        QCOMPARE(f.sim.PSTHBegin, expectedBegin);
        QCOMPARE(f.sim.PSTHEnd, expectedEnd);
        if (exchanged) {
            QCOMPARE(f.control<ParamEdit>("PSTHbeginLabeledEdit")->text(), integerText(expectedBegin));
            QCOMPARE(f.control<ParamEdit>("PSTHendLabeledEdit")->text(), integerText(expectedEnd));
        }
        const Simulation expected = headlessSweep([&](Simulation &sim) {
            sim.PSTHBegin = expectedBegin;
            sim.PSTHEnd = expectedEnd;
        });
        QVERIFY(sameBits(f.sim.ExperimentData, expected.ExperimentData));
    }

    // In the step at radius 21 the spontaneous-activity bar is moved and
    // released: the release recomputes that step's entry with the new value
    // and draws nothing; the later steps use it too.
    void parameterChangedBetweenSteps()
    {
        ExperimentWindow f;
        auto *spontaneous = f.control<TrackBar>("SpontaneousActivityTrackBar");
        const QImage psthPicture = f.sim.PSTHBitmap;
        const QString psthRow = f.control<StringGrid>("PSTHStringGrid")->cell(1, 100);
        duringStep(f.radiusBar(), 21, [&] {
            spontaneous->setPosition(50);
            emit spontaneous->mouseUp();
        });

        f.run();

        const Simulation changed = headlessSweep([](Simulation &sim) { sim.SpontaneousActivity = 50; });
        const std::vector<double> &before = literalDefaultAverages();
        for (int i = 0; i < 106; ++i) {
            const double expected = i < 21 ? before[i] : changed.ExperimentData[i];
            QVERIFY2(sameBits(f.sim.ExperimentData[i], expected), qPrintable(QString::number(i)));
        }
        QCOMPARE(f.sim.PSTHBitmap, psthPicture);
        QCOMPARE(f.control<StringGrid>("PSTHStringGrid")->cell(1, 100), psthRow);
    }

    // Entering the Stimulus page in the step at radius 40 draws PSTHs again:
    // the remaining steps draw and list theirs and store nothing.
    void enteringTheStimulusPageDuringRun()
    {
        ExperimentWindow f;
        auto *pages = f.control<QTabWidget>("NeuronPageControl");
        const QImage psthPicture = f.sim.PSTHBitmap;
        duringStep(f.radiusBar(), 40, [&] { pages->setCurrentWidget(f.control<QWidget>("StimulusTabSheet")); });

        f.run();

        QCOMPARE(f.radiusBar()->position(), 106);
        QVERIFY(storedUpTo(f.sim.ExperimentData, literalDefaultAverages(), 40));
        QVERIFY(f.sim.PSTHBitmap != psthPicture);
        const auto *psthTable = f.control<StringGrid>("PSTHStringGrid");
        for (int row : {1, 100, 1024})
            QCOMPARE(psthTable->cell(1, row), numberText(f.sim.PSTHData[row - 1]));
        QCOMPARE(f.control<OutputImage>("OutputImage")->picture(), f.sim.ExperimentBitmap);
        verifyIdle(f);
    }

    // The period edited to 3 in the step at radius 50: the next step builds a
    // field far narrower than radius 51, and its progress reads 100, not
    // more (a value the bar would refuse); the sweep then ends.
    void fieldShrinkingDuringRun()
    {
        ExperimentWindow f;
        TrackBar *bar = f.radiusBar();
        QMap<int, int> progressAfterStep;
        QObject::connect(bar, &TrackBar::changed, bar,
                         [&] { progressAfterStep[bar->position() - 1] = f.progress()->value(); });
        duringStep(bar, 50, [&] { f.control<ParamEdit>("PeriodEdit")->setText(QStringLiteral("3")); });

        f.run();

        QVERIFY(f.sim.RadiusOfReceptiveField < 51);
        QCOMPARE(progressAfterStep.value(50), 47);
        QCOMPARE(progressAfterStep.value(51), 100);
        QCOMPARE(bar->position(), 52);
        QCOMPARE(f.progress()->value(), 100);
        verifyIdle(f);
    }

    // A field edit made unreadable in the step at radius 10 fails the next
    // step: the run ends there, the controls come back and the error is shown.
    void errorInAStepEndsTheRun()
    {
        ExperimentWindow f;
        auto *application = qobject_cast<Application *>(qApp);
        QVERIFY(application);
        application->setErrorDialogs(&f.dialogs);
        const auto detach = qScopeGuard([&] { application->setErrorDialogs(nullptr); });
        const QImage plotBefore = f.sim.ExperimentBitmap;
        duringStep(f.radiusBar(), 10, [&] { f.control<ParamEdit>("SpeedEdit")->setText(QStringLiteral("abc")); });

        f.run();

        QCOMPARE(f.dialogs.errors, QStringList{QStringLiteral("\"abc\" is an invalid float")});
        verifyIdle(f);
        QVERIFY(storedUpTo(f.sim.ExperimentData, literalDefaultAverages(), 10));
        QCOMPARE(f.progress()->value(), 9);
        QVERIFY(tableRowEmpty(f.table(), 1));
        QCOMPARE(f.sim.ExperimentBitmap, plotBefore);
        QVERIFY(f.window->isVisible());
    }

    // Two closes in the step at radius 30: the sweep ends as after Stop, and
    // the window closes once, after the run is done with its pictures.
    void closingDuringRun_data()
    {
        QTest::addColumn<bool>("byExit");
        QTest::newRow("close button") << false;
        QTest::newRow("Exit") << true;
    }

    void closingDuringRun()
    {
        QFETCH(bool, byExit);
        ExperimentWindow f;
        auto *exit = f.control<QAction>("menuExit");
        const auto closeWindow = [&] {
            if (byExit)
                exit->trigger();
            else
                f.window->close();
        };
        bool openAfterFirstClose = false;
        duringStep(f.radiusBar(), 30, [&] {
            closeWindow();
            openAfterFirstClose = f.window->isVisible() && f.sim.picturesExist();
            closeWindow();
        });
        bool runDoneWhenFreed = false;
        f.dialogs.whileFreeing = [&] {
            runDoneWhenFreed = f.sim.DrawPSTH && f.runButton()->isEnabled() && !f.stopButton()->isEnabled()
                               && f.table()->cell(1, 30) == numberText(f.sim.ExperimentData[30]);
        };

        f.run();

        QVERIFY(openAfterFirstClose);
        QCOMPARE(f.dialogs.freed, 1);
        QVERIFY(runDoneWhenFreed);
        QVERIFY(!f.window->isVisible());
        QVERIFY(!f.sim.picturesExist());
        QVERIFY(storedUpTo(f.sim.ExperimentData, literalDefaultAverages(), 30));
        QFile settings(f.settingsPath);
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QVERIFY(settings.readAll().contains("RadiusOfStimulus=31"));
    }

    // The close put off by the run fails to write the settings: the window
    // stays open with everything in place, and a later close succeeds.
    void closingDuringRunWhenTheSettingsCannotBeWritten()
    {
        ExperimentWindow f(QByteArray(), QStringLiteral("blocked/sorrelby.ini"));
        const QString blocker = f.directory.filePath(QStringLiteral("blocked"));
        {
            QFile file(blocker);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        duringStep(f.radiusBar(), 20, [&] { f.window->close(); });

        f.run();

        QCOMPARE(f.dialogs.errors.size(), 1);
        QVERIFY2(f.dialogs.errors[0].contains(blocker), qPrintable(f.dialogs.errors[0]));
        QCOMPARE(f.dialogs.freed, 0);
        QVERIFY(f.window->isVisible());
        QVERIFY(f.sim.picturesExist());
        verifyIdle(f);

        QVERIFY(QFile::remove(blocker));
        QVERIFY(f.window->close());
        QCOMPARE(f.dialogs.freed, 1);
    }

    // Dragging the radius bar back again and again runs far more steps than
    // there are entries: the run goes on, stores nothing past the last entry
    // and ends as usual.
    void radiusDraggedBackBeyondTheEntries()
    {
        ExperimentWindow f;
        TrackBar *bar = f.radiusBar();
        QObject::connect(bar, &TrackBar::changed, bar, [&] {
            if (bar->position() == 3 && f.sim.ExperimentIndex < 1100)
                QMetaObject::invokeMethod(bar, [bar] { bar->setPosition(0); }, Qt::QueuedConnection);
        });

        f.run();

        QVERIFY(f.sim.ExperimentIndex > f.sim.ExperimentLength);
        QCOMPARE(int(f.sim.ExperimentData.size()), f.sim.ExperimentLength);
        QCOMPARE(bar->position(), 106);
        QVERIFY(f.sim.ExperimentData[1023] != 0);
        QCOMPARE(f.table()->cell(0, 105), QStringLiteral("105"));
        verifyIdle(f);
    }

    // During the run the output picture and the progress bar are repainted
    // at most once per screen frame, yet the picture holds each step's disc
    // at once. Whichever way the run ends, the screen then shows what the two
    // hold: the same as a full repaint of the window paints.
    void screenShowsWhatTheRunLeft_data()
    {
        QTest::addColumn<QString>("disturbance");
        QTest::addColumn<int>("progress");
        QTest::newRow("undisturbed") << QString() << 100;
        QTest::newRow("Stop at radius 53") << QStringLiteral("stop") << 100;
        QTest::newRow("spontaneous activity released at radius 21") << QStringLiteral("parameter") << 100;
        QTest::newRow("speed unreadable at radius 10") << QStringLiteral("error") << 9;
    }

    void screenShowsWhatTheRunLeft()
    {
        QFETCH(QString, disturbance);
        QFETCH(int, progress);
        ExperimentWindow f;
        f.enterExperimentPage();
        auto *output = f.control<OutputImage>("OutputImage");
        auto *application = qobject_cast<Application *>(qApp);
        QVERIFY(application);
        application->setErrorDialogs(&f.dialogs);
        const auto detach = qScopeGuard([&] { application->setErrorDialogs(nullptr); });

        bool stepDiscShown = false;
        duringStep(f.radiusBar(), 5, [&] {
            const QImage shown = output->picture();
            OutputImage fresh;
            fresh.pen() = output->pen();
            drawPreviewDisc(fresh, f.sim.ReceptiveFieldBitmap, stimulusPreviewBox(f.sim));
            stepDiscShown = shown == fresh.picture();
        });
        if (disturbance == QLatin1String("stop"))
            duringStep(f.radiusBar(), 53, [&] { f.stopButton()->click(); });
        if (disturbance == QLatin1String("parameter")) {
            auto *spontaneous = f.control<TrackBar>("SpontaneousActivityTrackBar");
            duringStep(f.radiusBar(), 21, [=] {
                spontaneous->setPosition(50);
                emit spontaneous->mouseUp();
            });
        }
        if (disturbance == QLatin1String("error"))
            duringStep(f.radiusBar(), 10, [&] { f.control<ParamEdit>("SpeedEdit")->setText(QStringLiteral("abc")); });

        f.run();
        QCoreApplication::processEvents();

        QVERIFY(stepDiscShown);
        QCOMPARE(f.progress()->value(), progress);
        QCOMPARE(f.dialogs.errors.size(), disturbance == QLatin1String("error") ? 1 : 0);
        if (progress == 100)
            QCOMPARE(output->picture(), f.sim.ExperimentBitmap);
        const QRect picture(output->mapTo(f.window.get(), QPoint()), output->size());
        const QRect bar(f.progress()->mapTo(f.window.get(), QPoint()), f.progress()->size());
        const QImage shown = onScreen(*f.window);
        f.window->repaint();
        const QImage repainted = onScreen(*f.window);
        QCOMPARE(shown.copy(picture).convertToFormat(QImage::Format_RGB888), output->picture());
        QCOMPARE(shown.copy(bar), repainted.copy(bar));
    }
};

SORRELBY_APP_TEST_MAIN(ExperimentTest)
#include "test_experiment.moc"

// The variable-radius experiment in the window: the sweep and what it leaves
// behind, Stop, the exchange of a reversed bin range, handlers that run
// between two steps (a parameter, a page, an error, a close), and what the
// screen shows when the run is over.

#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/OutputImage.h"
#include "app/ParamEdit.h"
#include "app/Previews.h"
#include "app/QtUserDialogs.h"
#include "app/StringGrid.h"
#include "app/TrackBar.h"
#include "core/Experiment.h"
#include "core/NumberText.h"
#include "core/Simulation.h"
#include "core/Stages.h"
#include "reference/ReferenceExperiment.h"
#include "support/BoxGuard.h"
#include "support/ScriptedDialogs.h"
#include "support/StageCounter.h"
#include "support/TestMain.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>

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
    // ownDialogs: the dialogs the window uses instead of the scripted ones.
    explicit ExperimentWindow(const QByteArray &settings = QByteArray(),
                              const QString &fileName = QStringLiteral("sorrelby.ini"),
                              UserDialogs *ownDialogs = nullptr)
        : settingsPath(directory.filePath(fileName))
    {
        if (!settings.isNull()) {
            QFile file(settingsPath);
            if (file.open(QIODevice::WriteOnly))
                file.write(settings);
        }
        window = std::make_unique<TTamsellMainForm>(sim, ownDialogs ? *ownDialogs : dialogs, settingsPath);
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

// The part of the screen that shows the widget.
QImage shownOf(const QWidget &widget)
{
    QWidget *window = widget.window();
    const QRect part(widget.mapTo(window, QPoint()), widget.size());
    return onScreen(*window).copy(part).convertToFormat(QImage::Format_RGB888);
}

// What the window paints of the widget as it stands, whatever the screen
// shows.
QImage selfPainted(const QWidget &widget)
{
    QWidget *window = widget.window();
    const QRect part(widget.mapTo(window, QPoint()), widget.size());
    return window->grab(part).toImage().convertToFormat(QImage::Format_RGB888);
}

// Painted alike: a style's shading painted into the window's backing store and
// into a grab may differ in the last bit of a channel, while another value of
// a bar differs in whole stretches of pixels and in its text.
bool paintedAlike(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            if (std::abs(p.red() - q.red()) > 2 || std::abs(p.green() - q.green()) > 2
                || std::abs(p.blue() - q.blue()) > 2)
                return false;
        }
    }
    return true;
}

// The output picture as a run holds it between two steps: the receptive
// field with the stimulus disc as the variables stand.
QImage pictureOfTheStep(const Simulation &sim, const QPen &pen)
{
    OutputImage fresh;
    fresh.pen() = pen;
    drawPreviewDisc(fresh, sim.ReceptiveFieldBitmap, stimulusPreviewBox(sim));
    return fresh.picture();
}

// The screen shows the run as it stands now: the picture of the step and the
// progress bar at its value.
bool screenShowsTheRunNow(const ExperimentWindow &f, const QPen &pen)
{
    const QImage picture = shownOf(*f.control<OutputImage>("OutputImage"));
    const QImage bar = shownOf(*f.progress());
    return picture == pictureOfTheStep(f.sim, pen) && paintedAlike(bar, selfPainted(*f.progress()));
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

    // The close put off by the run fails to write the settings, and its box
    // asks the user once the run is done. "Keep open": the window stays open
    // with everything in place, and a later close succeeds. "Close without
    // saving": the window closes with nothing written.
    void closingDuringRunWhenTheSettingsCannotBeWritten_data()
    {
        QTest::addColumn<UnsavedCloseAnswer>("answer");
        QTest::newRow("keep open") << UnsavedCloseAnswer::KeepOpen;
        QTest::newRow("close without saving") << UnsavedCloseAnswer::CloseWithoutSaving;
    }

    void closingDuringRunWhenTheSettingsCannotBeWritten()
    {
        QFETCH(UnsavedCloseAnswer, answer);
        ExperimentWindow f(QByteArray(), QStringLiteral("blocked/sorrelby.ini"));
        const QString blocker = f.directory.filePath(QStringLiteral("blocked"));
        {
            QFile file(blocker);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        f.dialogs.closeUnsavedAnswers = {answer};
        bool runDoneUnderTheBox = false;
        f.dialogs.whileBoxOpen = [&](const QString &) {
            runDoneUnderTheBox = f.runButton()->isEnabled() && !f.stopButton()->isEnabled();
        };
        duringStep(f.radiusBar(), 20, [&] { f.window->close(); });

        f.run();

        QCOMPARE(f.dialogs.closeUnsavedBoxes.size(), 1);
        QVERIFY2(f.dialogs.closeUnsavedBoxes[0].contains(blocker), qPrintable(f.dialogs.closeUnsavedBoxes[0]));
        QVERIFY(runDoneUnderTheBox);
        QVERIFY(f.dialogs.errors.isEmpty());
        if (answer == UnsavedCloseAnswer::CloseWithoutSaving) {
            QCOMPARE(f.dialogs.freed, 1);
            QVERIFY(!f.window->isVisible());
            QVERIFY(!f.sim.picturesExist());
            QCOMPARE(QFileInfo(blocker).size(), 0);
            return;
        }
        QCOMPARE(f.dialogs.freed, 0);
        QVERIFY(f.window->isVisible());
        QVERIFY(f.sim.picturesExist());
        verifyIdle(f);

        QVERIFY(QFile::remove(blocker));
        QVERIFY(f.window->close());
        QCOMPARE(f.dialogs.freed, 1);
        QCOMPARE(f.dialogs.closeUnsavedBoxes.size(), 1);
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
    // at once. Under every box and file dialog opened meanwhile the screen
    // shows the run as it stands, however little of a frame has passed: the
    // disc of the step and the bar at its value. Whichever way the run ends,
    // the screen then shows what the two hold: the same as a full repaint of
    // the window paints. And the picture is repainted as it changes again:
    // the Stimulus page entered afterwards is shown.
    void screenShowsWhatTheRunLeft_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("disturbance");
        QTest::addColumn<int>("runs");
        QTest::addColumn<QList<int>>("progressUnderBoxes");
        QTest::addColumn<int>("progress");
        const QByteArray defaults;
        // A centred disc of radius 0 has no pixel with a positive delay.
        const QByteArray somaDistanceZero("[ReceptiveField]\nDistanceToSoma=0\n");
        QTest::newRow("undisturbed") << defaults << QString() << 1 << QList<int>{} << 100;
        QTest::newRow("Stop at radius 53") << defaults << QStringLiteral("stop") << 1 << QList<int>{} << 100;
        QTest::newRow("spontaneous activity released at radius 21")
            << defaults << QStringLiteral("parameter") << 1 << QList<int>{} << 100;
        QTest::newRow("speed unreadable at radius 10, the error box after the run")
            << defaults << QStringLiteral("error") << 1 << QList<int>{9} << 9;
        QTest::newRow("coverage box in the first step") << somaDistanceZero << QString() << 1 << QList<int>{0} << 100;
        QTest::newRow("coverage box in the first step of a second run")
            << somaDistanceZero << QString() << 2 << QList<int>{0, 0} << 100;
        QTest::newRow("range box from an edit left at radius 30")
            << defaults << QStringLiteral("range") << 1 << QList<int>{30 * 100 / 106} << 100;
        // Nothing paints between the step and these: the run is carried on.
        QTest::newRow("error escaping the step at radius 30, its box between two steps")
            << defaults << QStringLiteral("throw") << 1 << QList<int>{30 * 100 / 106} << 100;
        QTest::newRow("Load chosen at radius 30, the open dialog cancelled")
            << defaults << QStringLiteral("load") << 1 << QList<int>{30 * 100 / 106} << 100;
        QTest::newRow("Save chosen at radius 30, the save dialog cancelled")
            << defaults << QStringLiteral("save") << 1 << QList<int>{30 * 100 / 106} << 100;
    }

    void screenShowsWhatTheRunLeft()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, disturbance);
        QFETCH(int, runs);
        QFETCH(QList<int>, progressUnderBoxes);
        QFETCH(int, progress);
        ExperimentWindow f(settings);
        f.enterExperimentPage();
        auto *output = f.control<OutputImage>("OutputImage");
        auto *application = qobject_cast<Application *>(qApp);
        QVERIFY(application);
        application->setErrorDialogs(&f.dialogs);
        const auto detach = qScopeGuard([&] { application->setErrorDialogs(nullptr); });
        const QPen pen = output->pen();

        // The screen is read as the box or dialog opens, before anything else
        // runs.
        QList<int> progressShown;
        QStringList boxesOverAnotherScreen;
        f.dialogs.whileBoxOpen = [&](const QString &text) {
            progressShown << f.progress()->value();
            if (!screenShowsTheRunNow(f, pen))
                boxesOverAnotherScreen << text;
        };
        f.dialogs.whileFileDialogOpen = f.dialogs.whileBoxOpen;
        bool stepDiscShown = false;
        duringStep(f.radiusBar(), 5, [&] { stepDiscShown = output->picture() == pictureOfTheStep(f.sim, pen); });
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
        if (disturbance == QLatin1String("range")) {
            auto *period = f.control<ParamEdit>("PeriodEdit");
            duringStep(f.radiusBar(), 30, [=] {
                emit period->entered();
                period->setText(QStringLiteral("99"));
                emit period->left();
            });
        }
        if (disturbance == QLatin1String("throw"))
            duringStep(f.radiusBar(), 30, [] { throw std::runtime_error("failure between two steps"); });
        if (disturbance == QLatin1String("load"))
            duringStep(f.radiusBar(), 30, [&] { f.control<QAction>("menuLoadNeuronParameters")->trigger(); });
        if (disturbance == QLatin1String("save"))
            duringStep(f.radiusBar(), 30, [&] { f.control<QAction>("menuSaveNeuronParameters")->trigger(); });

        for (int run = 0; run < runs; ++run)
            f.run();
        QCoreApplication::processEvents();

        QVERIFY(stepDiscShown);
        QCOMPARE(progressShown, progressUnderBoxes);
        QCOMPARE(boxesOverAnotherScreen, QStringList());
        QCOMPARE(f.progress()->value(), progress);
        const bool failed = disturbance == QLatin1String("error") || disturbance == QLatin1String("throw");
        QCOMPARE(f.dialogs.errors.size(), failed ? 1 : 0);
        QCOMPARE(f.dialogs.openFilters.size(), disturbance == QLatin1String("load") ? 1 : 0);
        QCOMPARE(f.dialogs.saveFilters.size(), disturbance == QLatin1String("save") ? 1 : 0);
        if (progress == 100)
            QCOMPARE(output->picture(), f.sim.ExperimentBitmap);
        const QRect picture(output->mapTo(f.window.get(), QPoint()), output->size());
        const QRect bar(f.progress()->mapTo(f.window.get(), QPoint()), f.progress()->size());
        const QImage shown = onScreen(*f.window);
        f.window->repaint();
        const QImage repainted = onScreen(*f.window);
        QCOMPARE(shown.copy(picture).convertToFormat(QImage::Format_RGB888), output->picture());
        QCOMPARE(shown.copy(bar), repainted.copy(bar));

        const QImage runsPicture = output->picture();
        f.control<QTabWidget>("NeuronPageControl")->setCurrentWidget(f.control<QWidget>("StimulusTabSheet"));
        QCoreApplication::processEvents();
        QVERIFY(output->picture() != runsPicture);
        QCOMPARE(shownOf(*output), output->picture());
    }

    // The program's own message box, opened by the coverage check of the
    // first step: the box really opens over the window it belongs to and runs
    // its own event loop, where the screen is read before the box is closed.
    void screenUnderTheProgramsOwnBox()
    {
        QtUserDialogs programDialogs;
        // A box of the window's creation or start-up fails the test.
        test::BoxGuard boxes;
        ExperimentWindow f("[ReceptiveField]\nDistanceToSoma=0\n", QStringLiteral("sorrelby.ini"), &programDialogs);
        f.enterExperimentPage();
        const QPen pen = f.control<OutputImage>("OutputImage")->pen();
        bool screenAsTheRunStands = false;
        boxes.answerWith([&](QMessageBox &box) {
            screenAsTheRunStands = screenShowsTheRunNow(f, pen);
            box.accept();
            return true;
        });

        f.run();

        QCOMPARE(boxes.seen.size(), 1);
        const QString text = boxes.seen[0].text;
        QVERIFY2(text.startsWith(QStringLiteral("Error: stimulus does not cover")), qPrintable(text));
        QCOMPARE(boxes.seen[0].owner, f.window.get());
        QVERIFY(screenAsTheRunStands);
    }

    // Between two frames the screen keeps what the last frame painted; the
    // next frame comes at a step or, while no step comes (the event loop held
    // in the step at radius 40 and in the one after it), from a timer. Either
    // way the screen catches up with the disc of the step and the bar.
    void screenFollowsTheRunFrameByFrame()
    {
        ExperimentWindow f;
        f.enterExperimentPage();
        const QPen pen = f.control<OutputImage>("OutputImage")->pen();
        // Runs the event loop, with no step coming, until the screen shows the
        // run as it stands; false when it does not within two seconds. It
        // returns as soon as a frame is painted, so the next step comes well
        // within a frame of it and its screen can only come from the timer.
        const auto screenCatchesUp = [&] {
            // Wakes the loop to look at the deadline when nothing else comes.
            QTimer wake;
            wake.start(50);
            const QDeadlineTimer deadline(2000);
            while (!screenShowsTheRunNow(f, pen)) {
                if (deadline.hasExpired())
                    return false;
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            }
            return true;
        };
        QMap<int, bool> caughtUp;
        for (int radius : {40, 41})
            duringStep(f.radiusBar(), radius, [&, radius] { caughtUp[radius] = screenCatchesUp(); });

        f.run();

        QCOMPARE(caughtUp, (QMap<int, bool>{{40, true}, {41, true}}));
    }
};

SORRELBY_APP_TEST_MAIN(ExperimentTest)
#include "test_experiment.moc"

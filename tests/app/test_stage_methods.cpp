// The window's three stage methods: what they publish to the controls, and
// what they restore when a stage fails.

#include "app/MainWindow.h"
#include "app/OutputImage.h"
#include "app/ParamEdit.h"
#include "app/StringGrid.h"
#include "app/TrackBar.h"
#include "core/ConvertError.h"
#include "core/NumberText.h"
#include "core/Stages.h"
#include "support/TestMain.h"
#include "support/WindowFixture.h"

#include <QElapsedTimer>
#include <QPushButton>

using namespace sorrelby;
using sorrelby::test::WindowFixture;

namespace {

// Maps the data column's number to one stage method: 1 the receptive field, 2 the stimulus, and
// any other value (3 in the data) the PSTH. It calls the click slots directly, not through the
// buttons, so a ConvertError thrown by a stage reaches the caller's try block.
void runStage(TTamsellMainForm &window, int stage)
{
    switch (stage) {
    case 1:
        window.CreateNeuronButtonClick();
        break;
    case 2:
        window.CreateStimulusButtonClick();
        break;
    default:
        window.CalculatePeriStimulusTimeHistogramButtonClick();
        break;
    }
}

// Everything a failed stage must leave as it was.
struct Results {
    // The three bitmaps are taken with copy(), so the snapshot holds its own pixels and cannot
    // follow later painting on the simulation's images.
    explicit Results(const Simulation &sim)
        : signalDelay(sim.SignalDelay)
        , weight(sim.ReceptiveFieldWeight)
        , stimulusMap(sim.StimulusMap)
        , psthData(sim.PSTHData)
        , field(sim.ReceptiveFieldBitmap.copy())
        , stimulus(sim.StimulusBitmap.copy())
        , psth(sim.PSTHBitmap.copy())
        , neuronOutdated(sim.NeuronOutdated)
        , stimulusOutdated(sim.StimulusOutdated)
        , psthOutdated(sim.PSTHOutdated)
    {
    }
    // The defaulted comparison compares member by member, so one differing array, bin, pixel or
    // flag makes the snapshots unequal.
    bool operator==(const Results &) const = default;

    // The neuron stage's per-pixel outputs; the stimulus map and the PSTH bins follow.
    PixelArray<double> signalDelay;
    PixelArray<double> weight;
    PixelArray<double> stimulusMap;
    std::vector<double> psthData;
    QImage field;
    QImage stimulus;
    QImage psth;
    // The three outdated flags are part of the snapshot, so a failed stage must not mark any
    // result stale.
    bool neuronOutdated;
    bool stimulusOutdated;
    bool psthOutdated;
};

} // namespace

class StageMethodsTest : public QObject {
    Q_OBJECT

private slots:
    // The numbers are the cases of runStage.
    void failingStageRestores_data()
    {
        QTest::addColumn<int>("stage");
        QTest::newRow("receptive field") << 1;
        QTest::newRow("stimulus") << 2;
        QTest::newRow("PSTH") << 3;
    }

    // An edit text that is not a number abandons the stage with the error;
    // every button is enabled again, no PSTH computation is marked running,
    // and the results keep their contents.
    void failingStageRestores()
    {
        QFETCH(int, stage);
        WindowFixture f;
        TTamsellMainForm &window = f.start();
        // Every row expects this text's error, so each of the three stages reads the period edit
        // and fails on it.
        f.control<ParamEdit>("PeriodEdit")->setText(QStringLiteral("abc"));
        // Taken after start(), so the snapshot holds the start-up chain's results, including a
        // drawn PSTH.
        const Results before(f.sim);
        const QImage shown = f.control<OutputImage>("OutputImage")->picture();

        // The message stays empty if nothing is thrown, so a stage that ignored the bad text fails
        // the comparison below instead of passing.
        QString message;
        try {
            runStage(window, stage);
        } catch (const ConvertError &error) {
            message = error.message();
        }
        QCOMPARE(message, QStringLiteral("\"abc\" is an invalid float"));
        for (const char *name : {"CreateNeuronButton", "CreateStimulusButton",
                                 "CalculatePeriStimulusTimeHistogramButton"})
            QVERIFY2(f.control<QPushButton>(name)->isEnabled(), name);
        QCOMPARE(f.sim.PSTHInProgress, 0);
        QVERIFY(Results(f.sim) == before);
        QCOMPARE(f.control<OutputImage>("OutputImage")->picture(), shown);
        // Row 1 of the table is bin 0; its time label is still "0", so the failed stage did not
        // clear the table either.
        QCOMPARE(f.control<StringGrid>("PSTHStringGrid")->cell(0, 1), QStringLiteral("0"));

        // Fixed, the same stage runs again.
        f.control<ParamEdit>("PeriodEdit")->setText(QStringLiteral("13"));
        // With the period readable again the stage must complete; a second ConvertError here would
        // end the test before the check below.
        runStage(window, stage);
        QVERIFY(f.control<QPushButton>("CreateNeuronButton")->isEnabled());
    }

    // The radius found is published to the display-only bar and edit.
    void receptiveFieldPublishesItsRadius_data()
    {
        QTest::addColumn<QString>("speed");
        QTest::addColumn<QString>("period");
        QTest::addColumn<int>("radius");
        // The default speed and period give a radius of 106; the second row gives 0, which leaves
        // the bar with the range 0..0.
        QTest::newRow("defaults") << "11" << "13" << 106;
        QTest::newRow("no second sign change") << "26" << "15" << 0;
    }

    void receptiveFieldPublishesItsRadius()
    {
        QFETCH(QString, speed);
        QFETCH(QString, period);
        QFETCH(int, radius);
        WindowFixture f;
        TTamsellMainForm &window = f.start();
        f.control<ParamEdit>("SpeedEdit")->setText(speed);
        f.control<ParamEdit>("PeriodEdit")->setText(period);
        window.CreateNeuronButtonClick();

        TrackBar *bar = f.control<TrackBar>("RadiusOfReceptiveFieldTrackBar");
        QCOMPARE(bar->min(), 0);
        // The bar's maximum is the radius itself, so the position check below means the bar stands
        // at its top.
        QCOMPARE(bar->max(), radius);
        QCOMPARE(bar->position(), radius);
        QCOMPARE(bar->frequency(), 10);
        QCOMPARE(f.control<ParamEdit>("RadiusOfReceptiveFieldEdit")->text(), QString::number(radius));
        QCOMPARE(f.sim.RadiusOfReceptiveField, double(radius));
    }

    // Each stage shows its picture on its own page only; an inner stage run
    // by itself clears the PSTH: picture, bins and table.
    void innerStagesShowAndClear()
    {
        WindowFixture f("[TamsellDemo]\nActivePage=3\n");
        TTamsellMainForm &window = f.start();
        OutputImage *output = f.control<OutputImage>("OutputImage");
        StringGrid *table = f.control<StringGrid>("PSTHStringGrid");
        const QImage plot = output->picture();
        // Page 3 is the PSTH page, so after start() the output shows the PSTH plot.
        QCOMPARE(plot, f.sim.PSTHBitmap);

        // Only the stimulus stage runs, and the PSTH page is active: the shown picture keeps the
        // old plot while the bitmap behind it is cleared to white.
        window.CreateStimulusButtonClick();
        QCOMPARE(output->picture(), plot);
        QCOMPARE(f.sim.PSTHBitmap.pixel(100, 100), qRgb(255, 255, 255));
        QCOMPARE(f.sim.PSTHData[0], 0.0);
        QCOMPARE(table->cell(0, 1), QString());
        // The body cells are blank, but the header cell "Time" survives the clearing.
        QCOMPARE(table->cell(1, 1024), QString());
        QCOMPARE(table->cell(0, 0), QStringLiteral("Time"));
        QVERIFY(f.sim.PSTHOutdated);

        // The page number is set on the simulation directly, not through the tab widget, so no
        // page handler changes the picture; only the stage decides what is shown.
        f.sim.ActivePageNumber = pgStimulus;
        window.CreateStimulusButtonClick();
        QCOMPARE(output->picture(), f.sim.StimulusBitmap);
        f.sim.ActivePageNumber = pgReceptiveField;
        // On the field page even the stimulus stage puts up the receptive field's bitmap.
        window.CreateStimulusButtonClick();
        QCOMPARE(output->picture(), f.sim.ReceptiveFieldBitmap);
    }

    // Rows 1..1024 list bins 0..1023 after a drawn PSTH.
    void tableAfterPSTH()
    {
        WindowFixture f;
        TTamsellMainForm &window = f.start();
        StringGrid *table = f.control<StringGrid>("PSTHStringGrid");
        QCOMPARE(table->cell(0, 1), QStringLiteral("0"));
        QCOMPARE(table->cell(1, 1), QStringLiteral("30"));
        QCOMPARE(table->cell(0, 1024), QStringLiteral("1023"));
        QCOMPARE(table->cell(1, 1024), QStringLiteral("30"));
        QCOMPARE(table->cell(0, 100), QStringLiteral("99"));
        // Bin 99 differs from 30, so this row checks a computed value, formatted by numberText,
        // and not the flat default.
        QCOMPARE(table->cell(1, 100), numberText(f.sim.PSTHData[99]));
        QVERIFY(f.sim.PSTHData[99] != 30);

        // The elapsed time is only logged; nothing is asserted about it.
        QElapsedTimer clock;
        clock.start();
        window.CalculatePeriStimulusTimeHistogramButtonClick();
        qInfo("one PSTH run with its plot and table: %lld ms", static_cast<long long>(clock.elapsed()));
    }

    // While the experiment runs (no drawing), the run stores one average and
    // leaves the plot and the table alone.
    void experimentModeStoresTheAverage()
    {
        WindowFixture f;
        TTamsellMainForm &window = f.start();
        // The stimulus stage clears the PSTH bitmap first, so cleared is the blank plot that the
        // experiment run must leave alone.
        window.CreateStimulusButtonClick();
        const QImage cleared = f.sim.PSTHBitmap.copy();
        // These two fields are set by hand, in the state an experiment step runs in.
        f.sim.DrawPSTH = false;
        f.sim.ExperimentIndex = 5;
        window.CalculatePeriStimulusTimeHistogramButtonClick();

        double sum = 0;
        // QCOMPARE on doubles is a fuzzy comparison, so this sum need not add the bins in the same
        // order as the code under test.
        for (int j = 0; j < 30; ++j)
            sum += f.sim.PSTHData[j];
        QCOMPARE(f.sim.ExperimentData[5], sum / 30);
        QCOMPARE(f.sim.PSTHBitmap, cleared);
        QCOMPARE(f.control<StringGrid>("PSTHStringGrid")->cell(0, 1), QString());
        QVERIFY(!f.sim.PSTHOutdated);
    }

    // A stimulus that misses the field: the message, then a flat histogram.
    void coverageMessage()
    {
        // An X offset of 240 with a radius of 5 places the stimulus where the message is expected.
        WindowFixture f("[Stimulus]\nStimulusXOffset=240\nRadiusOfStimulus=5\n");
        f.start();
        QCOMPARE(f.dialogs.messages, QStringList{CoverageMessage});
        // Bin 100 holds 30, the same value as the default spontaneous activity, and the flag shows
        // the PSTH stage still completed.
        QCOMPARE(f.sim.PSTHData[100], 30.0);
        QVERIFY(!f.sim.PSTHOutdated);
        QCOMPARE(f.sim.Initialized, 1);
    }
};

SORRELBY_APP_TEST_MAIN(StageMethodsTest)
#include "test_stage_methods.moc"

// The deferred start-up: what the window ends with after the first tick of
// its timer, with and without a settings file, and what an error leaves.

#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/OutputImage.h"
#include "app/ParamEdit.h"
#include "app/TrackBar.h"
#include "core/NumberText.h"
#include "core/Stages.h"
#include "support/ExactRadians.h"
#include "support/StageCounter.h"
#include "support/TestMain.h"
#include "support/WindowFixture.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <stdexcept>

using namespace sorrelby;
using sorrelby::test::StageCounter;
using sorrelby::test::WindowFixture;

namespace {

// The picture the output shows, by name.
QImage pictureNamed(const Simulation &sim, const QString &name)
{
    // Maps the data table's shown column to a bitmap; any other name, such as "markers", gets a
    // null image, which the caller never compares.
    if (name == QLatin1String("field"))
        return sim.ReceptiveFieldBitmap;
    if (name == QLatin1String("stimulus"))
        return sim.StimulusBitmap;
    if (name == QLatin1String("psth"))
        return sim.PSTHBitmap;
    if (name == QLatin1String("experiment"))
        return sim.ExperimentBitmap;
    return {};
}

// A settings file with every floating key set to one text and every integer
// key to another.
QByteArray everyKey(const char *floating, const char *integer)
{
    // The two-argument arg() substitutes %1 and %2 in one pass, so a placeholder inside a
    // substituted text is not replaced again. The result is Latin-1 bytes because the fixture
    // takes settings as a QByteArray.
    return QStringLiteral("[LinuxGraphicsEngine]\nlinux_graphics_engine=%2\n"
                          "[ReceptiveField]\nRadiusOfReceptiveField=%1\nDistanceToSoma=%1\nExponentialDecay=%1\n"
                          "Parameter1=%1\nParameter2=%1\n"
                          "[Stimulus]\nRadiusOfStimulus=%1\nStimulusXOffset=%1\nStimulusYOffset=%1\n"
                          "StimulusType=%2\nStimulusRotationAngle=%1\nInvertedStimulus=%2\n"
                          "[TamsellDemo]\nActivePage=%2\n"
                          "[PSTH]\nSpontaneousActivity=%1\nTimeScale=%1\n"
                          "[CircularStimulusExperiment]\nturn_off_signal_PSTH_response=%2\n"
                          "begin_PSTH_circular_stimulus_of_variable_radius_experiment=%2\n"
                          "end_PSTH_circular_stimulus_of_variable_radius_experiment=%2\n")
        .arg(QLatin1String(floating), QLatin1String(integer))
        .toLatin1();
}

} // namespace

// Most tests call create() first, attach counters or spies to the unstarted window, and only then
// call start() or show(), so the start-up's own stage runs and signals are counted.
class StartUpTest : public QObject {
    Q_OBJECT

private slots:
    void withoutSettingsFile()
    {
        WindowFixture f;
        // create() builds the window without the start-up, so the StageCounter sees every stage
        // that start() runs.
        TTamsellMainForm &window = f.create();
        StageCounter stages(window);
        f.start();

        const QList<std::pair<const char *, const char *>> texts = {
            {"RadiusOfReceptiveFieldEdit", "106"}, {"ExponentialDecayEdit", "0.05"},
            {"DistanceToSomaEdit", "18"},          {"SpeedEdit", "11"},
            {"PeriodEdit", "13"},                  {"RadiusOfStimulusEdit", "36"},
            {"StimulusXOffsetEdit", "0"},          {"StimulusYOffsetEdit", "30"},
            {"RotationOfStimulusEdit", "0"},       {"PSTHbeginLabeledEdit", "0"},
            {"PSTHendLabeledEdit", "30"},          {"SpontaneousActivityEdit", "30"},
            {"TimeScaleEdit", "0.3"},
        };
        for (const auto &[name, text] : texts)
            QVERIFY2(f.control<ParamEdit>(name)->text() == QLatin1String(text), name);

        // Scaled bars store a thousand times the value: 0.05 × 1000 = 50 and 0.3 × 1000 = 300.
        const QList<std::pair<const char *, int>> positions = {
            {"RadiusOfReceptiveFieldTrackBar", 106}, {"ExponentialDecayTrackBar", 50},
            {"DistanceToSomaTrackBar", 18},          {"SpeedTrackBar", 11},
            {"PeriodTrackBar", 13},                  {"RadiusOfStimulusTrackBar", 36},
            {"StimulusXOffsetTrackBar", 0},          {"StimulusYOffsetTrackBar", 30},
            {"RotationOfStimulusTrackBar", 0},       {"PSTHbeginTrackBar", 0},
            {"PSTHendTrackBar", 30},                 {"SpontaneousActivityTrackBar", 30},
            {"TimeScaleTrackBar", 300},
        };
        for (const auto &[name, position] : positions)
            QVERIFY2(f.control<TrackBar>(name)->position() == position, name);

        // The top of both range bars is 195, the same bin the end-500 row is clamped to.
        for (const char *name : {"PSTHbeginTrackBar", "PSTHendTrackBar"}) {
            QCOMPARE(f.control<TrackBar>(name)->min(), 0);
            QCOMPARE(f.control<TrackBar>(name)->max(), 195);
        }
        for (const char *name : {"RotationOfStimulusEdit_Label", "RotationOfStimulusEdit", "RotationOfStimulusTrackBar"})
            QVERIFY2(f.control<QWidget>(name)->isHidden(), name);
        QVERIFY(f.control<QRadioButton>("CircularStimulusRadioButton")->isChecked());
        QVERIFY(!f.control<QCheckBox>("InvertedStimulusCheckBox")->isChecked());

        QCOMPARE(f.control<QTabWidget>("NeuronPageControl")->currentWidget()->objectName(),
                 QStringLiteral("ReceptiveFieldTabSheet"));
        QCOMPARE(f.control<OutputImage>("OutputImage")->picture(), f.sim.ReceptiveFieldBitmap);
        QCOMPARE(window.windowTitle(), QStringLiteral("Sorrelby"));
        QCOMPARE(f.sim.Initialized, 1);
        // The timer is stopped after its tick, so the start-up runs once.
        QVERIFY(!f.control<QTimer>("Timer1")->isActive());
        QVERIFY(f.dialogs.messages.isEmpty());
        QVERIFY(!f.sim.NeuronOutdated && !f.sim.StimulusOutdated && !f.sim.PSTHOutdated);
        QCOMPARE(f.sim.PSTHInProgress, 0);
        // One run of the chain.
        QCOMPARE(stages.neuron, 1);
        QCOMPARE(stages.stimulus, 1);
        QCOMPARE(stages.psth, 1);

        // The same results as the chain run without a window.
        Simulation headless = makeDefaultSimulation();
        runChainHeadless(headless, {});
        // Exact equality with the windowless chain shows the window adds no rounding or extra runs
        // to the results.
        QCOMPARE(f.sim.PSTHData, headless.PSTHData);
        QCOMPARE(f.sim.StimulusBitmap, headless.StimulusBitmap);
        QCOMPARE(f.sim.PSTHBitmap, headless.PSTHBitmap);

        // A second tick changes nothing.
        stages.reset();
        // The timer's slot is called directly; the counters were reset, so any stage it ran would
        // show here.
        window.Timer1Timer();
        QCOMPARE(stages.psth + stages.stimulus + stages.neuron, 0);
    }

    void withSettingsFile_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("bar");
        QTest::addColumn<int>("position");
        // stimulusRuns counts the stimulus stage; 2 means one handler ran it again after the
        // chain's own run.
        QTest::addColumn<int>("stimulusRuns");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("shown");

        const QString field = QStringLiteral("ReceptiveFieldTabSheet");
        const QString psthPage = QStringLiteral("PSTHTabSheet");
        // The bar takes only whole positions, so 18.7 stands at 18 and the bar's handler writes 18
        // back to the variable and the edit.
        QTest::newRow("distance 18.7: the bar moves and takes it to 18")
            << QByteArray("[ReceptiveField]\nDistanceToSoma=18.7\n") << "DistanceToSomaEdit" << "18"
            << "DistanceToSomaTrackBar" << 18 << 1 << field << "field";
        // The bar already stands at 0, no change handler runs, and 0.5 survives in the variable
        // and the edit.
        QTest::newRow("distance 0.5: the bar stays at 0, the value stays")
            << QByteArray("[ReceptiveField]\nDistanceToSoma=0.5\n") << "DistanceToSomaEdit" << "0.5"
            << "DistanceToSomaTrackBar" << 0 << 1 << field << "field";
        QTest::newRow("distance 0: the bar stays at 0, the edit keeps 0")
            << QByteArray("[ReceptiveField]\nDistanceToSoma=0\n") << "DistanceToSomaEdit" << "0"
            << "DistanceToSomaTrackBar" << 0 << 1 << field << "field";
        // Worked through: 0.0026 × 1000 = 2.6, the bar stands at 2, and its handler stores 2 /
        // 1000 = 0.002.
        QTest::newRow("time scale 0.0026: the bar moves to 2 thousandths and takes it to 0.002")
            << QByteArray("[PSTH]\nTimeScale=0.0026\n") << "TimeScaleEdit" << "0.002" << "TimeScaleTrackBar" << 2
            << 1 << field << "field";
        QTest::newRow("negative speed becomes 1")
            << QByteArray("[ReceptiveField]\nParameter1=-4\n") << "SpeedEdit" << "1" << "SpeedTrackBar" << 1 << 1
            << field << "field";
        QTest::newRow("stimulus radius -5 becomes 0")
            << QByteArray("[Stimulus]\nRadiusOfStimulus=-5\n") << "RadiusOfStimulusEdit" << "0"
            << "RadiusOfStimulusTrackBar" << 0 << 1 << field << "field";
        // The corrected 1 puts the bar at 1 × 1000 = 1000.
        QTest::newRow("time scale 0 becomes 1")
            << QByteArray("[PSTH]\nTimeScale=0\n") << "TimeScaleEdit" << "1" << "TimeScaleTrackBar" << 1000 << 1
            << field << "field";
        QTest::newRow("spontaneous activity -3 becomes 0")
            << QByteArray("[PSTH]\nSpontaneousActivity=-3\n") << "SpontaneousActivityEdit" << "0"
            << "SpontaneousActivityTrackBar" << 0 << 1 << field << "field";
        QTest::newRow("grating: its handler runs the stimulus once more")
            << QByteArray("[Stimulus]\nStimulusType=2\nStimulusRotationAngle=30\n") << "RotationOfStimulusEdit"
            << "30" << "RotationOfStimulusTrackBar" << 30 << 2 << field << "field";
        QTest::newRow("stimulus type 9 gives the disc")
            << QByteArray("[Stimulus]\nStimulusType=9\n") << "RadiusOfStimulusEdit" << "36"
            << "RadiusOfStimulusTrackBar" << 36 << 1 << field << "field";
        QTest::newRow("inverted: its handler runs the stimulus once more")
            << QByteArray("[Stimulus]\nInvertedStimulus=1\n") << "RadiusOfStimulusEdit" << "36"
            << "RadiusOfStimulusTrackBar" << 36 << 2 << field << "field";
        // Empty edit and bar names skip those two checks; these rows test only the page and the
        // picture.
        QTest::newRow("stimulus page") << QByteArray("[TamsellDemo]\nActivePage=2\n") << "" << "" << "" << 0 << 1
                                       << "StimulusTabSheet" << "stimulus";
        QTest::newRow("PSTH page") << QByteArray("[TamsellDemo]\nActivePage=3\n") << "" << "" << "" << 0 << 1
                                   << psthPage << "psth";
        QTest::newRow("experiment page, still empty")
            << QByteArray("[TamsellDemo]\nActivePage=4\n") << "" << "" << "" << 0 << 1
            << "CircularStimulusOfVariableRadiusExperimentTabSheet" << "experiment";
        // No page selected: the layout's PSTH page stays, showing what the
        // range bars drew last (the PSTH plot with the range markers).
        for (const int page : {0, 5, 7}) {
            QTest::newRow(qPrintable(QStringLiteral("page %1 selects nothing").arg(page)))
                << QStringLiteral("[TamsellDemo]\nActivePage=%1\n").arg(page).toLatin1() << "" << "" << "" << 0 << 1
                << psthPage << "markers";
        }
        // 500 is above the bar's top of 195, so the end ends at 195.
        QTest::newRow("end of the bin range above the switch-off bin")
            << QByteArray("[CircularStimulusExperiment]\n"
                          "end_PSTH_circular_stimulus_of_variable_radius_experiment=500\n")
            << "PSTHendLabeledEdit" << "195" << "PSTHendTrackBar" << 195 << 1 << field << "field";
    }

    void withSettingsFile()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, edit);
        QFETCH(QString, text);
        QFETCH(QString, bar);
        QFETCH(int, position);
        QFETCH(int, stimulusRuns);
        QFETCH(QString, page);
        QFETCH(QString, shown);

        WindowFixture f(settings);
        TTamsellMainForm &window = f.create();
        // Read after create() and before start(), so the final check shows that start() does not
        // rewrite the page number.
        const int pageNumberRead = f.sim.ActivePageNumber;
        StageCounter stages(window);
        // The spy is attached after create(), so only changes made by start() are counted.
        QSignalSpy pageChanges(f.control<QTabWidget>("NeuronPageControl"), &QTabWidget::currentChanged);
        f.start();

        if (!edit.isEmpty())
            QCOMPARE(window.findChild<ParamEdit *>(edit)->text(), text);
        if (!bar.isEmpty())
            QCOMPARE(window.findChild<TrackBar *>(bar)->position(), position);
        QCOMPARE(stages.stimulus, stimulusRuns);
        QCOMPARE(stages.psth, 1);
        QCOMPARE(f.control<QTabWidget>("NeuronPageControl")->currentWidget()->objectName(), page);
        // The page was selected without running the page handler.
        QCOMPARE(pageChanges.count(), 0);
        QCOMPARE(f.sim.ActivePageNumber, pageNumberRead);

        const QImage &output = f.control<OutputImage>("OutputImage")->picture();
        // In this case the output differs from the PSTH bitmap: the markers are drawn on the shown
        // copy, and the bitmap stays white at the same pixel.
        if (shown == QLatin1String("markers")) {
            // The end marker stands on bin 30's column, above the plot.
            QCOMPARE(output.pixel(f.sim.PlotLeft + 30, 5), qRgb(0, 0, 0));
            QCOMPARE(f.sim.PSTHBitmap.pixel(f.sim.PlotLeft + 30, 5), qRgb(255, 255, 255));
        } else {
            QCOMPARE(output, pictureNamed(f.sim, shown));
        }
        QCOMPARE(window.windowTitle(), QStringLiteral("Sorrelby"));
    }

    // What each correction and each moving bar leaves in the variables.
    void correctedValues()
    {
        {
            // Several corrections in one file, to check that each one reaches its variable when
            // they are applied together.
            WindowFixture f("[ReceptiveField]\nDistanceToSoma=18.7\n[Stimulus]\nRadiusOfStimulus=-5\nStimulusType=9\n"
                            "[PSTH]\nTimeScale=0\nSpontaneousActivity=-3\n"
                            "[CircularStimulusExperiment]\n"
                            "end_PSTH_circular_stimulus_of_variable_radius_experiment=500\n");
            f.start();
            QCOMPARE(f.sim.DistanceToSoma, 18.0);
            QCOMPARE(f.sim.RadiusOfStimulus, 0.0);
            QCOMPARE(f.sim.StimulusType, int(stCircular));
            QCOMPARE(f.sim.TimeScale, 1.0);
            QCOMPARE(f.sim.SpontaneousActivity, 0.0);
            // An end of 500 is clamped to SignalOffBin, not to a fixed number.
            QCOMPARE(f.sim.PSTHEnd, f.sim.SignalOffBin);
        }
        {
            WindowFixture f("[ReceptiveField]\nDistanceToSoma=0.5\n[Stimulus]\nStimulusType=2\n"
                            "StimulusRotationAngle=30\nInvertedStimulus=1\n");
            f.start();
            // 0.5 stays because the distance bar does not move, as in the matching data row.
            QCOMPARE(f.sim.DistanceToSoma, 0.5);
            QCOMPARE(f.sim.StimulusType, int(stGrating));
            QCOMPARE(f.sim.InvertedStimulus, 1);
            // Bit patterns are compared because QCOMPARE on doubles would accept a nearly equal
            // angle.
            QCOMPARE(test::bitsOf(f.sim.StimulusRotationRadians), test::bitsOf(test::RadiansOf30Degrees));
            QVERIFY(f.control<QRadioButton>("GratingStimulusRadioButton")->isChecked());
            QVERIFY(f.control<QCheckBox>("InvertedStimulusCheckBox")->isChecked());
            for (const char *name : {"RotationOfStimulusEdit_Label", "RotationOfStimulusEdit",
                                     "RotationOfStimulusTrackBar"})
                QVERIFY2(!f.control<QWidget>(name)->isHidden(), name);

            // The extra stimulus runs leave the pictures of a single run.
            Simulation headless = makeDefaultSimulation();
            // The headless simulation gets the radians set alongside the angle, so both runs start
            // from the same rotation.
            headless.DistanceToSoma = 0.5;
            headless.StimulusType = stGrating;
            headless.StimulusRotationAngle = 30;
            headless.StimulusRotationRadians = test::RadiansOf30Degrees;
            headless.InvertedStimulus = 1;
            runChainHeadless(headless, {});
            // Equal pictures and bins show that the two extra stimulus runs leave the same results
            // as a single run.
            QCOMPARE(f.sim.StimulusBitmap, headless.StimulusBitmap);
            QCOMPARE(f.sim.PSTHData, headless.PSTHData);
        }
    }

    // Values no control produces, from a settings file: the start-up, every
    // page, one experiment run and the close complete without an error, and
    // every edit box reads back as a number.
    void extremeSettingsFile_data()
    {
        QTest::addColumn<QByteArray>("settings");
        // Each everyKey row also sets the integer keys, including the page, the type and the bin
        // range, to the given extremes.
        QTest::newRow("every key NaN / largest integer") << everyKey("Nan", "2147483647");
        QTest::newRow("every key Inf / smallest integer") << everyKey("Inf", "-2147483648");
        QTest::newRow("every key -Inf") << everyKey("-Inf", "2147483647");
        QTest::newRow("every key 1e300") << everyKey("1e300", "-2147483648");
        QTest::newRow("every key -1e300") << everyKey("-1e300", "3");
        QTest::newRow("stimulus radius 1e300") << QByteArray("[Stimulus]\nRadiusOfStimulus=1e300\n");
        QTest::newRow("stimulus offset -1e300") << QByteArray("[Stimulus]\nStimulusXOffset=-1e300\n");
        QTest::newRow("decay Inf") << QByteArray("[ReceptiveField]\nExponentialDecay=Inf\n");
        QTest::newRow("grating turned by NaN")
            << QByteArray("[Stimulus]\nStimulusType=2\nStimulusRotationAngle=Nan\n");
        QTest::newRow("end of the bin range 2147483647")
            << QByteArray("[CircularStimulusExperiment]\n"
                          "end_PSTH_circular_stimulus_of_variable_radius_experiment=2147483647\n");
        // A tiny time scale together with a huge end of the bin range, both for the same start-up.
        QTest::newRow("time scale 1e-300")
            << QByteArray("[PSTH]\nTimeScale=1e-300\n[CircularStimulusExperiment]\n"
                          "begin_PSTH_circular_stimulus_of_variable_radius_experiment=5\n"
                          "end_PSTH_circular_stimulus_of_variable_radius_experiment=2147483647\n");
        QTest::newRow("time scale Inf") << QByteArray("[PSTH]\nTimeScale=Inf\n");
    }

    void extremeSettingsFile()
    {
        QFETCH(QByteArray, settings);
        WindowFixture f(settings);
        TTamsellMainForm &window = f.start();
        QCOMPARE(f.sim.Initialized, 1);
        QCOMPARE(window.windowTitle(), QStringLiteral("Sorrelby"));
        QCOMPARE(f.sim.PSTHInProgress, 0);
        // Every edit must hold text that tryReadNumber accepts, whatever the setting was.
        for (const ParamEdit *edit : window.findChildren<ParamEdit *>())
            QVERIFY2(tryReadNumber(edit->text()).has_value(),
                     qPrintable(edit->objectName() + QLatin1Char('=') + edit->text()));

        auto *pages = f.control<QTabWidget>("NeuronPageControl");
        // Selecting each tab in turn runs the page change for every page with the extreme values
        // in place.
        for (int page = 0; page < pages->count(); ++page)
            pages->setCurrentIndex(page);
        // After one experiment run, drawing is switched back on, the start button is enabled again
        // and the stop button is disabled.
        window.CircularStimulusOfVariableRadiusExperimentButtonClick();
        QVERIFY(f.sim.DrawPSTH);
        QVERIFY(f.control<QPushButton>("CircularStimulusOfVariableRadiusExperimentButton")->isEnabled());
        QVERIFY(!f.control<QPushButton>("StopCircularStimulusOfVariableRadiusExperimentButton")->isEnabled());
        // close() returns true only if the window accepted the close.
        QVERIFY(window.close());
        // On failure the message lists every error shown, separated by '|'.
        QVERIFY2(f.dialogs.errors.isEmpty(), qPrintable(f.dialogs.errors.join(QLatin1Char('|'))));
    }

    // Through the real timer and event loop: an error in the start-up is shown
    // by the application, leaves the caption and Initialized alone, and the
    // start-up is not tried again.
    void errorDuringStartUp()
    {
        WindowFixture f;
        TTamsellMainForm &window = f.create();
        auto *application = qobject_cast<Application *>(qApp);
        QVERIFY(application);
        // Errors go to the fixture's dialogs so that they can be counted; they are detached again
        // before the checks.
        application->setErrorDialogs(&f.dialogs);
        // The connection throws as soon as the speed bar changes while the settings are applied,
        // so the start-up fails part way.
        QObject::connect(f.control<TrackBar>("SpeedTrackBar"), &TrackBar::changed, &window,
                         [] { throw std::runtime_error("failure while applying"); });
        // Unlike start(), show() lets the real timer and event loop run the start-up.
        window.show();
        QTRY_COMPARE(f.dialogs.errors, QStringList{QStringLiteral("failure while applying")});
        // The extra 300 ms is three times the 100 ms timer, so a second start-up attempt would
        // have shown a second error before the count.
        QTest::qWait(300);
        application->setErrorDialogs(nullptr);

        QCOMPARE(f.dialogs.errors.size(), 1);
        QCOMPARE(f.sim.Initialized, 0);
        // The caption keeps its loading text because the start-up never completed.
        QCOMPARE(window.windowTitle(), QStringLiteral("Loading... Sorrelby"));
        QVERIFY(!f.control<QTimer>("Timer1")->isActive());
    }

    // From the window being shown to the caption "Sorrelby": the 100 ms timer
    // and one run of the chain. Applying the parameters once more runs the
    // chain once more and gives the same results. (The chain's own time is
    // measured by the benchmark.)
    void startUpTime()
    {
        WindowFixture f;
        TTamsellMainForm &window = f.create();
        QElapsedTimer clock;
        qint64 captionAt = -1;
        // Each caption change overwrites captionAt, so it holds the time of the last change.
        QObject::connect(&window, &QWidget::windowTitleChanged, &window, [&] { captionAt = clock.elapsed(); });
        clock.start();
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), QStringLiteral("Sorrelby"), 5000);
        // The caption cannot change before the 100 ms timer has fired.
        QVERIFY(captionAt >= 100);
        QVERIFY(!f.control<QTimer>("Timer1")->isActive());

        // The bins and a deep copy of the plot are kept so the second run can be compared with the
        // first.
        const std::vector<double> bins = f.sim.PSTHData;
        const QImage plot = f.sim.PSTHBitmap.copy();
        StageCounter stages(window);
        // Applying the parameters runs the chain once more; equal bins and an equal plot show that
        // a repeated run gives the same results.
        window.ApplyParametersAndRecalculate();
        QCOMPARE(stages.neuron, 1);
        QCOMPARE(stages.stimulus, 1);
        QCOMPARE(stages.psth, 1);
        QCOMPARE(f.sim.PSTHData, bins);
        QCOMPARE(f.sim.PSTHBitmap, plot);
        QCOMPARE(window.windowTitle(), QStringLiteral("Sorrelby"));
    }
};

SORRELBY_APP_TEST_MAIN(StartUpTest)
#include "test_start_up.moc"

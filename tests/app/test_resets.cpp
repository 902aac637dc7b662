// The reset buttons: a group of parameters back to their defaults through
// the variables, the edits and the controls, whose own change handlers decide
// which stages run.

#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/OutputImage.h"
#include "app/ParamEdit.h"
#include "app/TrackBar.h"
#include "support/StageCounter.h"
#include "support/TestMain.h"
#include "support/WindowFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTabWidget>

#include <map>
#include <memory>

using namespace sorrelby;
using sorrelby::test::StageCounter;
using sorrelby::test::WindowFixture;

namespace {

// A window shown on screen, so that the buttons are clicked as a user would.
struct ShownWindow : WindowFixture {
    explicit ShownWindow(const QByteArray &settings = QByteArray())
        : WindowFixture(settings)
    {
        start().show();
    }

    // Opens the button's page; any stage that this runs runs here.
    void openPageOf(const char *button)
    {
        auto *pushButton = control<QPushButton>(button);
        auto *pages = control<QTabWidget>("NeuronPageControl");
        for (int i = 0; i < pages->count(); ++i) {
            if (pages->widget(i)->isAncestorOf(pushButton))
                pages->setCurrentIndex(i);
        }
        QVERIFY(QTest::qWaitForWindowExposed(&window()));
        QVERIFY(pushButton->isVisible());
    }

    void click(const char *button) { QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton); }
};

// How often each bar's change handler runs: the bar's changed() signal.
class ChangeSpies {
public:
    explicit ChangeSpies(QWidget &window)
    {
        for (TrackBar *bar : window.findChildren<TrackBar *>())
            spies.emplace(bar->objectName(), std::make_unique<QSignalSpy>(bar, &TrackBar::changed));
    }

    int total() const
    {
        int count = 0;
        for (const auto &[name, spy] : spies)
            count += int(spy->count());
        return count;
    }

    int of(const QString &bar) const { return int(spies.at(bar)->count()); }

private:
    std::map<QString, std::unique_ptr<QSignalSpy>> spies;
};

struct Row {
    const char *edit;
    const char *text;
    const char *bar;
    int position;
};

// Every value of each group away from its default.
const QByteArray AwayFromDefaults = "[ReceptiveField]\nDistanceToSoma=20\nExponentialDecay=0.07\nParameter1=9\n"
                                    "Parameter2=12\n"
                                    "[Stimulus]\nRadiusOfStimulus=50\nStimulusXOffset=-20\nStimulusYOffset=10\n"
                                    "StimulusRotationAngle=40\n"
                                    "[PSTH]\nSpontaneousActivity=12\nTimeScale=0.2\n"
                                    "[CircularStimulusExperiment]\n"
                                    "begin_PSTH_circular_stimulus_of_variable_radius_experiment=5\n"
                                    "end_PSTH_circular_stimulus_of_variable_radius_experiment=20\n";

} // namespace

class ResetsTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        auto *application = qobject_cast<Application *>(qApp);
        QVERIFY(application);
        application->setErrorDialogs(nullptr);
    }

    void restoresItsGroup_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<int>("neuron");
        QTest::addColumn<int>("stimulus");
        QTest::addColumn<int>("psth");
        QTest::addColumn<int>("barChanges");

        // At the defaults no bar moves, so no change handler and no preview
        // runs; the three stage-running resets still run the chain once.
        QTest::newRow("neuron at defaults") << "ResetNeuronButton" << QByteArray() << 1 << 1 << 1 << 0;
        QTest::newRow("stimulus at defaults") << "ResetStimulusButton" << QByteArray() << 1 << 1 << 1 << 0;
        QTest::newRow("PSTH at defaults") << "ResetPSTHButton" << QByteArray() << 1 << 1 << 1 << 0;
        QTest::newRow("experiment at defaults") << "ResetCircularExperimentButton" << QByteArray() << 0 << 0 << 0
                                                << 0;
        // Away from the defaults each bar of the group moves once; the PSTH
        // stage then moves the field's radius bar back to 106.
        QTest::newRow("neuron") << "ResetNeuronButton" << AwayFromDefaults << 1 << 1 << 1 << 4;
        QTest::newRow("stimulus") << "ResetStimulusButton" << AwayFromDefaults << 1 << 1 << 1 << 4;
        QTest::newRow("PSTH") << "ResetPSTHButton" << AwayFromDefaults << 1 << 1 << 1 << 2;
        QTest::newRow("experiment") << "ResetCircularExperimentButton" << AwayFromDefaults << 0 << 0 << 0 << 2;
        // Each of the type and inversion handlers runs the stimulus stage
        // once more, with the field before it.
        QTest::newRow("stimulus from a grating")
            << "ResetStimulusButton" << QByteArray("[Stimulus]\nStimulusType=2\n") << 2 << 2 << 1 << 0;
        QTest::newRow("stimulus inverted")
            << "ResetStimulusButton" << QByteArray("[Stimulus]\nInvertedStimulus=1\n") << 2 << 2 << 1 << 0;
        // The rotation bar already stands at the floor of half a degree, so
        // no change handler sets the radians: the reset must.
        QTest::newRow("stimulus from half a degree")
            << "ResetStimulusButton" << QByteArray("[Stimulus]\nStimulusRotationAngle=0.5\n") << 1 << 1 << 1 << 0;
        QTest::newRow("stimulus from an inverted grating")
            << "ResetStimulusButton" << QByteArray("[Stimulus]\nStimulusType=2\nInvertedStimulus=1\n") << 3 << 3 << 1
            << 0;
    }

    // Values, edit texts and bar positions end at the defaults whatever they
    // were; the stages and the bars' change handlers run as often as the
    // writes make them.
    void restoresItsGroup()
    {
        QFETCH(QString, button);
        QFETCH(QByteArray, settings);
        QFETCH(int, neuron);
        QFETCH(int, stimulus);
        QFETCH(int, psth);
        QFETCH(int, barChanges);
        ShownWindow f(settings);
        // The edits hold texts the reset must replace even where the values
        // already are the defaults.
        for (ParamEdit *edit : f.window().findChildren<ParamEdit *>())
            edit->setText(edit->text() + QStringLiteral(".0"));
        f.openPageOf(qPrintable(button));
        StageCounter stages(f.window());
        const ChangeSpies changes(f.window());

        f.click(qPrintable(button));

        QCOMPARE(stages.neuron, neuron);
        QCOMPARE(stages.stimulus, stimulus);
        QCOMPARE(stages.psth, psth);
        // The radius bar moves inside the stage only; the reset's own write
        // clamps to where it stands.
        QCOMPARE(changes.total() - changes.of(QStringLiteral("RadiusOfReceptiveFieldTrackBar")), barChanges);

        const std::map<QString, std::vector<Row>> groups = {
            {QStringLiteral("ResetNeuronButton"),
             {{"RadiusOfReceptiveFieldEdit", "106", "RadiusOfReceptiveFieldTrackBar", 106},
              {"ExponentialDecayEdit", "0.05", "ExponentialDecayTrackBar", 50},
              {"DistanceToSomaEdit", "18", "DistanceToSomaTrackBar", 18},
              {"SpeedEdit", "11", "SpeedTrackBar", 11},
              {"PeriodEdit", "13", "PeriodTrackBar", 13}}},
            {QStringLiteral("ResetStimulusButton"),
             {{"RadiusOfStimulusEdit", "36", "RadiusOfStimulusTrackBar", 36},
              {"StimulusXOffsetEdit", "0", "StimulusXOffsetTrackBar", 0},
              {"StimulusYOffsetEdit", "30", "StimulusYOffsetTrackBar", 30},
              {"RotationOfStimulusEdit", "0", "RotationOfStimulusTrackBar", 0}}},
            {QStringLiteral("ResetPSTHButton"),
             {{"SpontaneousActivityEdit", "30", "SpontaneousActivityTrackBar", 30},
              {"TimeScaleEdit", "0.3", "TimeScaleTrackBar", 300}}},
            {QStringLiteral("ResetCircularExperimentButton"),
             {{"PSTHbeginLabeledEdit", "0", "PSTHbeginTrackBar", 0},
              {"PSTHendLabeledEdit", "30", "PSTHendTrackBar", 30}}},
        };
        for (const Row &row : groups.at(button)) {
            QCOMPARE(f.control<ParamEdit>(row.edit)->text(), QString::fromLatin1(row.text));
            QCOMPARE(f.control<TrackBar>(row.bar)->position(), row.position);
        }

        const Simulation &sim = f.sim;
        if (button == QStringLiteral("ResetNeuronButton")) {
            QCOMPARE(sim.RadiusOfReceptiveField, 106.0);
            QCOMPARE(sim.ExponentialDecay, 0.05);
            QCOMPARE(sim.DistanceToSoma, 18.0);
            QCOMPARE(sim.Speed, 11.0);
            QCOMPARE(sim.Period, 13.0);
        } else if (button == QStringLiteral("ResetStimulusButton")) {
            QCOMPARE(sim.RadiusOfStimulus, 36.0);
            QCOMPARE(sim.StimulusXOffset, 0.0);
            QCOMPARE(sim.StimulusYOffset, 30.0);
            QCOMPARE(sim.StimulusType, int(stCircular));
            QCOMPARE(sim.StimulusRotationAngle, 0.0);
            QCOMPARE(sim.StimulusRotationRadians, 0.0);
            QCOMPARE(sim.InvertedStimulus, 0);
            QVERIFY(f.control<QRadioButton>("CircularStimulusRadioButton")->isChecked());
            QVERIFY(!f.control<QCheckBox>("InvertedStimulusCheckBox")->isChecked());
            for (const char *rotation : {"RotationOfStimulusEdit_Label", "RotationOfStimulusEdit",
                                         "RotationOfStimulusTrackBar"})
                QVERIFY(f.control<QWidget>(rotation)->isHidden());
        } else if (button == QStringLiteral("ResetPSTHButton")) {
            QCOMPARE(sim.SpontaneousActivity, 30.0);
            QCOMPARE(sim.TimeScale, 0.3);
        } else {
            QCOMPARE(sim.PSTHBegin, 0);
            QCOMPARE(sim.PSTHEnd, 30);
        }
        if (psth > 0)
            QVERIFY(!sim.PSTHOutdated);
    }

    // The stage-running resets leave the picture of the page they sit on:
    // the new field, the new stimulus or the new plot.
    void showsTheNewPictureOfItsPage_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("page");
        QTest::newRow("neuron") << "ResetNeuronButton" << int(pgReceptiveField);
        QTest::newRow("stimulus") << "ResetStimulusButton" << int(pgStimulus);
        QTest::newRow("PSTH") << "ResetPSTHButton" << int(pgPSTH);
    }

    void showsTheNewPictureOfItsPage()
    {
        QFETCH(QString, button);
        QFETCH(int, page);
        ShownWindow f(AwayFromDefaults);
        f.openPageOf(qPrintable(button));
        f.click(qPrintable(button));
        QCOMPARE(f.sim.ActivePageNumber, page);
        const QImage &expected = page == pgReceptiveField ? f.sim.ReceptiveFieldBitmap
                                 : page == pgStimulus     ? f.sim.StimulusBitmap
                                                          : f.sim.PSTHBitmap;
        QCOMPARE(f.control<OutputImage>("OutputImage")->picture(), expected);
    }

    // A field narrower than 106 pixels: the radius bar ends there, so the
    // reset's write clamps; the PSTH stage then finds the default field's
    // radius and widens the bar to it.
    void neuronResetFromANarrowField()
    {
        ShownWindow f("[ReceptiveField]\nParameter2=6\n");
        auto *radiusBar = f.control<TrackBar>("RadiusOfReceptiveFieldTrackBar");
        const int narrow = radiusBar->max();
        QVERIFY2(narrow < 106, qPrintable(QString::number(narrow)));
        QCOMPARE(radiusBar->position(), narrow);
        int positionWhenThePeriodMoves = -1;
        connect(f.control<TrackBar>("PeriodTrackBar"), &TrackBar::changed, this,
                [&] { positionWhenThePeriodMoves = radiusBar->position(); });
        f.openPageOf("ResetNeuronButton");

        f.click("ResetNeuronButton");

        QCOMPARE(positionWhenThePeriodMoves, narrow);
        QCOMPARE(radiusBar->max(), 106);
        QCOMPARE(radiusBar->position(), 106);
        QCOMPARE(f.sim.RadiusOfReceptiveField, 106.0);
        QCOMPARE(f.control<ParamEdit>("RadiusOfReceptiveFieldEdit")->text(), QStringLiteral("106"));
        QCOMPARE(f.sim.Period, 13.0);
    }

    // The type handler runs first, then the inversion handler, both before
    // the PSTH stage.
    void stimulusResetRunsTheTypeThenTheInversionHandler()
    {
        ShownWindow f("[Stimulus]\nStimulusType=2\nInvertedStimulus=1\n");
        f.openPageOf("ResetStimulusButton");
        StageCounter stages(f.window());
        QStringList order;
        connect(f.control<QRadioButton>("CircularStimulusRadioButton"), &QRadioButton::toggled, this,
                [&](bool checked) {
                    if (checked)
                        order << QStringLiteral("circular after %1 PSTH").arg(stages.psth);
                });
        connect(f.control<QCheckBox>("InvertedStimulusCheckBox"), &QCheckBox::toggled, this,
                [&] { order << QStringLiteral("inversion after %1 PSTH").arg(stages.psth); });

        f.click("ResetStimulusButton");

        QCOMPARE(order, (QStringList{QStringLiteral("circular after 0 PSTH"),
                                     QStringLiteral("inversion after 0 PSTH")}));
        QCOMPARE(stages.psth, 1);
    }

    void experimentResetBelowItsDefaultEnd_data()
    {
        QTest::addColumn<bool>("barAtItsEnd");
        // The bar moves to the end of its range: its handler stores it.
        QTest::newRow("bar away from its end") << false;
        // The bar stands at its end already: no handler runs, the variable
        // and the edit keep the default that the bar cannot show.
        QTest::newRow("bar at its end") << true;
    }

    // SignalOffBin below 30: the end bar cannot reach the default.
    void experimentResetBelowItsDefaultEnd()
    {
        QFETCH(bool, barAtItsEnd);
        // A fast signal and a long time scale end the signal early.
        ShownWindow f("[ReceptiveField]\nParameter1=26\n[PSTH]\nTimeScale=0.2\n[CircularStimulusExperiment]\n"
                      "begin_PSTH_circular_stimulus_of_variable_radius_experiment=0\n");
        const int offBin = f.sim.SignalOffBin;
        QVERIFY2(offBin > 5 && offBin < 30, qPrintable(QString::number(offBin)));
        auto *endBar = f.control<TrackBar>("PSTHendTrackBar");
        QCOMPARE(endBar->max(), offBin);
        endBar->setPosition(0);
        endBar->setPosition(barAtItsEnd ? offBin : 5);
        auto *output = f.control<OutputImage>("OutputImage");
        f.openPageOf("ResetCircularExperimentButton");
        const QImage before = output->picture();
        StageCounter stages(f.window());

        f.click("ResetCircularExperimentButton");

        QCOMPARE(stages.neuron + stages.stimulus + stages.psth, 0);
        QCOMPARE(endBar->position(), offBin);
        const int endAfter = barAtItsEnd ? 30 : offBin;
        QCOMPARE(f.sim.PSTHEnd, endAfter);
        QCOMPARE(f.control<ParamEdit>("PSTHendLabeledEdit")->text(), QString::number(endAfter));
        QCOMPARE(f.sim.PSTHBegin, 0);
        // The markers stand on the plot, one of them on the end bin.
        QCOMPARE(output->picture() != before, !barAtItsEnd);
        if (!barAtItsEnd) {
            const QImage shown = output->picture();
            const int x = f.sim.PlotLeft + offBin;
            QVERIFY(shown.pixel(x, 5) == qRgb(0, 0, 0) || shown.pixel(x - 1, 5) == qRgb(0, 0, 0));
        }
    }

    // An unreadable field edit stops the stage that the type handler runs:
    // the error is shown, what was written stays and the rest is not done.
    void stimulusResetStopsAtAStageError()
    {
        ShownWindow f("[Stimulus]\nStimulusType=2\nInvertedStimulus=1\nRadiusOfStimulus=50\n");
        auto *application = qobject_cast<Application *>(qApp);
        application->setErrorDialogs(&f.dialogs);
        const auto detach = qScopeGuard([&] { application->setErrorDialogs(nullptr); });
        f.control<ParamEdit>("SpeedEdit")->setText(QStringLiteral("abc"));
        f.openPageOf("ResetStimulusButton");
        StageCounter stages(f.window());

        f.click("ResetStimulusButton");

        QCOMPARE(f.dialogs.errors, QStringList{QStringLiteral("\"abc\" is an invalid float")});
        QCOMPARE(f.sim.RadiusOfStimulus, 36.0);
        QCOMPARE(f.sim.StimulusType, int(stCircular));
        QVERIFY(f.control<QRadioButton>("CircularStimulusRadioButton")->isChecked());
        QVERIFY(f.control<QWidget>("RotationOfStimulusTrackBar")->isHidden());
        // Not reached: the inversion, the edits, the bars and the PSTH stage.
        QVERIFY(f.control<QCheckBox>("InvertedStimulusCheckBox")->isChecked());
        QCOMPARE(f.control<ParamEdit>("RadiusOfStimulusEdit")->text(), QStringLiteral("50"));
        QCOMPARE(f.control<TrackBar>("RadiusOfStimulusTrackBar")->position(), 50);
        QCOMPARE(stages.psth, 0);
        QVERIFY(f.control<QPushButton>("CreateStimulusButton")->isEnabled());
    }
};

SORRELBY_APP_TEST_MAIN(ResetsTest)
#include "test_resets.moc"

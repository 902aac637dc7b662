// Page switching brings outdated results up to date; the stimulus type and
// inversion controls rebuild the stimulus.

#include "app/MainWindow.h"
#include "app/OutputImage.h"
#include "app/ParamEdit.h"
#include "app/TrackBar.h"
#include "support/StageCounter.h"
#include "support/TestMain.h"
#include "support/WindowFixture.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QTabWidget>

using namespace sorrelby;
using sorrelby::test::StageCounter;
using sorrelby::test::WindowFixture;

namespace {

QWidget *page(const WindowFixture &f, const char *name)
{
    return f.control<QWidget>(name);
}

} // namespace

class PageSwitchingTest : public QObject {
    Q_OBJECT

private slots:
    // After a field parameter changed, entering the PSTH page runs the whole
    // chain once and shows the plot.
    void psthPageAfterAFieldChange()
    {
        WindowFixture f;
        TTamsellMainForm &window = f.start();
        f.control<TrackBar>("PeriodTrackBar")->setPosition(12);
        emit f.control<TrackBar>("PeriodTrackBar")->mouseUp();
        QVERIFY(f.sim.PSTHOutdated);
        StageCounter stages(window);

        f.control<QTabWidget>("NeuronPageControl")->setCurrentWidget(page(f, "PSTHTabSheet"));
        QCOMPARE(stages.psth, 1);
        QCOMPARE(stages.stimulus, 1);
        QCOMPARE(stages.neuron, 1);
        QCOMPARE(f.sim.ActivePageNumber, int(pgPSTH));
        QVERIFY(!f.sim.PSTHOutdated);
        QCOMPARE(f.control<OutputImage>("OutputImage")->picture(), f.sim.PSTHBitmap);

        // Current now: entering it again recomputes nothing.
        stages.reset();
        f.control<QTabWidget>("NeuronPageControl")->setCurrentWidget(page(f, "StimulusTabSheet"));
        f.control<QTabWidget>("NeuronPageControl")->setCurrentWidget(page(f, "PSTHTabSheet"));
        QCOMPARE(stages.psth + stages.stimulus + stages.neuron, 0);
    }

    void enteringEachPage_data()
    {
        QTest::addColumn<QString>("pageName");
        QTest::addColumn<int>("number");
        QTest::newRow("receptive field") << "ReceptiveFieldTabSheet" << 1;
        QTest::newRow("stimulus") << "StimulusTabSheet" << 2;
        QTest::newRow("experiment") << "CircularStimulusOfVariableRadiusExperimentTabSheet" << 4;
    }

    // With every stage current, a page shows its stored picture at once.
    void enteringEachPage()
    {
        QFETCH(QString, pageName);
        QFETCH(int, number);
        WindowFixture f("[TamsellDemo]\nActivePage=3\n");
        TTamsellMainForm &window = f.start();
        f.sim.DrawPSTH = false;
        StageCounter stages(window);

        f.control<QTabWidget>("NeuronPageControl")->setCurrentWidget(window.findChild<QWidget *>(pageName));
        QCOMPARE(f.sim.ActivePageNumber, number);
        QCOMPARE(stages.psth + stages.stimulus + stages.neuron, 0);
        const QImage *expected = number == 1 ? &f.sim.ReceptiveFieldBitmap
                                 : number == 2 ? &f.sim.StimulusBitmap
                                               : &f.sim.ExperimentBitmap;
        QCOMPARE(f.control<OutputImage>("OutputImage")->picture(), *expected);
        // Only the Stimulus page switches the PSTH back to drawing.
        QCOMPARE(f.sim.DrawPSTH, number == 2);
    }

    void aboutLeavesPictureAndNumber()
    {
        WindowFixture f("[TamsellDemo]\nActivePage=3\n");
        f.start();
        f.control<TrackBar>("PSTHbeginTrackBar")->setPosition(5);
        const QImage shown = f.control<OutputImage>("OutputImage")->picture();

        f.control<QTabWidget>("NeuronPageControl")->setCurrentWidget(page(f, "AboutTabSheet"));
        QCOMPARE(f.sim.ActivePageNumber, int(pgPSTH));
        QCOMPARE(f.control<OutputImage>("OutputImage")->picture(), shown);
    }

    // A stage that fails while a page is entered: the error reaches the
    // caller, the page number names the entered page, the cursor is back.
    void failingStageRestoresTheCursor()
    {
        WindowFixture f("[TamsellDemo]\nActivePage=2\n");
        TTamsellMainForm &window = f.start();
        f.control<ParamEdit>("SpeedEdit")->setText(QString());
        f.sim.NeuronOutdated = true;

        // The handler's guard shows the error; nothing is thrown through Qt.
        f.control<QTabWidget>("NeuronPageControl")->setCurrentWidget(page(f, "ReceptiveFieldTabSheet"));
        QCOMPARE(f.dialogs.errors, QStringList{QStringLiteral("\"\" is an invalid float")});
        QCOMPARE(f.sim.ActivePageNumber, int(pgReceptiveField));
        QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
    }

    // The busy cursor while a stage runs for the entered page (seen from the
    // coverage message box that the stage opens), the default one after.
    void busyCursorWhileEntering()
    {
        WindowFixture f("[Stimulus]\nStimulusXOffset=240\nRadiusOfStimulus=5\n");
        TTamsellMainForm &window = f.start();
        f.sim.PSTHOutdated = true;
        QList<Qt::CursorShape> shapes;
        f.dialogs.whileBoxOpen = [&](const QString &) { shapes << window.cursor().shape(); };

        f.control<QTabWidget>("NeuronPageControl")->setCurrentWidget(page(f, "PSTHTabSheet"));
        QCOMPARE(shapes, QList<Qt::CursorShape>{Qt::WaitCursor});
        QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
    }

    // The radio buttons act when they become checked, by the user or by code.
    void stimulusType()
    {
        WindowFixture f;
        TTamsellMainForm &window = f.start();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        f.control<QTabWidget>("NeuronPageControl")->setCurrentWidget(page(f, "StimulusTabSheet"));
        f.control<TrackBar>("RotationOfStimulusTrackBar")->setPosition(45);
        StageCounter stages(window);
        const QImage disc = f.sim.StimulusBitmap.copy();

        QTest::mouseClick(f.control<QRadioButton>("GratingStimulusRadioButton"), Qt::LeftButton);
        QCOMPARE(f.sim.StimulusType, int(stGrating));
        QCOMPARE(stages.stimulus, 1);
        QVERIFY(f.sim.PSTHOutdated);
        QVERIFY(f.sim.StimulusBitmap != disc);
        QCOMPARE(f.control<OutputImage>("OutputImage")->picture(), f.sim.StimulusBitmap);
        for (const char *name : {"RotationOfStimulusEdit_Label", "RotationOfStimulusEdit", "RotationOfStimulusTrackBar"})
            QVERIFY2(f.control<QWidget>(name)->isVisible(), name);
        QCOMPARE(f.control<ParamEdit>("RotationOfStimulusEdit")->text(), QStringLiteral("45"));

        f.control<QRadioButton>("CircularStimulusRadioButton")->setChecked(true);
        QCOMPARE(f.sim.StimulusType, int(stCircular));
        QCOMPARE(stages.stimulus, 2);
        for (const char *name : {"RotationOfStimulusEdit_Label", "RotationOfStimulusEdit", "RotationOfStimulusTrackBar"})
            QVERIFY2(f.control<QWidget>(name)->isHidden(), name);
        QCOMPARE(f.sim.StimulusBitmap, disc);
        QCOMPARE(f.sim.StimulusRotationAngle, 45.0);

        // Checked already: nothing runs.
        f.control<QRadioButton>("CircularStimulusRadioButton")->setChecked(true);
        QCOMPARE(stages.stimulus, 2);
    }

    // Toggling the inversion rebuilds the stimulus at once; the PSTH page is
    // recomputed when entered afterwards.
    void inversion()
    {
        WindowFixture f;
        TTamsellMainForm &window = f.start();
        StageCounter stages(window);
        auto *box = f.control<QCheckBox>("InvertedStimulusCheckBox");

        box->setChecked(true);
        QCOMPARE(f.sim.InvertedStimulus, 1);
        QCOMPARE(stages.stimulus, 1);
        QCOMPARE(f.sim.StimulusMap[250 * 500 + 220], 0.0);
        box->setChecked(false);
        QCOMPARE(f.sim.InvertedStimulus, 0);
        QCOMPARE(stages.stimulus, 2);
        QCOMPARE(f.sim.StimulusMap[250 * 500 + 220], 1.0);

        f.control<QTabWidget>("NeuronPageControl")->setCurrentWidget(page(f, "PSTHTabSheet"));
        QCOMPARE(stages.psth, 1);
    }
};

SORRELBY_APP_TEST_MAIN(PageSwitchingTest)
#include "test_page_switching.moc"

// The parameter track bars: moving stores the value and rewrites the edit
// box, releasing runs the parameter's stage, and five bars preview on the
// output picture only.

#include "app/MainWindow.h"
#include "app/OutputImage.h"
#include "app/Previews.h"
#include "app/ParamEdit.h"
#include "app/TrackBar.h"
#include "core/NumberText.h"
#include "support/ExactRadians.h"
#include "support/StageCounter.h"
#include "support/TrackBarGeometry.h"
#include "support/TestMain.h"
#include "support/WindowFixture.h"

#include <QTabWidget>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

using namespace sorrelby;
using sorrelby::test::StageCounter;
using sorrelby::test::WindowFixture;

namespace {

// The page that holds a control.
QWidget *pageOf(QWidget *control, QTabWidget *pages)
{
    // Walks the tab pages in order and returns the first whose widget tree contains the control,
    // or null when no page holds it.
    for (int i = 0; i < pages->count(); ++i) {
        if (pages->widget(i)->isAncestorOf(control))
            return pages->widget(i);
    }
    return nullptr;
}

// The three outdated marks of the simulation, taken as one value so the defaulted equality can
// show that none of them changed.
struct Flags {
    bool neuron;
    bool stimulus;
    bool psth;
    bool operator==(const Flags &) const = default;
};

// Reads the marks in the same order as the fields of Flags: neuron, stimulus, PSTH.
Flags flagsOf(const Simulation &sim)
{
    return {sim.NeuronOutdated, sim.StimulusOutdated, sim.PSTHOutdated};
}

// qRgb gives full alpha, so these compare equal to opaque pixels read back from the pictures.
const QRgb Black = qRgb(0, 0, 0);
const QRgb White = qRgb(255, 255, 255);

} // namespace

// Each slot builds its own WindowFixture, so no window or simulation state carries over from one
// slot to the next.
class TrackBarFamilyTest : public QObject {
    Q_OBJECT

private slots:
    // Each row names a bar, a position, the edit box that bar writes and the text expected there.
    // Decay and time scale count in thousandths: decay 70 reads "0.07", and time scale 1 and 1000
    // read "0.001" and "1".
    void moving_data()
    {
        QTest::addColumn<QString>("bar");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("text");
        QTest::newRow("period") << "PeriodTrackBar" << 12 << "PeriodEdit" << "12";
        QTest::newRow("speed at its left end") << "SpeedTrackBar" << 0 << "SpeedEdit" << "0";
        QTest::newRow("decay in thousandths") << "ExponentialDecayTrackBar" << 70 << "ExponentialDecayEdit" << "0.07";
        QTest::newRow("time scale 0.001") << "TimeScaleTrackBar" << 1 << "TimeScaleEdit" << "0.001";
        QTest::newRow("time scale 1") << "TimeScaleTrackBar" << 1000 << "TimeScaleEdit" << "1";
        QTest::newRow("size through its text") << "RadiusOfStimulusTrackBar" << 50 << "RadiusOfStimulusEdit" << "50";
        QTest::newRow("negative offset") << "StimulusXOffsetTrackBar" << -250 << "StimulusXOffsetEdit" << "-250";
        QTest::newRow("rotation") << "RotationOfStimulusTrackBar" << 30 << "RotationOfStimulusEdit" << "30";
        QTest::newRow("spontaneous") << "SpontaneousActivityTrackBar" << 55 << "SpontaneousActivityEdit" << "55";
        QTest::newRow("bin range begin") << "PSTHbeginTrackBar" << 10 << "PSTHbeginLabeledEdit" << "10";
    }

    // Moving a bar from code stores the value and writes the edit; no stage
    // runs and no stage is marked outdated.
    void moving()
    {
        QFETCH(QString, bar);
        QFETCH(int, position);
        QFETCH(QString, edit);
        QFETCH(QString, text);
        WindowFixture f;
        f.start();
        StageCounter stages(f.window());
        // Taken after start, so the setPosition below is the only thing that could change these
        // marks.
        const Flags flags = flagsOf(f.sim);

        f.window().findChild<TrackBar *>(bar)->setPosition(position);
        QCOMPARE(f.window().findChild<ParamEdit *>(edit)->text(), text);
        // The counter is made after start, so it counts only stages run by the move itself.
        QCOMPARE(stages.neuron + stages.stimulus + stages.psth, 0);
        QVERIFY(flagsOf(f.sim) == flags);
    }

    void movingStoresTheValue()
    {
        WindowFixture f;
        f.start();
        f.control<TrackBar>("ExponentialDecayTrackBar")->setPosition(70);
        // QCOMPARE on doubles is fuzzy, so the exact bits of the result are checked separately
        // below.
        QCOMPARE(f.sim.ExponentialDecay, 0.07);
        f.control<TrackBar>("TimeScaleTrackBar")->setPosition(1);
        QCOMPARE(f.sim.TimeScale, 0.001);
        // Thousandths divide by 1000: position 9 gives the double 9 / 1000,
        // not 9 x 0.001, which differs from it in the last bit.
        f.control<TrackBar>("TimeScaleTrackBar")->setPosition(9);
        QCOMPARE(std::bit_cast<quint64>(f.sim.TimeScale), std::bit_cast<quint64>(9 / 1000.0));
        f.control<TrackBar>("RadiusOfStimulusTrackBar")->setPosition(50);
        QCOMPARE(f.sim.RadiusOfStimulus, 50.0);
        f.control<TrackBar>("StimulusYOffsetTrackBar")->setPosition(-7);
        QCOMPARE(f.sim.StimulusYOffset, -7.0);
        f.control<TrackBar>("RotationOfStimulusTrackBar")->setPosition(30);
        QCOMPARE(f.sim.StimulusRotationAngle, 30.0);
        // Compared bit for bit with a constant for 30 degrees, so the degree-to-radian conversion
        // must give exactly that double.
        QCOMPARE(test::bitsOf(f.sim.StimulusRotationRadians), test::bitsOf(test::RadiansOf30Degrees));
        f.control<TrackBar>("PSTHendTrackBar")->setPosition(100);
        QCOMPARE(f.sim.PSTHEnd, 100);
    }

    // A bar set to where it stands, or to a value that clamps to it, runs
    // nothing: a finer value and its text stay.
    void settingTheSamePosition()
    {
        WindowFixture f;
        f.start();
        TrackBar *period = f.control<TrackBar>("PeriodTrackBar");
        ParamEdit *edit = f.control<ParamEdit>("PeriodEdit");
        // Stores a value that the bar's integer position cannot show, in both the simulation and
        // the edit box, as if it had been typed.
        const auto storeFiner = [&](double value) {
            f.sim.Period = value;
            edit->setText(numberText(value));
        };

        // The period bar already stands at 13 (one Left key from start gives 12), so this call
        // changes nothing and 13.7 stays.
        storeFiner(13.7);
        period->setPosition(13);
        QCOMPARE(f.sim.Period, 13.7);
        QCOMPARE(edit->text(), QStringLiteral("13.7"));

        // Moving to 12 first makes 13 a real change, so the handler overwrites the finer 13.7 with
        // 13 and rewrites its text.
        period->setPosition(12);
        storeFiner(13.7);
        period->setPosition(13);
        QCOMPARE(f.sim.Period, 13.0);
        QCOMPARE(edit->text(), QStringLiteral("13"));

        // At 15, the request for 40 clamps to where the bar already stands, so it counts as no
        // move and 15.5 stays.
        period->setPosition(15);
        storeFiner(15.5);
        period->setPosition(40);
        QCOMPARE(f.sim.Period, 15.5);
        QCOMPARE(edit->text(), QStringLiteral("15.5"));
    }

    void releasing_data()
    {
        QTest::addColumn<QString>("bar");
        QTest::addColumn<int>("neuron");
        QTest::addColumn<int>("stimulus");
        QTest::addColumn<int>("psth");
        // The counts are how often each stage runs on release. Period and decay rerun the neuron
        // stage only, size and rotation also the stimulus stage, time scale all three stages, and
        // the PSTH end bar none.
        QTest::newRow("period: receptive field") << "PeriodTrackBar" << 1 << 0 << 0;
        QTest::newRow("decay: receptive field") << "ExponentialDecayTrackBar" << 1 << 0 << 0;
        QTest::newRow("size: stimulus") << "RadiusOfStimulusTrackBar" << 1 << 1 << 0;
        QTest::newRow("rotation: stimulus") << "RotationOfStimulusTrackBar" << 1 << 1 << 0;
        QTest::newRow("time scale: PSTH") << "TimeScaleTrackBar" << 1 << 1 << 1;
        QTest::newRow("bin range: nothing") << "PSTHendTrackBar" << 0 << 0 << 0;
    }

    // A press and release on the handle, without moving it, runs the stage.
    void releasing()
    {
        QFETCH(QString, bar);
        QFETCH(int, neuron);
        QFETCH(int, stimulus);
        QFETCH(int, psth);
        // Starts from settings text that sets StimulusType to 2, not from the defaults.
        WindowFixture f("[Stimulus]\nStimulusType=2\n");
        TTamsellMainForm &window = f.start();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        TrackBar *trackBar = window.findChild<TrackBar *>(bar);
        auto *pages = f.control<QTabWidget>("NeuronPageControl");
        // Brings the bar's page to the front so the bar is shown and can take the mouse; the next
        // line checks that it is.
        pages->setCurrentWidget(pageOf(trackBar, pages));
        QVERIFY(trackBar->isVisible());
        StageCounter stages(window);
        // Recorded so the test can show that the press and release left the handle where it was.
        const int position = trackBar->position();

        const QPoint handle = sorrelby::test::handleRect(*trackBar).center();
        QTest::mousePress(trackBar, Qt::LeftButton, {}, handle);
        QTest::mouseRelease(trackBar, Qt::LeftButton, {}, handle);
        QCOMPARE(trackBar->position(), position);
        QCOMPARE(stages.neuron, neuron);
        QCOMPARE(stages.stimulus, stimulus);
        QCOMPARE(stages.psth, psth);
    }

    // The keyboard moves the value, the text and the preview, and marks no
    // stage outdated: the picture keeps the earlier result.
    void movingByKeyboard()
    {
        WindowFixture f;
        TTamsellMainForm &window = f.start();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        TrackBar *period = f.control<TrackBar>("PeriodTrackBar");
        period->setFocus();
        StageCounter stages(window);
        // Captured before the key press, so the picture after it can be compared with this one.
        const QImage shown = f.control<OutputImage>("OutputImage")->picture();

        // From the default 13, one Left key gives 12.
        QTest::keyClick(period, Qt::Key_Left);
        QCOMPARE(period->position(), 12);
        QCOMPARE(f.sim.Period, 12.0);
        QCOMPARE(f.control<ParamEdit>("PeriodEdit")->text(), QStringLiteral("12"));
        QCOMPARE(stages.neuron + stages.stimulus + stages.psth, 0);
        QVERIFY(!f.sim.NeuronOutdated && !f.sim.StimulusOutdated && !f.sim.PSTHOutdated);
        QCOMPARE(f.control<OutputImage>("OutputImage")->picture(), shown);
    }

    // The disc's box with the defaults runs x 214..286 and y 184..256: with
    // the first, 1-pixel pen the outline covers exactly those, and with the
    // 2-pixel pen that the range markers leave it reaches one pixel further
    // out. The result pictures stay untouched.
    void stimulusPreviewDisc()
    {
        // create() without start, so no stage has run yet; the edits and the button click below
        // build only the receptive field.
        WindowFixture f;
        f.create();
        f.control<ParamEdit>("DistanceToSomaEdit")->setText(QStringLiteral("18"));
        f.control<ParamEdit>("SpeedEdit")->setText(QStringLiteral("11"));
        f.control<ParamEdit>("PeriodEdit")->setText(QStringLiteral("13"));
        f.window().CreateNeuronButtonClick();
        // A copy, so any drawing on the simulation's own bitmap would show up as a difference.
        const QImage field = f.sim.ReceptiveFieldBitmap.copy();
        OutputImage *output = f.control<OutputImage>("OutputImage");

        // Radius 36 around the centre (250, 220) gives the box 214..286 by 184..256.
        f.control<TrackBar>("RadiusOfStimulusTrackBar")->setPosition(36);
        const QImage thin = output->picture();
        // Black in the preview but not in the field, so the black comes from the outline.
        for (const QPoint edge : {QPoint(214, 220), QPoint(286, 220), QPoint(250, 184), QPoint(250, 256)}) {
            QVERIFY2(thin.pixel(edge) == Black, qPrintable(QStringLiteral("%1,%2").arg(edge.x()).arg(edge.y())));
            QVERIFY(field.pixel(edge) != Black);
        }
        // One pixel outside each edge still equals the field, which shows the 1-pixel pen.
        for (const QPoint outside : {QPoint(213, 220), QPoint(287, 220), QPoint(250, 183), QPoint(250, 257)})
            QCOMPARE(thin.pixel(outside), field.pixel(outside));
        for (const QPoint inside : {QPoint(215, 220), QPoint(285, 220), QPoint(250, 220), QPoint(250, 185)})
            QCOMPARE(thin.pixel(inside), White);
        QCOMPARE(f.sim.ReceptiveFieldBitmap, field);

        // start runs every stage. After that the range markers have set the 2-pixel pen.
        f.start();
        const QImage stimulus = f.sim.StimulusBitmap.copy();
        // Stepping to 35 and back makes 36 a real change, so the preview is redrawn with the wider
        // pen.
        f.control<TrackBar>("RadiusOfStimulusTrackBar")->setPosition(35);
        f.control<TrackBar>("RadiusOfStimulusTrackBar")->setPosition(36);
        const QImage wide = output->picture();
        // The outline now reaches one pixel past the box on the left and at the top.
        QCOMPARE(wide.pixel(213, 220), Black);
        QCOMPARE(wide.pixel(250, 183), Black);
        QCOMPARE(wide.pixel(250, 220), White);
        QCOMPARE(f.sim.ReceptiveFieldBitmap, field);
        QCOMPARE(f.sim.StimulusBitmap, stimulus);

        // Moved to the left edge, the disc is cut by it: box x -36..36.
        f.control<TrackBar>("StimulusXOffsetTrackBar")->setPosition(-250);
        QCOMPARE(output->picture().pixel(0, 220), White);
        QCOMPARE(output->picture().pixel(37, 220), f.sim.ReceptiveFieldBitmap.pixel(37, 220));
    }

    // Values no bar produces must not break the preview.
    void previewOfExtremeValues_data()
    {
        // changedPixels: 0 or more means exactly that many changed pixels, -1 means at least one,
        // -2 means any number.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("xOffset");
        QTest::addColumn<int>("changedPixels");  // -1: some, -2: any number
        QTest::newRow("NaN offset") << 36.0 << nan << 0;
        QTest::newRow("NaN radius") << nan << 0.0 << 0;
        QTest::newRow("infinite radius") << inf << 0.0 << 0;
        QTest::newRow("huge radius") << 1e300 << 0.0 << -2;
        QTest::newRow("far away") << 36.0 << -1e12 << 0;
        QTest::newRow("negative radius") << -20.0 << 0.0 << -1;
    }

    void previewOfExtremeValues()
    {
        QFETCH(double, radius);
        QFETCH(double, xOffset);
        WindowFixture f;
        f.start();
        // Written straight into the simulation, bypassing the bars, so the values can be ones no
        // bar would give.
        f.sim.RadiusOfStimulus = radius;
        f.sim.StimulusXOffset = xOffset;
        f.control<TrackBar>("StimulusYOffsetTrackBar")->setPosition(0);
        const QImage shown = f.control<OutputImage>("OutputImage")->picture();
        QCOMPARE(shown.size(), QSize(500, 500));
        // Outside the box of the disc, and the pen's second pixel around it,
        // the field picture shows unchanged.
        const PixelBox box = stimulusPreviewBox(f.sim);
        int changed = 0;
        for (int y = 0; y < 500; ++y) {
            for (int x = 0; x < 500; ++x) {
                // The box is widened by one pixel on each side for the second pixel of the wide
                // pen.
                const bool inBox = x >= std::min(box.left, box.right) - 1 && x <= std::max(box.left, box.right) + 1
                                   && y >= std::min(box.upper, box.lower) - 1
                                   && y <= std::max(box.upper, box.lower) + 1;
                if (shown.pixel(x, y) != f.sim.ReceptiveFieldBitmap.pixel(x, y)) {
                    ++changed;
                    QVERIFY2(inBox, qPrintable(QStringLiteral("changed outside the box at %1, %2").arg(x).arg(y)));
                }
            }
        }
        QFETCH(int, changedPixels);
        // For -2 neither check runs, so any count passes as long as no change fell outside the
        // box.
        if (changedPixels >= 0)
            QCOMPARE(changed, changedPixels);
        else if (changedPixels == -1)
            QVERIFY(changed > 0);
    }

    // The markers stand on the columns of the two bins, over a copy of the
    // PSTH plot, whatever page is shown.
    void rangeMarkers()
    {
        WindowFixture f;
        f.start();
        const QImage plot = f.sim.PSTHBitmap.copy();
        f.control<TrackBar>("PSTHbeginTrackBar")->setPosition(10);
        const QImage shown = f.control<OutputImage>("OutputImage")->picture();
        const int left = f.sim.PlotLeft;
        // With the plot starting at x 35, bin n sits on column 35 + n. Begin 10 and the default
        // end 30 therefore mark columns 45 and 65.
        QCOMPARE(left, 35);
        for (const int x : {left + 10, left + 30}) {
            QCOMPARE(shown.pixel(x, 5), Black);
            // The top row and the bottom row agree, so the marker runs the full height of the
            // picture.
            QCOMPARE(shown.pixel(x, 499), shown.pixel(x, 0));
            // White in the plot, so the black at row 5 comes from the markers.
            QCOMPARE(plot.pixel(x, 5), White);
        }
        // The column just right of each marker is white, so each marker is one pixel wide.
        QCOMPARE(shown.pixel(left + 11, 5), White);
        QCOMPARE(shown.pixel(left + 31, 5), White);
        QCOMPARE(f.sim.PSTHBitmap, plot);

        // Begin above end is drawn as it stands.
        f.control<TrackBar>("PSTHbeginTrackBar")->setPosition(150);
        QCOMPARE(f.control<OutputImage>("OutputImage")->picture().pixel(left + 150, 5), Black);
        QCOMPARE(f.sim.PSTHBegin, 150);
    }

    // The experiment calls the two range handlers after swapping the bars.
    void rangeHandlersCalledDirectly()
    {
        WindowFixture f;
        f.start();
        f.control<TrackBar>("PSTHbeginTrackBar")->setPosition(40);
        // Zeroed first, so the check shows that the handler reads its value back from the bar.
        f.sim.PSTHBegin = 0;
        f.window().PSTHbeginTrackBarChange();
        QCOMPARE(f.sim.PSTHBegin, 40);
        QCOMPARE(f.control<ParamEdit>("PSTHbeginLabeledEdit")->text(), QStringLiteral("40"));
        f.sim.PSTHEnd = 0;
        // The end bar still stands at 30, so the handler restores 30 from it.
        f.window().PSTHendTrackBarChange();
        QCOMPARE(f.sim.PSTHEnd, 30);
    }
};

// Runs the slots in order; the moc include that follows supplies the Q_OBJECT code for this class,
// which is declared in the .cpp file.
SORRELBY_APP_TEST_MAIN(TrackBarFamilyTest)
#include "test_track_bar_family.moc"

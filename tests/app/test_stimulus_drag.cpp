// Dragging the stimulus on the output picture with the mouse: the mode chosen
// while hovering, the preview while the button is held, and the commit through
// the track bars on release.

#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/OutputImage.h"
#include "app/ParamEdit.h"
#include "app/TrackBar.h"
#include "core/Stages.h"
#include "io/IniFile.h"
#include "support/StageCounter.h"
#include "support/TestMain.h"
#include "support/WindowFixture.h"

#include <QScopeGuard>
#include <QTabWidget>

using namespace sorrelby;
using sorrelby::test::StageCounter;
using sorrelby::test::WindowFixture;

namespace {

constexpr int StimulusTab = 1;
constexpr int PSTHTab = 3;

const QRgb White = qRgb(255, 255, 255);
const QRgb Black = qRgb(0, 0, 0);

// A shown window on the Stimulus page. With the defaults the stimulus disc
// has radius 36 around the pixel (250, 220).
struct DragWindow : WindowFixture {
    explicit DragWindow(const QByteArray &settings = QByteArray())
        : WindowFixture(settings)
    {
        start().show();
        exposed = QTest::qWaitForWindowExposed(&window());
        pages()->setCurrentIndex(StimulusTab);
        // Park the pointer outside the window, so that the first hover
        // enters the picture.
        QCursor::setPos(window().mapToGlobal(QPoint(-50, -50)));
    }

    bool exposed = false;

    OutputImage *output() const { return control<OutputImage>("OutputImage"); }
    QTabWidget *pages() const { return control<QTabWidget>("NeuronPageControl"); }
    const StimulusDragState &drag() { return window().stimulusDrag(); }
    Qt::CursorShape cursor() const { return output()->cursor().shape(); }

    void hover(QPoint at) { QTest::mouseMove(output(), at); }
    void press(QPoint at) { QTest::mousePress(output(), Qt::LeftButton, {}, at); }
    void dragTo(QPoint at) { QTest::mouseMove(output(), at); }
    void release(QPoint at) { QTest::mouseRelease(output(), Qt::LeftButton, {}, at); }
    void click(QPoint at) { QTest::mouseClick(output(), Qt::LeftButton, {}, at); }
};

bool idle(const StimulusDragState &drag)
{
    return !drag.MovingStimulus && !drag.ResizingStimulus && !drag.MoveStarted && !drag.ResizeStarted;
}

// The stimulus picture that the stages make of the same values on their own.
QImage stimulusBuiltDirectly(const Simulation &from)
{
    Simulation sim = makeDefaultSimulation();
    sim.DistanceToSoma = from.DistanceToSoma;
    sim.Speed = from.Speed;
    sim.Period = from.Period;
    sim.ExponentialDecay = from.ExponentialDecay;
    sim.RadiusOfStimulus = from.RadiusOfStimulus;
    sim.StimulusXOffset = from.StimulusXOffset;
    sim.StimulusYOffset = from.StimulusYOffset;
    sim.StimulusType = from.StimulusType;
    sim.StimulusRotationRadians = from.StimulusRotationRadians;
    sim.InvertedStimulus = from.InvertedStimulus;
    buildReceptiveField(sim, neuronTextsOf(sim));
    buildStimulus(sim);
    return sim.StimulusBitmap;
}

using Points = QList<QPoint>;

} // namespace

class StimulusDragTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        auto *application = qobject_cast<Application *>(qApp);
        QVERIFY(application);
        application->setErrorDialogs(nullptr);
    }

    void zones_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("shape");
        QTest::addColumn<bool>("moving");
        QTest::addColumn<bool>("resizing");
        const QByteArray none;
        QTest::newRow("centre") << none << QPoint(250, 220) << int(Qt::SizeAllCursor) << true << false;
        QTest::newRow("distance R - 10 is inner") << none << QPoint(276, 220) << int(Qt::SizeAllCursor) << true
                                                  << false;
        QTest::newRow("just past R - 10 is rim") << none << QPoint(277, 220) << int(Qt::SizeHorCursor) << false
                                                 << true;
        QTest::newRow("distance R is rim") << none << QPoint(286, 220) << int(Qt::SizeHorCursor) << false << true;
        QTest::newRow("past R is outside") << none << QPoint(287, 220) << int(Qt::ArrowCursor) << false << false;
        QTest::newRow("rim above") << none << QPoint(250, 187) << int(Qt::SizeVerCursor) << false << true;
        QTest::newRow("rim below") << none << QPoint(250, 253) << int(Qt::SizeVerCursor) << false << true;
        QTest::newRow("rim left") << none << QPoint(217, 220) << int(Qt::SizeHorCursor) << false << true;
        QTest::newRow("rim upper right") << none << QPoint(273, 197) << int(Qt::SizeBDiagCursor) << false << true;
        QTest::newRow("rim lower left") << none << QPoint(227, 243) << int(Qt::SizeBDiagCursor) << false << true;
        QTest::newRow("rim upper left") << none << QPoint(227, 197) << int(Qt::SizeFDiagCursor) << false << true;
        QTest::newRow("rim lower right") << none << QPoint(273, 243) << int(Qt::SizeFDiagCursor) << false << true;
        // 29 degrees from the vertical is still north-south, 31 diagonal.
        QTest::newRow("rim 29 degrees off the vertical")
            << none << QPoint(250 + 16, 220 - 29) << int(Qt::SizeVerCursor) << false << true;
        QTest::newRow("rim 31 degrees off the vertical")
            << none << QPoint(250 + 18, 220 - 29) << int(Qt::SizeBDiagCursor) << false << true;
        const QByteArray small("[Stimulus]\nRadiusOfStimulus=5\n");
        QTest::newRow("R below 10: the centre is rim") << small << QPoint(250, 220) << int(Qt::SizeVerCursor)
                                                       << false << true;
        const QByteArray zero("[Stimulus]\nRadiusOfStimulus=0\n");
        QTest::newRow("R 0: the centre pixel is rim") << zero << QPoint(250, 220) << int(Qt::SizeVerCursor)
                                                      << false << true;
        QTest::newRow("R 0: next to it is outside") << zero << QPoint(251, 220) << int(Qt::ArrowCursor) << false
                                                    << false;
        const QByteArray moved("[Stimulus]\nStimulusXOffset=-100.5\nStimulusYOffset=-20.5\n");
        QTest::newRow("offsets round down: centre (149, 271)")
            << moved << QPoint(149 + 36, 271) << int(Qt::SizeHorCursor) << false << true;
    }

    // Hovering chooses the mode by the zone under the pointer and shapes the
    // pointer; nothing else changes.
    void zones()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QPoint, at);
        QFETCH(int, shape);
        QFETCH(bool, moving);
        QFETCH(bool, resizing);
        DragWindow f(settings);
        QVERIFY(f.exposed);
        const QImage shown = f.output()->picture();
        StageCounter stages(f.window());

        f.hover(at);

        QCOMPARE(int(f.cursor()), shape);
        QCOMPARE(f.drag().MovingStimulus, moving);
        QCOMPARE(f.drag().ResizingStimulus, resizing);
        QVERIFY(!f.drag().MoveStarted && !f.drag().ResizeStarted);
        QCOMPARE(f.output()->picture(), shown);
        QCOMPARE(stages.neuron + stages.stimulus + stages.psth, 0);
    }

    void commit_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<Points>("hovers");
        QTest::addColumn<Points>("drags");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<double>("xOffset");
        QTest::addColumn<double>("yOffset");
        QTest::addColumn<double>("radius");
        const QByteArray none;
        // Clicks: a press and release where the last hover left the pointer.
        QTest::newRow("click on the inner part moves the centre there")
            << none << Points{{260, 225}} << Points{} << QPoint(260, 225) << 10.0 << 25.0 << 36.0;
        // 30 right of and 5 below the centre: distance 30.41.
        QTest::newRow("click on the rim resizes to the distance rounded down")
            << none << Points{{280, 225}} << Points{} << QPoint(280, 225) << 0.0 << 30.0 << 30.0;
        QTest::newRow("leaving over the rim, then a click outside resizes")
            << none << Points{{250, 220}, {280, 220}, {300, 220}} << Points{} << QPoint(300, 220) << 0.0 << 30.0
            << 50.0;
        QTest::newRow("leaving with no move on the rim keeps moving")
            << none << Points{{250, 220}, {300, 220}} << Points{} << QPoint(300, 220) << 50.0 << 30.0 << 36.0;
        QTest::newRow("no mode chosen: only the stimulus is rebuilt")
            << none << Points{} << Points{} << QPoint(10, 10) << 0.0 << 30.0 << 36.0;
        QTest::newRow("R below 10: a click near the centre resizes")
            << QByteArray("[Stimulus]\nRadiusOfStimulus=5\n") << Points{{253, 223}} << Points{}
            << QPoint(253, 223) << 0.0 << 30.0 << 4.0;
        // The release resizes by the distance of the last move, not its own.
        QTest::newRow("a release away from the last move")
            << none << Points{{280, 225}} << Points{} << QPoint(400, 400) << 0.0 << 30.0 << 30.0;
        // Drags: pressed at the last hover, moved with the button held.
        QTest::newRow("R 0 grows from the centre pixel")
            << QByteArray("[Stimulus]\nRadiusOfStimulus=0\n") << Points{{250, 220}} << Points{{262, 225}}
            << QPoint(262, 225) << 0.0 << 30.0 << 13.0;
        QTest::newRow("resizing beyond the bar's end stops at 600")
            << none << Points{{280, 220}} << Points{{-1000, 220}} << QPoint(-1000, 220) << 0.0 << 30.0 << 600.0;
        QTest::newRow("grating moves alike")
            << QByteArray("[Stimulus]\nStimulusType=2\nStimulusRotationAngle=30\n") << Points{{260, 225}}
            << Points{{300, 250}} << QPoint(300, 250) << 50.0 << 0.0 << 36.0;
        QTest::newRow("grating resizes alike")
            << QByteArray("[Stimulus]\nStimulusType=2\nStimulusRotationAngle=30\n") << Points{{280, 225}}
            << Points{{300, 250}} << QPoint(300, 250) << 0.0 << 30.0 << 58.0;
    }

    // The release commits: the bars take the new values, the stimulus is
    // rebuilt once and shown, and the drag state is cleared.
    void commit()
    {
        QFETCH(QByteArray, settings);
        QFETCH(Points, hovers);
        QFETCH(Points, drags);
        QFETCH(QPoint, at);
        QFETCH(double, xOffset);
        QFETCH(double, yOffset);
        QFETCH(double, radius);
        DragWindow f(settings);
        QVERIFY(f.exposed);
        for (const QPoint &point : hovers)
            f.hover(point);
        StageCounter stages(f.window());

        f.press(hovers.isEmpty() ? at : hovers.last());
        for (const QPoint &point : drags)
            f.dragTo(point);
        f.release(at);

        QCOMPARE(f.sim.StimulusXOffset, xOffset);
        QCOMPARE(f.sim.StimulusYOffset, yOffset);
        QCOMPARE(f.sim.RadiusOfStimulus, radius);
        QCOMPARE(f.control<TrackBar>("StimulusXOffsetTrackBar")->position(), int(xOffset));
        QCOMPARE(f.control<TrackBar>("StimulusYOffsetTrackBar")->position(), int(yOffset));
        QCOMPARE(f.control<TrackBar>("RadiusOfStimulusTrackBar")->position(), int(radius));
        QCOMPARE(f.control<ParamEdit>("RadiusOfStimulusEdit")->text(), QString::number(radius));
        QCOMPARE(stages.stimulus, 1);
        QCOMPARE(stages.neuron, 1);
        QCOMPARE(stages.psth, 0);
        QVERIFY(f.sim.PSTHOutdated);
        QVERIFY(idle(f.drag()));
        QCOMPARE(f.cursor(), Qt::ArrowCursor);
        QCOMPARE(f.sim.StimulusBitmap, stimulusBuiltDirectly(f.sim));
        QCOMPARE(f.output()->picture(), f.sim.StimulusBitmap);
    }

    // Moving with the button held shows the disc under the pointer over the
    // field; the mode stays move when the pointer crosses the rim, and only
    // the release changes the stimulus.
    void moveDrag()
    {
        DragWindow f;
        QVERIFY(f.exposed);
        const QImage stimulusBefore = f.sim.StimulusBitmap;
        f.hover({250, 220});
        f.press({250, 220});
        f.dragTo({300, 300});

        const QImage preview = f.output()->picture();
        QCOMPARE(preview.pixel(300, 300), White);
        // The disc's box runs from 264 to 336: the outline in the current
        // pen, the field beyond it.
        QCOMPARE(preview.pixel(264, 300), Black);
        QCOMPARE(preview.pixel(260, 300), f.sim.ReceptiveFieldBitmap.pixel(260, 300));
        QCOMPARE(preview.pixel(250, 220), f.sim.ReceptiveFieldBitmap.pixel(250, 220));
        QVERIFY(f.drag().MovingStimulus && f.drag().MoveStarted);
        QCOMPARE(f.sim.StimulusXOffset, 0.0);
        QCOMPARE(f.sim.StimulusBitmap, stimulusBefore);

        // On the old rim: the pointer says resize, the mode stays move.
        f.dragTo({280, 220});
        QCOMPARE(f.cursor(), Qt::SizeHorCursor);
        QVERIFY(f.drag().MovingStimulus && !f.drag().ResizingStimulus);

        f.release({320, 300});
        QCOMPARE(f.sim.StimulusXOffset, 70.0);
        QCOMPARE(f.sim.StimulusYOffset, -50.0);
        QVERIFY(idle(f.drag()));
        QCOMPARE(f.sim.StimulusBitmap, stimulusBuiltDirectly(f.sim));
    }

    // Resizing grows the disc around its centre through the pointer, also
    // beyond the old rim and back over the inner part.
    void resizeDrag()
    {
        DragWindow f;
        QVERIFY(f.exposed);
        f.hover({280, 220});
        f.press({280, 220});
        f.dragTo({350, 220});

        // Radius 100 around (250, 220): the box from 150 to 350.
        const QImage preview = f.output()->picture();
        QCOMPARE(preview.pixel(340, 220), White);
        QCOMPARE(preview.pixel(250, 125), White);
        QCOMPARE(preview.pixel(350, 220), Black);
        QCOMPARE(preview.pixel(354, 220), f.sim.ReceptiveFieldBitmap.pixel(354, 220));
        QVERIFY(f.drag().ResizingStimulus && f.drag().ResizeStarted);
        QCOMPARE(f.sim.RadiusOfStimulus, 36.0);

        f.dragTo({255, 220});
        QCOMPARE(f.cursor(), Qt::SizeAllCursor);
        QVERIFY(f.drag().ResizingStimulus && !f.drag().MovingStimulus);

        f.dragTo({250, 131});
        f.release({250, 131});
        QCOMPARE(f.sim.RadiusOfStimulus, 89.0);
        QCOMPARE(f.sim.StimulusXOffset, 0.0);
        QCOMPARE(f.sim.StimulusBitmap, stimulusBuiltDirectly(f.sim));
    }

    // Hovering elsewhere than on the Stimulus page does nothing; the release
    // still commits the mode chosen there and rebuilds the stimulus. The
    // offset bars that move draw their preview over the field as always.
    void releaseOnAnotherPage()
    {
        DragWindow f;
        QVERIFY(f.exposed);
        f.hover({260, 225});
        f.pages()->setCurrentIndex(PSTHTab);
        const QImage shown = f.output()->picture();
        f.hover({280, 225});
        QVERIFY(f.drag().MovingStimulus && !f.drag().ResizingStimulus);
        StageCounter stages(f.window());

        f.click({100, 100});

        QCOMPARE(f.sim.StimulusXOffset, -150.0);
        QCOMPARE(f.sim.StimulusYOffset, 150.0);
        QCOMPARE(stages.stimulus, 1);
        QVERIFY(idle(f.drag()));
        QCOMPARE(f.sim.StimulusBitmap, stimulusBuiltDirectly(f.sim));
        const QImage after = f.output()->picture();
        QVERIFY(after != shown);
        QCOMPARE(after.pixel(100, 100), White);
        QCOMPARE(after.pixel(10, 10), f.sim.ReceptiveFieldBitmap.pixel(10, 10));
    }

    void releaseBeyondThePicture_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<double>("xOffset");
        QTest::addColumn<double>("yOffset");
        QTest::addColumn<int>("xBar");
        QTest::addColumn<int>("yBar");
        QTest::newRow("bars clamp, their handlers store the ends")
            << QByteArray() << QPoint(250, 220) << QPoint(-400, 900) << -250.0 << -250.0 << -250 << -250;
        // The X bar stands at its end already: it does not move, its handler
        // does not run, and the offset keeps the value beyond the range.
        QTest::newRow("a bar at its end keeps the offset beyond it")
            << QByteArray("[Stimulus]\nStimulusXOffset=-250\n") << QPoint(5, 220) << QPoint(-400, 220) << -650.0
            << 30.0 << -250 << 30;
        QTest::newRow("far outside the window, clamped")
            << QByteArray() << QPoint(250, 220) << QPoint(30000, 40000) << 250.0 << -250.0 << 250 << -250;
        QTest::newRow("far outside the window, a bar at its end")
            << QByteArray("[Stimulus]\nStimulusXOffset=-250\n") << QPoint(5, 220) << QPoint(-30000, 220)
            << -30250.0 << 30.0 << -250 << 30;
    }

    // A move released beyond the picture (the button held while leaving it):
    // the bars clamp; an offset they cannot take still builds a stimulus
    // (centred off the grid) and is written to the settings at close.
    void releaseBeyondThePicture()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(double, xOffset);
        QFETCH(double, yOffset);
        QFETCH(int, xBar);
        QFETCH(int, yBar);
        DragWindow f(settings);
        QVERIFY(f.exposed);
        f.hover(from);
        QVERIFY(f.drag().MovingStimulus);
        f.press(from);
        f.dragTo(to);
        f.release(to);

        QCOMPARE(f.sim.StimulusXOffset, xOffset);
        QCOMPARE(f.sim.StimulusYOffset, yOffset);
        QCOMPARE(f.control<TrackBar>("StimulusXOffsetTrackBar")->position(), xBar);
        QCOMPARE(f.control<TrackBar>("StimulusYOffsetTrackBar")->position(), yBar);
        QCOMPARE(f.sim.StimulusBitmap, stimulusBuiltDirectly(f.sim));

        QVERIFY(f.window().close());
        QVERIFY(f.dialogs.errors.isEmpty());
        IniFile written(f.settingsPath);
        // A value equal to its default may be left out of the file.
        QCOMPARE(written.readFloat(QStringLiteral("Stimulus"), QStringLiteral("StimulusXOffset"), 0.0), xOffset);
        QCOMPARE(written.readFloat(QStringLiteral("Stimulus"), QStringLiteral("StimulusYOffset"), 30.0), yOffset);
    }

    // An unreadable field edit fails the stimulus stage of the release: the
    // error is shown and the drag state stays, so the next release commits
    // the same mode again.
    void stageErrorKeepsTheDragState()
    {
        DragWindow f;
        QVERIFY(f.exposed);
        auto *application = qobject_cast<Application *>(qApp);
        application->setErrorDialogs(&f.dialogs);
        const auto detach = qScopeGuard([&] { application->setErrorDialogs(nullptr); });
        auto *speed = f.control<ParamEdit>("SpeedEdit");
        speed->setText(QStringLiteral("abc"));
        f.hover({260, 225});
        f.press({260, 225});
        f.dragTo({270, 230});

        f.release({270, 230});

        QCOMPARE(f.dialogs.errors, QStringList{QStringLiteral("\"abc\" is an invalid float")});
        QCOMPARE(f.sim.StimulusXOffset, 20.0);
        QVERIFY(f.drag().MovingStimulus && f.drag().MoveStarted);
        QVERIFY(f.control<QWidget>("CreateStimulusButton")->isEnabled());

        speed->setText(QStringLiteral("11"));
        f.click({200, 200});
        QCOMPARE(f.dialogs.errors.size(), 1);
        QCOMPARE(f.sim.StimulusXOffset, -50.0);
        QCOMPARE(f.sim.StimulusYOffset, 50.0);
        QVERIFY(idle(f.drag()));
        QCOMPARE(f.sim.StimulusBitmap, stimulusBuiltDirectly(f.sim));
    }
};

SORRELBY_APP_TEST_MAIN(StimulusDragTest)
#include "test_stimulus_drag.moc"

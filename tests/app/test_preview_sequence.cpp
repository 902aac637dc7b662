// The output picture during a run of previews, as the experiment's steps and
// the stimulus bars draw them: showing the same background again copies back
// only what the previous preview drew. Whatever the sequence, the picture
// must equal a fresh copy of the background with the last preview alone.

#include "app/OutputImage.h"
#include "app/Previews.h"
#include "core/Simulation.h"
#include "core/Stages.h"
#include "support/TestMain.h"

#include <QPainter>

#include <functional>
#include <vector>

using namespace sorrelby;

namespace {

const CoverageNotice noNotice = [](const QString &) {};

// The last preview drawn alone on a fresh output picture, with the pen the
// sequence left.
QImage freshPreview(const QImage &background, const PixelBox &box, const QPen &pen)
{
    OutputImage fresh;
    fresh.setPicture(background);
    fresh.pen() = pen;
    drawPreviewDisc(fresh, background, box);
    return fresh.picture();
}

} // namespace

class PreviewSequenceTest : public QObject {
    Q_OBJECT

private slots:
    // Each sequence also with the repaints held, as during the experiment,
    // where a preview is drawn only once it is looked at: at a frame, when the
    // hold is handed over, most previews go unseen, some are drawn.
    void sequenceLeavesTheLastPreviewAlone_data()
    {
        QTest::addColumn<int>("sequence");
        QTest::addColumn<bool>("held");
        const char *const names[] = {"growing disc",
                                     "growing, then dragged back",
                                     "moving disc, partly off the picture",
                                     "range markers, then discs with their wide pen",
                                     "background written between two previews",
                                     "huge disc, then a small one",
                                     "growing with frames between, then dragged back"};
        for (int sequence = 0; sequence < 7; ++sequence) {
            QTest::newRow(names[sequence]) << sequence << false;
            QTest::addRow("%s, repaints held", names[sequence]) << sequence << true;
        }
    }

    void sequenceLeavesTheLastPreviewAlone()
    {
        QFETCH(int, sequence);
        QFETCH(bool, held);
        Simulation sim = makeDefaultSimulation();
        runChainHeadless(sim, noNotice);
        OutputImage output;
        output.setPicture(sim.ReceptiveFieldBitmap);
        output.setRepaintsHeld(held);

        auto centred = [](std::int64_t r) { return PixelBox{250 - r, 250 - r, 250 + r, 250 + r}; };
        std::vector<std::function<void()>> steps;
        PixelBox last{};
        auto disc = [&](PixelBox box) {
            steps.push_back([&, box] {
                drawPreviewDisc(output, sim.ReceptiveFieldBitmap, box);
                last = box;
            });
        };
        switch (sequence) {
        case 0:
            for (int r = 0; r < 60; ++r)
                disc(centred(r));
            break;
        case 1:
            for (int r = 0; r < 60; ++r)
                disc(centred(r));
            disc(centred(7));
            break;
        case 2:
            for (int x = -40; x < 560; x += 37)
                disc({x - 30, 400 - 30, x + 30, 400 + 30});
            break;
        case 3:
            steps.push_back([&] { drawRangeMarkers(output, sim); });
            for (int r = 10; r < 30; ++r)
                disc(centred(r));
            break;
        case 4:
            disc(centred(50));
            steps.push_back([&] {
                QPainter painter(&sim.ReceptiveFieldBitmap);
                painter.fillRect(100, 100, 300, 300, Qt::magenta);
            });
            disc(centred(20));
            break;
        case 5:
            disc({-1000000, -1000000, 1000000, 1000000});
            disc(centred(3));
            break;
        case 6:
            for (int r = 0; r < 60; ++r) {
                disc(centred(r));
                if (r % 7 == 0)
                    steps.push_back([&] {
                        output.setRepaintsHeld(false);
                        output.setRepaintsHeld(held);
                    });
            }
            disc(centred(7));
            break;
        }
        for (const auto &step : steps)
            step();

        // The picture is read before anything else can draw what is put off.
        const QImage shown = output.picture();
        QCOMPARE(shown, freshPreview(sim.ReceptiveFieldBitmap, last, output.pen()));
        output.setRepaintsHeld(false);
        QCOMPARE(output.picture(), shown);
    }

    // A result picture shown after previews replaces them entirely.
    void anotherPictureReplacesThePreviews()
    {
        Simulation sim = makeDefaultSimulation();
        runChainHeadless(sim, noNotice);
        OutputImage output;
        drawPreviewDisc(output, sim.ReceptiveFieldBitmap, {200, 200, 300, 300});
        output.setPicture(sim.StimulusBitmap);
        QCOMPARE(output.picture(), sim.StimulusBitmap);
        output.setPicture(sim.ReceptiveFieldBitmap);
        QCOMPARE(output.picture(), sim.ReceptiveFieldBitmap);
    }
};

SORRELBY_APP_TEST_MAIN(PreviewSequenceTest)
#include "test_preview_sequence.moc"

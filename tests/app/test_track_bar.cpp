// The track bar's rules, on which every handler that moves a bar relies.

#include "app/TrackBar.h"
#include "support/TestMain.h"
#include "support/TrackBarGeometry.h"

#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>

#include <limits>

using sorrelby::TrackBar;

namespace {

// A bar that records its signals in order, with the position seen by each
// change handler.
struct RecordingBar : TrackBar {
    RecordingBar()
    {
        setGeometry(0, 0, 300, 46);
        connect(this, &TrackBar::changed, this, [this] { events << QStringLiteral("changed %1").arg(position()); });
        connect(this, &TrackBar::mouseUp, this, [this] { events << QStringLiteral("mouseUp"); });
    }

    QPoint handleCentre() const { return sorrelby::test::handleRect(*this).center(); }

    QStringList events;
};

// The application's style, counting the tick lines it is asked to draw: one
// at min and one every interval up to max, and one at max where a step lands
// one past it. Tick marks beyond a million are counted but not drawn: drawing
// them would hold the test for minutes.
class TickCountingStyle : public QProxyStyle {
public:
    TickCountingStyle()
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
    {
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        const auto *slider = qstyleoption_cast<const QStyleOptionSlider *>(option);
        if (control != CC_Slider || !slider || !(slider->subControls & SC_SliderTickmarks)) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const long long positions = (long long)slider->maximum - slider->minimum;
        const long long interval = std::max(slider->tickInterval, 1);
        const long long lines = positions / interval + 1 + (interval > 1 && (positions + 1) % interval == 0);
        ticksAsked += lines;
        QStyleOptionSlider drawn = *slider;
        if (lines > 1000000)
            drawn.subControls &= ~SC_SliderTickmarks;
        QProxyStyle::drawComplexControl(control, &drawn, painter, widget);
    }

    mutable long long ticksAsked = 0;
};

void showRange(QSlider &slider, int min, int max, int interval, int width, int position)
{
    slider.setTickInterval(interval);
    slider.setRange(min, max);
    slider.setValue(position);
    slider.resize(width, 46);
}

} // namespace

class TrackBarTest : public QObject {
    Q_OBJECT

private slots:
    void settingFromCode_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("set");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("new position") << 5 << 7 << QStringList{"changed 7"};
        QTest::newRow("same position") << 5 << 5 << QStringList{};
        QTest::newRow("clamped to max") << 5 << 40 << QStringList{"changed 10"};
        QTest::newRow("clamped to where it stands") << 10 << 40 << QStringList{};
        QTest::newRow("clamped to min") << 5 << -3 << QStringList{"changed 0"};
    }

    // Range 0..10. The change handler has run, once, before setPosition returns.
    void settingFromCode()
    {
        QFETCH(int, start);
        QFETCH(int, set);
        QFETCH(QStringList, events);
        RecordingBar bar;
        bar.setMax(10);
        bar.setPosition(start);
        bar.events.clear();

        bar.setPosition(set);
        QCOMPARE(bar.events, events);
        QCOMPARE(bar.position(), std::clamp(set, 0, 10));
    }

    void rangeChangesClampSilently()
    {
        RecordingBar bar;
        bar.setMax(100);
        bar.setPosition(50);
        bar.events.clear();

        bar.setMax(30);
        QCOMPARE(bar.position(), 30);
        bar.setMin(40);
        QCOMPARE(bar.position(), 40);
        QCOMPARE(bar.min(), 40);
        bar.setFrequency(5);
        QCOMPARE(bar.frequency(), 5);
        QVERIFY(bar.events.isEmpty());

        // Signals are not left blocked: the next move is reported.
        bar.setMax(60);
        bar.setPosition(60);
        QCOMPARE(bar.events, QStringList{"changed 60"});
    }

    void pressAndReleaseWithoutMovingGivesOneMouseUp_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("left") << Qt::LeftButton;
        QTest::newRow("right") << Qt::RightButton;
        QTest::newRow("middle") << Qt::MiddleButton;
    }

    void pressAndReleaseWithoutMovingGivesOneMouseUp()
    {
        QFETCH(Qt::MouseButton, button);
        RecordingBar bar;
        bar.setMax(100);
        bar.setPosition(50);
        bar.show();
        bar.events.clear();

        const QPoint handle = bar.handleCentre();
        QTest::mousePress(&bar, button, {}, handle);
        QTest::mouseRelease(&bar, button, {}, handle);
        QCOMPARE(bar.events, QStringList{"mouseUp"});
    }

    // A click on the groove away from the handle moves the bar; the release
    // comes after the last change.
    void grooveClickChangesBeforeMouseUp()
    {
        RecordingBar bar;
        bar.setMax(100);
        bar.show();
        bar.events.clear();

        const QPoint groove(bar.width() - 10, bar.handleCentre().y());
        QTest::mousePress(&bar, Qt::LeftButton, {}, groove);
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, groove);
        QVERIFY(bar.events.size() >= 2);
        QCOMPARE(bar.events.last(), QStringLiteral("mouseUp"));
        QCOMPARE(bar.events.count(QStringLiteral("mouseUp")), 1);
        QVERIFY(bar.position() > 0);
    }

    void keyboardChangesWithoutMouseUp()
    {
        RecordingBar bar;
        bar.setMax(10);
        bar.setPosition(5);
        bar.events.clear();

        QTest::keyClick(&bar, Qt::Key_Right);
        QTest::keyClick(&bar, Qt::Key_Left);
        QTest::keyClick(&bar, Qt::Key_Left);
        QCOMPARE(bar.events, (QStringList{"changed 6", "changed 5", "changed 4"}));
    }

    // The bar looks exactly as a plain slider that draws a tick at every
    // position, and asks its style for no more tick lines than it has pixels,
    // however many positions it has and wherever they lie in the int range.
    // Ticks spaced wider than one position are drawn as they are.
    void ticksPaintAsAtEveryPosition_data()
    {
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        const int intMin = std::numeric_limits<int>::min();
        const int intMax = std::numeric_limits<int>::max();
        const auto ltr = Qt::LeftToRight;
        QTest::newRow("fewer positions than pixels") << 0 << 100 << 1 << 500 << 33 << true << ltr;
        QTest::newRow("a tick every 50 of 1000 positions") << 0 << 1000 << 50 << 484 << 333 << true << ltr;
        QTest::newRow("handle at the end") << 0 << 2000 << 1 << 500 << 2000 << true << ltr;
        QTest::newRow("round") << 0 << 60000 << 1 << 505 << 20000 << true << ltr;
        QTest::newRow("round, disabled") << 0 << 67540 << 1 << 484 << 22513 << false << ltr;
        QTest::newRow("max + 1 has a divisor") << 0 << 67542 << 1 << 505 << 22514 << true << ltr;
        QTest::newRow("prime") << 0 << 65537 << 1 << 505 << 21845 << true << ltr;
        QTest::newRow("prime, successor twice a prime") << 0 << 300193 << 1 << 505 << 100064 << true << ltr;
        QTest::newRow("max and max + 1 prime to small steps") << 0 << 1000002 << 1 << 300 << 333334 << true << ltr;
        // Past half a million positions the style places them in floating
        // point, and max's column can come out one short of the last.
        QTest::newRow("max one column short") << 0 << 524288 << 1 << 505 << 174762 << true << ltr;
        QTest::newRow("max one column short, right to left")
            << 0 << 524288 << 1 << 505 << 174762 << true << Qt::RightToLeft;
        QTest::newRow("negative minimum") << -30000 << 30001 << 1 << 505 << 0 << true << ltr;
        QTest::newRow("min at the int limit") << intMin << intMin + 60000 << 1 << 505 << intMin + 20000 << true << ltr;
        QTest::newRow("max at the int limit") << intMax - 60000 << intMax << 1 << 505 << intMax << true << ltr;
        QTest::newRow("fewer positions than pixels, max at the int limit")
            << intMax - 100 << intMax << 1 << 500 << intMax - 67 << true << ltr;
    }

    void ticksPaintAsAtEveryPosition()
    {
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(int, interval);
        QFETCH(int, width);
        QFETCH(int, position);
        QFETCH(bool, enabled);
        QFETCH(Qt::LayoutDirection, direction);
        TickCountingStyle style;
        TrackBar bar;
        bar.setStyle(&style);
        QSlider plain(Qt::Horizontal);
        plain.setTickPosition(QSlider::TicksBelow);
        // Qt's own slider draws no ticks at all when max is the largest int
        // (its loop runs to max + 1); as many positions from 0 look as such a
        // bar should.
        const int shift = max == std::numeric_limits<int>::max() ? min : 0;
        showRange(bar, min, max, interval, width, position);
        showRange(plain, min - shift, max - shift, interval, width, position - shift);
        for (QSlider *slider : {static_cast<QSlider *>(&bar), &plain}) {
            slider->setEnabled(enabled);
            slider->setLayoutDirection(direction);
        }
        // The first slider that Fusion paints in a process comes out unlike
        // the later ones; the comparison is between later ones.
        plain.grab();
        const QImage painted = bar.grab().toImage();
        QVERIFY2(style.ticksAsked <= width, qPrintable(QStringLiteral("%1 tick lines").arg(style.ticksAsked)));
        QCOMPARE(painted, plain.grab().toImage());
    }

    // Bars far too long for a reference that draws every tick: each looks as
    // a bar with one position per pixel column, its handle in the same
    // column.
    void hugeRangesPaintOneTickPerColumn_data()
    {
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        const int intMin = std::numeric_limits<int>::min();
        const int intMax = std::numeric_limits<int>::max();
        QTest::newRow("59 660 098") << 0 << 59660098;
        QTest::newRow("514 437 514") << 0 << 514437514;
        QTest::newRow("prime, successor twice a prime") << 0 << 1987995817;
        QTest::newRow("max at the int limit") << 0 << intMax;
        QTest::newRow("negative minimum") << -1000000000 << 1000000000;
        QTest::newRow("min at the int limit") << intMin << 0;
        QTest::newRow("whole int range") << intMin << intMax;
    }

    void hugeRangesPaintOneTickPerColumn()
    {
        QFETCH(int, min);
        QFETCH(int, max);
        // At this width max falls on the last column for every row.
        const int width = 300;
        const int position = int(min + ((long long)max - min) / 3);
        TickCountingStyle style;
        TrackBar bar;
        bar.setStyle(&style);
        showRange(bar, min, max, 1, width, position);
        QStyleOptionSlider option;
        option.initFrom(&bar);
        const int span = width - style.pixelMetric(QStyle::PM_SliderLength, &option, &bar);
        QCOMPARE(QStyle::sliderPositionFromValue(min, max, max, span), span);

        QSlider perColumn(Qt::Horizontal);
        perColumn.setTickPosition(QSlider::TicksBelow);
        showRange(perColumn, 0, span, 1, width, QStyle::sliderPositionFromValue(min, max, position, span));
        perColumn.grab();
        const QImage painted = bar.grab().toImage();
        QVERIFY2(style.ticksAsked <= width, qPrintable(QStringLiteral("%1 tick lines").arg(style.ticksAsked)));
        QCOMPARE(painted, perColumn.grab().toImage());
    }
};

SORRELBY_APP_TEST_MAIN(TrackBarTest)
#include "test_track_bar.moc"

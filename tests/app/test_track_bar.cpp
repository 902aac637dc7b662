// The track bar's rules, on which every handler that moves a bar relies.

#include "app/TrackBar.h"
#include "support/TestMain.h"
#include "support/TrackBarGeometry.h"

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

    // The bar must look exactly as a plain slider that draws every tick, also
    // where there are far more positions than pixels and it draws only some.
    // Ticks spaced wider than one position are drawn as they are.
    void ticksPaintAsOnAPlainSlider_data()
    {
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("fewer positions than pixels") << 100 << 1 << 500 << true;
        QTest::newRow("max + 1 has a divisor") << 67542 << 1 << 505 << true;
        QTest::newRow("max has a divisor, disabled") << 67540 << 1 << 484 << false;
        QTest::newRow("max and max + 1 prime to small steps") << 1000002 << 1 << 300 << true;
        QTest::newRow("handle at the end") << 2000 << 1 << 500 << true;
        QTest::newRow("a tick every 50 of 1000 positions") << 1000 << 50 << 484 << true;
    }

    void ticksPaintAsOnAPlainSlider()
    {
        QFETCH(int, max);
        QFETCH(int, interval);
        QFETCH(int, width);
        QFETCH(bool, enabled);
        TrackBar bar;
        QSlider plain(Qt::Horizontal);
        for (QSlider *slider : {static_cast<QSlider *>(&bar), &plain}) {
            slider->setTickPosition(QSlider::TicksBelow);
            slider->setTickInterval(interval);
            slider->setRange(0, max);
            slider->setValue(QTest::currentDataTag() == QByteArray("handle at the end") ? max : max / 3);
            slider->setEnabled(enabled);
            slider->resize(width, 46);
        }
        // The first slider that Fusion paints in a process comes out unlike
        // the later ones; the comparison is between later ones.
        plain.grab();
        QCOMPARE(bar.grab().toImage(), plain.grab().toImage());
    }
};

SORRELBY_APP_TEST_MAIN(TrackBarTest)
#include "test_track_bar.moc"

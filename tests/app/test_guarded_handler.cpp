// Handlers connected through the guard: an error is shown once in the error
// box and never unwinds through Qt into Application::notify; a nested
// handler's error abandons the handler that set the control; the event loop
// goes on.

#include "app/Application.h"
#include "app/GuardedHandler.h"
#include "app/MainWindow.h"
#include "app/TrackBar.h"
#include "core/Simulation.h"
#include "support/ScriptedDialogs.h"
#include "support/TestMain.h"
#include "support/WindowFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <stdexcept>

using namespace sorrelby;
using sorrelby::test::ScriptedDialogs;
using sorrelby::test::WindowFixture;

namespace {

// What reaches Application::notify is recorded apart from what the guards show.
struct ErrorSinks {
    ErrorSinks()
        : application(qobject_cast<Application *>(qApp))
    {
        application->setErrorDialogs(&seenByNotify);
    }
    ~ErrorSinks() { application->setErrorDialogs(nullptr); }

    Application *application;
    ScriptedDialogs seenByNotify;
    ScriptedDialogs shownByGuard;
};

} // namespace

class GuardedHandlerTest : public QObject {
    Q_OBJECT

private slots:
    void errorOfAClickedButtonIsShownOnceByTheGuard()
    {
        ErrorSinks sinks;
        QPushButton button;
        int clicks = 0;
        QObject::connect(&button, &QPushButton::clicked, &button, guardedHandler(sinks.shownByGuard, [&] {
                             ++clicks;
                             throw std::runtime_error("\"x\" is an invalid float");
                         }));
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::mouseClick(&button, Qt::LeftButton);
        bool loopGoesOn = false;
        QTimer::singleShot(0, &button, [&] { loopGoesOn = true; });
        QTRY_VERIFY(loopGoesOn);

        QCOMPARE(clicks, 2);
        QCOMPARE(sinks.shownByGuard.errors, QStringList(2, QStringLiteral("\"x\" is an invalid float")));
        QVERIFY(sinks.seenByNotify.errors.isEmpty());
        // The button is not left pressed by an error half way through its click.
        QVERIFY(!button.isDown());
    }

    // Qt passes the signal's leading arguments as the handler takes them, a
    // reference included.
    void handlerTakesTheSignalsArguments()
    {
        ErrorSinks sinks;
        TrackBar bar;
        bar.setMax(10);
        int seen = -1;
        QObject::connect(&bar, &QSlider::valueChanged, &bar,
                         guardedHandler(sinks.shownByGuard, [&](int value) { seen = value; }));
        QObject::connect(&bar, &QSlider::sliderMoved, &bar, guardedHandler(sinks.shownByGuard, &bar, &TrackBar::setPosition));
        bar.setPosition(7);
        QCOMPARE(seen, 7);
        emit bar.sliderMoved(3);
        QCOMPARE(bar.position(), 3);
        QVERIFY(sinks.shownByGuard.errors.isEmpty());
    }

    // A handler whose setPosition runs a failing change handler stops there,
    // and the one error is shown once, by the outer guard.
    void nestedErrorAbandonsTheOuterHandler()
    {
        ErrorSinks sinks;
        QPushButton button;
        TrackBar bar;
        bar.setMax(10);
        bool afterSetPosition = false;
        QObject::connect(&bar, &TrackBar::changed, &bar,
                         guardedHandler(sinks.shownByGuard, [] { throw std::runtime_error("inner"); }));
        QObject::connect(&button, &QPushButton::clicked, &button, guardedHandler(sinks.shownByGuard, [&] {
                             bar.setPosition(5);
                             afterSetPosition = true;
                         }));
        button.click();
        QVERIFY(!afterSetPosition);
        QCOMPARE(sinks.shownByGuard.errors, QStringList{QStringLiteral("inner")});

        // Set from outside any handler, the change handler shows its own error.
        sinks.shownByGuard.errors.clear();
        bar.setPosition(6);
        QCOMPARE(sinks.shownByGuard.errors, QStringList{QStringLiteral("inner")});
        QVERIFY(sinks.seenByNotify.errors.isEmpty());
    }

    // A nested failure that nobody throws on is shown when the outer handler
    // returns, once: the first one, even when a second nested handler and
    // then the outer handler fail too.
    void nestedErrorIsShownWhenTheOuterHandlerReturns()
    {
        ErrorSinks sinks;
        QPushButton outer;
        QPushButton inner;
        QPushButton secondInner;
        QObject::connect(&inner, &QPushButton::clicked, &inner,
                         guardedHandler(sinks.shownByGuard, [] { throw std::runtime_error("first"); }));
        QObject::connect(&secondInner, &QPushButton::clicked, &secondInner,
                         guardedHandler(sinks.shownByGuard, [] { throw std::runtime_error("second"); }));
        QObject::connect(&outer, &QPushButton::clicked, &outer, guardedHandler(sinks.shownByGuard, [&] {
                             inner.click();
                             secondInner.click();
                             throw std::runtime_error("third");
                         }));
        outer.click();
        QCOMPARE(sinks.shownByGuard.errors, QStringList{QStringLiteral("first")});
    }

    // Letting the event loop run after a nested failure does not lose it: the
    // events delivered meanwhile start afresh and leave it kept for the outer
    // handler.
    void nestedErrorOutlastsTheEventsProcessedAfterIt()
    {
        ErrorSinks sinks;
        QPushButton outer;
        QPushButton inner;
        QObject::connect(&inner, &QPushButton::clicked, &inner,
                         guardedHandler(sinks.shownByGuard, [] { throw std::runtime_error("nested"); }));
        bool delivered = false;
        QObject::connect(&outer, &QPushButton::clicked, &outer, guardedHandler(sinks.shownByGuard, [&] {
                             inner.click();
                             QTimer::singleShot(0, &outer, [&] { delivered = true; });
                             QTRY_VERIFY(delivered);
                         }));
        outer.click();
        QVERIFY(delivered);
        QCOMPARE(sinks.shownByGuard.errors, QStringList{QStringLiteral("nested")});
        QVERIFY(sinks.seenByNotify.errors.isEmpty());
    }

    // Events handled while a handler lets the event loop run (as the
    // experiment does) are not nested in it: their errors show at once and
    // leave the running handler alone.
    void handlerRunByTheEventLoopInsideAnotherReportsAtOnce()
    {
        ErrorSinks sinks;
        QPushButton running;
        QTimer other;
        other.setSingleShot(true);
        QObject::connect(&other, &QTimer::timeout, &other,
                         guardedHandler(sinks.shownByGuard, [] { throw std::runtime_error("other"); }));
        int errorsWhileRunning = -1;
        bool finished = false;
        QObject::connect(&running, &QPushButton::clicked, &running, guardedHandler(sinks.shownByGuard, [&] {
                             other.start(0);
                             QTRY_VERIFY(!other.isActive());
                             QCoreApplication::processEvents();
                             errorsWhileRunning = int(sinks.shownByGuard.errors.size());
                             finished = true;
                         }));
        running.click();
        QVERIFY(finished);
        QCOMPARE(errorsWhileRunning, 1);
        QCOMPARE(sinks.shownByGuard.errors, QStringList{QStringLiteral("other")});
        QVERIFY(sinks.seenByNotify.errors.isEmpty());
    }

    // In the window: the deferred start-up's timer handler fails on an
    // unreadable edit text; its guard shows the error and notify sees none.
    void windowHandlersAreGuarded()
    {
        ErrorSinks sinks;
        WindowFixture f;
        TTamsellMainForm &window = f.create();
        QObject::connect(f.control<TrackBar>("SpeedTrackBar"), &TrackBar::changed, &window,
                         [&] { f.control<QLineEdit>("SpeedEdit")->setText(QStringLiteral("abc")); });
        window.show();
        QTRY_COMPARE(f.dialogs.errors, QStringList{QStringLiteral("\"abc\" is an invalid float")});
        QTest::qWait(200);
        QCOMPARE(f.dialogs.errors.size(), 1);
        QVERIFY(sinks.seenByNotify.errors.isEmpty());
        QCOMPARE(f.sim.Initialized, 0);
    }
};

SORRELBY_APP_TEST_MAIN(GuardedHandlerTest)
#include "test_guarded_handler.moc"

// Entering and leaving the parameter edits by the routes a user takes, on the
// real window: the mouse events go through the window system's path (a modal
// box blocks them as it does on screen), the keys through the focus widget.

#define QTEST_QPA_MOUSE_HANDLING

#include "app/MainWindow.h"
#include "app/OutputImage.h"
#include "app/ParamEdit.h"
#include "app/TrackBar.h"
#include "support/StageCounter.h"
#include "support/TestMain.h"
#include "support/TrackBarGeometry.h"
#include "support/WindowFixture.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>

using namespace sorrelby;
using sorrelby::test::handleRect;
using sorrelby::test::StageCounter;
using sorrelby::test::WindowFixture;

namespace {

// The window after its start-up, shown and active.
class RouteWindow {
public:
    RouteWindow() { f.start().show(); }

    bool ready() { return activate(&f.window()); }

    template <typename T = ParamEdit>
    T *control(const char *name)
    {
        return f.control<T>(name);
    }

    void showPageOf(QWidget *control)
    {
        auto *pages = f.control<QTabWidget>("NeuronPageControl");
        for (int i = 0; i < pages->count(); ++i) {
            if (pages->widget(i)->isAncestorOf(control))
                pages->setCurrentIndex(i);
        }
    }

    static bool activate(QWidget *window)
    {
        window->activateWindow();
        return QTest::qWaitForWindowActive(window);
    }

    static void click(QWidget *control, QPoint at = QPoint()) { QTest::mouseClick(control, Qt::LeftButton, {}, at); }

    // Typed over the whole text.
    static void type(ParamEdit *edit, const QString &text)
    {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    WindowFixture f;
};

// Another top-level window whose edit takes the focus when it is activated,
// as a dialog's control would.
class OtherWindow : public QWidget {
public:
    OtherWindow() { edit->move(10, 10); }

    QLineEdit *edit = new QLineEdit(this);
};

// A point on a bar's groove well right of its handle: a press there pages up.
QPoint grooveRightOfHandle(TrackBar *bar)
{
    const QRect handle = handleRect(*bar);
    return QPoint((handle.right() + bar->width()) / 2, handle.center().y());
}

} // namespace

class FocusRoutesTest : public QObject {
    Q_OBJECT

private slots:
    void routes_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("visit");
        QTest::newRow("menu bar: a bare Alt, then Esc") << "menu bar" << true;
        QTest::newRow("menu: File opened by a click, closed with Esc") << "menu" << true;
        QTest::newRow("popup: the edit's context menu") << "popup" << true;
        QTest::newRow("popup: the context menu closed by a click on a button") << "popup click" << true;
        QTest::newRow("window switch: away and back") << "window" << true;
        QTest::newRow("click the bar below, Shift+Tab back") << "backtab" << false;
        QTest::newRow("click the bar above, Tab back") << "tab" << false;
        QTest::newRow("click another edit and back") << "click" << false;
        QTest::newRow("window switch by a click on another edit, click back") << "window click" << false;
    }

    // Enter Y offset at 30, apply 5 with Enter, take the route, type 999 and
    // click another edit. A visit (the bad text already typed before it)
    // raises no box and leaves the value from the real entering, 30, to come
    // back; a real leaving and entering on the route remembers 5 instead.
    void routes()
    {
        QFETCH(QString, route);
        QFETCH(bool, visit);
        RouteWindow w;
        QVERIFY(w.ready());
        auto *yOffset = w.control("StimulusYOffsetEdit");
        auto *xOffset = w.control("StimulusXOffsetEdit");
        w.showPageOf(yOffset);
        RouteWindow::click(yOffset);
        QVERIFY(yOffset->hasFocus());
        RouteWindow::type(yOffset, "5");
        QTest::keyClick(yOffset, Qt::Key_Return);
        QCOMPARE(w.f.sim.StimulusYOffset, 5.0);
        if (visit)
            RouteWindow::type(yOffset, "999");

        OtherWindow otherWindow;
        auto *button = w.control<QPushButton>("ResetStimulusButton");
        QSignalSpy clicks(button, &QPushButton::clicked);
        if (route == "menu bar") {
            auto *menuBar = w.control<QMenuBar>("MainMenu1");
            QTest::keyClick(yOffset, Qt::Key_Alt);
            QVERIFY(menuBar->hasFocus());
            QTest::keyClick(menuBar, Qt::Key_Escape);
        } else if (route == "menu") {
            auto *menuBar = w.control<QMenuBar>("MainMenu1");
            auto *fileMenu = w.control<QMenu>("MenuFile");
            RouteWindow::click(menuBar, menuBar->actionGeometry(fileMenu->menuAction()).center());
            QTRY_VERIFY(fileMenu->isVisible());
            QTest::keyClick(fileMenu, Qt::Key_Escape);
            QTRY_VERIFY(!fileMenu->isVisible());
            // Esc closes the menu and leaves the menu bar in charge; Esc again.
            QVERIFY(menuBar->hasFocus());
            QTest::keyClick(menuBar, Qt::Key_Escape);
        } else if (route == "popup") {
            QTest::mouseClick(yOffset, Qt::RightButton);
            QTRY_VERIFY(QApplication::activePopupWidget());
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
            QTRY_VERIFY(!QApplication::activePopupWidget());
        } else if (route == "popup click") {
            // The click only closes the menu: the button under it neither
            // takes the focus nor clicks.
            QTest::mouseClick(yOffset, Qt::RightButton);
            QTRY_VERIFY(QApplication::activePopupWidget());
            RouteWindow::click(button);
            QTRY_VERIFY(!QApplication::activePopupWidget());
            QCOMPARE(clicks.size(), 0);
        } else if (route == "window") {
            otherWindow.show();
            QVERIFY(RouteWindow::activate(&otherWindow));
            QVERIFY(otherWindow.edit->hasFocus());
            QVERIFY(RouteWindow::activate(&w.f.window()));
        } else if (route == "backtab" || route == "tab") {
            // The edit's own key filter swallows Tab; the bars around it pass it.
            const bool below = route == "backtab";
            auto *bar = w.control<TrackBar>(below ? "StimulusYOffsetTrackBar" : "StimulusXOffsetTrackBar");
            RouteWindow::click(bar, handleRect(*bar).center());
            QVERIFY(bar->hasFocus());
            QTest::keyClick(bar, below ? Qt::Key_Backtab : Qt::Key_Tab, below ? Qt::ShiftModifier : Qt::NoModifier);
        } else if (route == "click") {
            RouteWindow::click(xOffset);
            QVERIFY(xOffset->hasFocus());
            RouteWindow::click(yOffset);
        } else if (route == "window click") {
            otherWindow.show();
            QVERIFY(RouteWindow::activate(&otherWindow));
            // The click lands while the window is inactive; the focus arrives
            // in the edit when the window is activated after it.
            RouteWindow::click(xOffset);
            QVERIFY(RouteWindow::activate(&w.f.window()));
            QVERIFY(xOffset->hasFocus());
            RouteWindow::click(yOffset);
        }
        QVERIFY(yOffset->hasFocus());
        QCOMPARE(w.f.dialogs.messages.size(), 0);
        if (!visit)
            RouteWindow::type(yOffset, "999");

        RouteWindow::click(xOffset);

        QCOMPARE(w.f.dialogs.messages, QStringList{"Please enter value from -250 to 250"});
        const double restored = visit ? 30.0 : 5.0;
        QCOMPARE(w.f.sim.StimulusYOffset, restored);
        QCOMPARE(yOffset->text(), QString::number(restored));
        QVERIFY(yOffset->hasFocus());
    }

    // From the menu bar straight to another control: the edit is left then.
    void leavingFromTheMenuBar()
    {
        RouteWindow w;
        QVERIFY(w.ready());
        auto *yOffset = w.control("StimulusYOffsetEdit");
        w.showPageOf(yOffset);
        RouteWindow::click(yOffset);
        RouteWindow::type(yOffset, "999");
        QTest::keyClick(yOffset, Qt::Key_Alt);
        QVERIFY(w.control<QMenuBar>("MainMenu1")->hasFocus());
        QCOMPARE(w.f.dialogs.messages.size(), 0);

        RouteWindow::click(w.control("StimulusXOffsetEdit"));

        QCOMPARE(w.f.dialogs.messages.size(), 1);
        QCOMPARE(w.f.sim.StimulusYOffset, 30.0);
        QVERIFY(yOffset->hasFocus());
    }

    // The first click into a window that is not active lands in Period and
    // activates the window: that is entering, at the value Period has then.
    void clickThatActivatesTheWindowEnters()
    {
        RouteWindow w;
        QVERIFY(w.ready());
        auto *period = w.control("PeriodEdit");
        w.showPageOf(period);
        QWidget otherWindow;
        otherWindow.show();
        QVERIFY(RouteWindow::activate(&otherWindow));
        w.control<TrackBar>("PeriodTrackBar")->setPosition(9);

        RouteWindow::click(period);
        QVERIFY(RouteWindow::activate(&w.f.window()));
        QVERIFY(period->hasFocus());
        RouteWindow::type(period, "99");
        RouteWindow::click(w.control("SpeedEdit"));

        QCOMPARE(w.f.dialogs.messages.size(), 1);
        QCOMPARE(w.f.sim.Period, 9.0);
        QCOMPARE(period->text(), QStringLiteral("9"));
    }

    // PSTH end holds 999; a press on a cell of the experiment table lands in
    // the table's viewport, a child of the table that takes the focus. The
    // press is spent with the refusal: no cell is selected behind the box.
    void pressIntoTheTableIsSpent()
    {
        RouteWindow w;
        QVERIFY(w.ready());
        auto *psthEnd = w.control("PSTHendLabeledEdit");
        auto *table = w.control<QTableView>("CircularStimulusOfVariableRadiusExperimentStringGrid");
        w.showPageOf(psthEnd);
        RouteWindow::click(psthEnd);
        RouteWindow::type(psthEnd, "999");
        const QPoint cell = table->visualRect(table->model()->index(0, 0)).center();

        RouteWindow::click(table->viewport(), cell);

        QCOMPARE(w.f.dialogs.messages.size(), 1);
        QVERIFY(psthEnd->hasFocus());
        QVERIFY(table->selectionModel()->selectedIndexes().isEmpty());

        RouteWindow::click(table->viewport(), cell);
        QCOMPARE(w.f.dialogs.messages.size(), 1);
        QVERIFY(table->hasFocus());
        QCOMPARE(table->selectionModel()->selectedIndexes().size(), 1);
    }

    void pressThatLeavesTheEdit_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("inactive");  // another window is active before the press
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("releaseWhileBoxOpen");
        QTest::addColumn<Qt::MouseButton>("held");  // in the edit, through the press
        QTest::addColumn<bool>("leaves");
        const QString bar = "RadiusOfStimulusTrackBar";
        const QString button = "ResetStimulusButton";
        const QString radio = "GratingStimulusRadioButton";
        const QString stop = "StopCircularStimulusOfVariableRadiusExperimentButton";
        const Qt::MouseButton none = Qt::NoButton;
        const Qt::MouseButton middle = Qt::MiddleButton;
        QTest::newRow("button, release swallowed by the box") << button << false << true << true << none << true;
        QTest::newRow("button, released after the box") << button << false << true << false << none << true;
        QTest::newRow("bar, release swallowed by the box") << bar << false << true << true << none << true;
        QTest::newRow("bar, released after the box") << bar << false << true << false << none << true;
        QTest::newRow("inactive window: bar, refused") << bar << true << true << true << none << true;
        QTest::newRow("inactive window: button, refused") << button << true << true << false << none << true;
        QTest::newRow("inactive window: radio button, refused") << radio << true << true << true << none << true;
        QTest::newRow("inactive window: bar, accepted") << bar << true << false << false << none << true;
        QTest::newRow("inactive window: button, accepted") << button << true << false << false << none << true;
        QTest::newRow("inactive window: radio button, accepted") << radio << true << false << false << none << true;
        QTest::newRow("inactive window: Stop, disabled with no run") << stop << true << true << false << none << false;
        QTest::newRow("button, middle button held in the edit") << button << false << true << false << middle << false;
    }

    // Y offset holds 999 (refused) or 20 (accepted); a press on a button, a
    // bar or a radio button leaves the edit, also a press that comes while
    // another window is active and activates the window only after it has
    // been delivered, as X does without a window manager. A refusal raises the
    // real modal box and spends the press: the button is not left pressed and
    // does not click, the bar stays where it stood with its edit, value and
    // picture, the radio button stays unchecked, no stage runs; the next click
    // goes where it is aimed. An accepted leaving lets the press through: one
    // click does what it is aimed at.
    // Two presses leave nothing, whatever the edit holds: one on a disabled
    // control, which gives nothing the focus (PSTH end holds 999 beside Stop,
    // disabled with no run), and a left press while the middle button is held
    // in the edit, which Qt delivers to the edit too.
    void pressThatLeavesTheEdit()
    {
        QFETCH(QString, control);
        QFETCH(bool, inactive);
        QFETCH(bool, refused);
        QFETCH(bool, releaseWhileBoxOpen);
        QFETCH(Qt::MouseButton, held);
        QFETCH(bool, leaves);
        RouteWindow w;
        QVERIFY(w.ready());
        auto *yOffset = w.control("StimulusYOffsetEdit");
        auto *radiusEdit = w.control("RadiusOfStimulusEdit");
        auto *radiusBar = w.control<TrackBar>("RadiusOfStimulusTrackBar");
        auto *button = w.control<QPushButton>("ResetStimulusButton");
        auto *grating = w.control<QRadioButton>("GratingStimulusRadioButton");
        auto *output = w.control<OutputImage>("OutputImage");
        auto *pressed = w.control<QWidget>(control.toLatin1().constData());
        const QPoint at = pressed == radiusBar ? grooveRightOfHandle(radiusBar) : pressed->rect().center();
        auto *experimentPage = w.control<QWidget>("CircularStimulusOfVariableRadiusExperimentTabSheet");
        auto *edit = experimentPage->isAncestorOf(pressed) ? w.control("PSTHendLabeledEdit") : yOffset;
        const QString typed = refused ? "999" : "20";
        w.showPageOf(edit);
        RouteWindow::click(edit);
        RouteWindow::type(edit, typed);
        OtherWindow otherWindow;
        if (inactive) {
            otherWindow.show();
            QVERIFY(RouteWindow::activate(&otherWindow));
        }
        const QImage pictureBefore = output->picture();
        QSignalSpy clicks(button, &QPushButton::clicked);
        QSignalSpy mouseUps(radiusBar, &TrackBar::mouseUp);
        StageCounter stages(w.f.window());
        int boxes = 0;
        w.f.dialogs.whileBoxOpen = [&](const QString &text) {
            ++boxes;
            QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, &w.f.window());
            QTimer::singleShot(50, &box, [&] {
                // The window is blocked: the release never reaches it.
                if (releaseWhileBoxOpen)
                    QTest::mouseRelease(pressed, Qt::LeftButton, {}, at);
                box.accept();
            });
            box.exec();
        };

        if (held != Qt::NoButton)
            QTest::mousePress(edit, held);
        QTest::mousePress(pressed, Qt::LeftButton, {}, at);
        if (!refused || !releaseWhileBoxOpen)
            QTest::mouseRelease(pressed, Qt::LeftButton, {}, at);
        if (held != Qt::NoButton)
            QTest::mouseRelease(edit, held);
        w.f.dialogs.whileBoxOpen = nullptr;
        // Activated after the press, or again after the box: no window
        // manager hands the activation back.
        QVERIFY(RouteWindow::activate(&w.f.window()));

        QVERIFY(!button->isDown());
        if (!leaves) {
            QCOMPARE(boxes, 0);
            QVERIFY(edit->hasFocus());
            QCOMPARE(edit->text(), typed);
            QCOMPARE(clicks.size(), 0);
            QCOMPARE(stages.stimulus + stages.neuron + stages.psth, 0);
            return;
        }
        if (!refused) {
            QCOMPARE(boxes, 0);
            QVERIFY(pressed->hasFocus());
            if (pressed == button) {
                QCOMPARE(clicks.size(), 1);
            } else {
                QCOMPARE(w.f.sim.StimulusYOffset, 20.0);
                QCOMPARE(stages.stimulus, 1);
                QVERIFY(output->picture() != pictureBefore);
                QCOMPARE(grating->isChecked(), pressed == grating);
                QCOMPARE(radiusBar->position() > 36, pressed == radiusBar);
            }
            return;
        }
        QCOMPARE(boxes, 1);
        QVERIFY(yOffset->hasFocus());
        QCOMPARE(yOffset->text(), QStringLiteral("30"));
        QCOMPARE(clicks.size(), 0);
        QVERIFY(!grating->isChecked());
        QCOMPARE(radiusBar->position(), 36);
        QCOMPARE(radiusEdit->text(), QStringLiteral("36"));
        QCOMPARE(w.f.sim.RadiusOfStimulus, 36.0);
        QCOMPARE(mouseUps.size(), 0);
        QCOMPARE(stages.stimulus + stages.neuron + stages.psth, 0);
        QCOMPARE(output->picture(), pictureBefore);

        RouteWindow::click(pressed, at);
        QCOMPARE(boxes, 1);
        QVERIFY(!button->isDown());
        if (pressed == button) {
            QCOMPARE(clicks.size(), 1);
        } else if (pressed == grating) {
            QVERIFY(grating->isChecked());
            QCOMPARE(stages.stimulus, 1);
        } else {
            QVERIFY(radiusBar->position() > 36);
            QCOMPARE(radiusEdit->text(), QString::number(radiusBar->position()));
            QCOMPARE(mouseUps.size(), 1);
            QCOMPARE(stages.stimulus, 1);
        }
    }
};

SORRELBY_APP_TEST_MAIN(FocusRoutesTest)
#include "test_focus_routes.moc"

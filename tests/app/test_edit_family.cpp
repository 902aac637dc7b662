// The parameter edits on the real window: leaving checks the typed value
// against the bar's range, the key filter lets only an unsigned number be
// typed, and Enter applies the typed value through the bar and runs the
// parameter's stage.

#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/ParamEdit.h"
#include "app/TrackBar.h"
#include "core/NumberText.h"
#include "support/ExactRadians.h"
#include "support/StageCounter.h"
#include "support/TestMain.h"
#include "support/WindowFixture.h"

#include <QClipboard>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

using namespace sorrelby;
using sorrelby::test::StageCounter;
using sorrelby::test::WindowFixture;

namespace {

// Each edit with its bar and its variable.
struct EditRow {
    const char *edit;
    const char *bar;
    // Set for the decimal parameters. In every row exactly one of real and integer is set.
    double Simulation::*real;
    // Set for the two bin edits, whose variables are ints.
    int Simulation::*integer;
};

// Every parameter edit of the window. badInputDoesNoHarm walks all of them, and rowOf finds a row
// by the edit's object name.
const EditRow editRows[] = {
    {"PeriodEdit", "PeriodTrackBar", &Simulation::Period, nullptr},
    {"SpeedEdit", "SpeedTrackBar", &Simulation::Speed, nullptr},
    {"DistanceToSomaEdit", "DistanceToSomaTrackBar", &Simulation::DistanceToSoma, nullptr},
    {"ExponentialDecayEdit", "ExponentialDecayTrackBar", &Simulation::ExponentialDecay, nullptr},
    {"RadiusOfStimulusEdit", "RadiusOfStimulusTrackBar", &Simulation::RadiusOfStimulus, nullptr},
    {"StimulusXOffsetEdit", "StimulusXOffsetTrackBar", &Simulation::StimulusXOffset, nullptr},
    {"StimulusYOffsetEdit", "StimulusYOffsetTrackBar", &Simulation::StimulusYOffset, nullptr},
    {"RotationOfStimulusEdit", "RotationOfStimulusTrackBar", &Simulation::StimulusRotationAngle, nullptr},
    {"SpontaneousActivityEdit", "SpontaneousActivityTrackBar", &Simulation::SpontaneousActivity, nullptr},
    {"TimeScaleEdit", "TimeScaleTrackBar", &Simulation::TimeScale, nullptr},
    {"PSTHbeginLabeledEdit", "PSTHbeginTrackBar", nullptr, &Simulation::PSTHBegin},
    {"PSTHendLabeledEdit", "PSTHendTrackBar", nullptr, &Simulation::PSTHEnd},
};

// An unknown name ends the whole test binary through qFatal instead of failing one test, so every
// edit name in a data table must appear in editRows.
const EditRow &rowOf(const QString &edit)
{
    for (const EditRow &row : editRows) {
        if (edit == QLatin1String(row.edit))
            return row;
    }
    qFatal("no edit %s", qPrintable(edit));
}

double valueOf(const Simulation &sim, const QString &edit)
{
    const EditRow &row = rowOf(edit);
    // Reads the variable through the row's member pointer; a bin value is widened to double so
    // that all the tests compare doubles.
    return row.real ? sim.*row.real : double(sim.*row.integer);
}

bool sameValue(double a, double b)
{
    // Counts two NaNs as equal, since a NaN never equals itself; this matters when the settings
    // are read back after Nan was pasted.
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Keys by name, for the key filter's table.
struct KeyPress {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// A single digit maps by arithmetic: "7" gives Qt::Key_0 + 7, which is Qt::Key_7. An unknown name
// gives Qt::Key_unknown, and keyFilter fails on it, naming the key.
KeyPress keyNamed(const QString &name)
{
    static const QHash<QString, KeyPress> keys = {
        {"Backspace", {Qt::Key_Backspace, {}}},
        {"Delete", {Qt::Key_Delete, {}}},
        {"Left", {Qt::Key_Left, {}}},
        {"Right", {Qt::Key_Right, {}}},
        {"Home", {Qt::Key_Home, {}}},
        {"Up", {Qt::Key_Up, {}}},
        {"Escape", {Qt::Key_Escape, {}}},
        {"Space", {Qt::Key_Space, {}}},
        {".", {Qt::Key_Period, {}}},
        {",", {Qt::Key_Comma, {}}},
        {"-", {Qt::Key_Minus, {}}},
        {"keypad .", {Qt::Key_Period, Qt::KeypadModifier}},
        {"keypad -", {Qt::Key_Minus, Qt::KeypadModifier}},
        {"keypad 7", {Qt::Key_7, Qt::KeypadModifier}},
        {"Shift+5", {Qt::Key_5, Qt::ShiftModifier}},
        {"Ctrl+V", {Qt::Key_V, Qt::ControlModifier}},
        {"Ctrl+Z", {Qt::Key_Z, Qt::ControlModifier}},
        {"Ctrl+A", {Qt::Key_A, Qt::ControlModifier}},
        {"e", {Qt::Key_E, {}}},
    };
    if (name.size() == 1 && name[0].isDigit())
        return {Qt::Key(Qt::Key_0 + name[0].digitValue()), {}};
    return keys.value(name, {Qt::Key_unknown, {}});
}

// The window after its start-up, shown and active, with the grating chosen
// so that the rotation's controls are visible too.
class EditWindow {
public:
    // The settings choose stimulus type 2 before start-up. start() runs the deferred start-up at
    // once, so the simulation holds its computed values before the window is shown.
    EditWindow()
        : f("[Stimulus]\nStimulusType=2\n")
    {
        f.start().show();
    }

    // Focus moves, and with them leaving and entering an edit, reach the edits only in the active
    // window, so each test checks this first.
    bool ready() { return QTest::qWaitForWindowActive(&f.window()); }

    ParamEdit *edit(const QString &name) { return f.window().findChild<ParamEdit *>(name); }
    // The bar is looked up through the edit's row, so the name passed in is the edit's and not the
    // bar's.
    TrackBar *bar(const QString &editName)
    {
        return f.window().findChild<TrackBar *>(QLatin1String(rowOf(editName).bar));
    }

    // Shows the edit's page and gives it the focus as a click would.
    void enter(ParamEdit *edit)
    {
        // Switches to the tab whose page holds the edit, since a widget on a hidden page cannot
        // take the focus.
        auto *pages = f.control<QTabWidget>("NeuronPageControl");
        for (int i = 0; i < pages->count(); ++i) {
            if (pages->widget(i)->isAncestorOf(edit))
                pages->setCurrentIndex(i);
        }
        edit->setFocus(Qt::MouseFocusReason);
    }

    // Typed over the whole text, key by key through the filter.
    static void type(ParamEdit *edit, const QString &text)
    {
        // Selecting first makes the keys replace the whole text. An empty text is typed as one
        // Backspace over the selection, since keyClicks with no characters would press nothing.
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(edit, text);
    }

    // The focus goes to the edit's own bar, as a click on it would move it.
    void leave(const QString &editName) { bar(editName)->setFocus(Qt::MouseFocusReason); }

    // Enter as the event loop delivers it: an error reaches the error box.
    void pressEnter(ParamEdit *edit)
    {
        // The error dialogs are set on the application only while Enter is handled, so an error
        // escaping the edit's handler lands in f.dialogs.errors; afterwards they are reset to
        // nullptr.
        auto *application = qobject_cast<Application *>(qApp);
        application->setErrorDialogs(&f.dialogs);
        QTest::keyClick(edit, Qt::Key_Return);
        application->setErrorDialogs(nullptr);
    }

    WindowFixture f;
};

} // namespace

class EditFamilyTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a text outside the bar's range, typed or pasted, with the box text expected
    // and the text a refusal restores.
    void refusedOnLeaving_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("typed");  // false: pasted, past the key filter
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("restored");
        QTest::newRow("period above") << "PeriodEdit" << "15.5" << true << "Please enter value from 0 to 15" << "13";
        // Unlike letters, which store the default on leaving (see acceptedOnLeaving), an empty
        // text is refused.
        QTest::newRow("period empty") << "PeriodEdit" << "" << true << "Please enter value from 0 to 15" << "13";
        QTest::newRow("speed empty") << "SpeedEdit" << "" << true << "Please enter value from 0 to 26" << "11";
        // A minus cannot pass the key filter (see keyFilter's minus row), so a negative text is
        // pasted with setText.
        QTest::newRow("offset below") << "StimulusXOffsetEdit" << "-251" << false
                                      << "Please enter value from -250 to 250" << "0";
        QTest::newRow("time scale below") << "TimeScaleEdit" << "0.0005" << true
                                          << "Please enter value from 0.001 to 1" << "0.3";
        QTest::newRow("time scale 0") << "TimeScaleEdit" << "0" << true << "Please enter value from 0.001 to 1"
                                      << "0.3";
        QTest::newRow("decay above") << "ExponentialDecayEdit" << "1.5" << true << "Please enter value from 0 to 1"
                                     << "0.05";
        // 1e999 reads as infinity and nAN as not a number; neither passes the key filter, so both
        // are pasted.
        QTest::newRow("pasted infinity") << "PeriodEdit" << "1e999" << false << "Please enter value from 0 to 15"
                                         << "13";
        QTest::newRow("pasted Nan") << "SpontaneousActivityEdit" << "nAN" << false
                                    << "Please enter value from 0 to 100" << "30";
        QTest::newRow("rotation above") << "RotationOfStimulusEdit" << "181" << true
                                        << "Please enter value from 0 to 180" << "0";
        QTest::newRow("bin range end above") << "PSTHendLabeledEdit" << "999" << true
                                             << "Please enter value from 0 to %1" << "30";
    }

    // The box names the bar's range; the value from entering comes back, the
    // edit shows it and has the focus back with its text selected; the bar
    // stays and no stage runs.
    void refusedOnLeaving()
    {
        QFETCH(QString, edit);
        QFETCH(QString, text);
        QFETCH(bool, typed);
        QFETCH(QString, message);
        QFETCH(QString, restored);
        EditWindow w;
        QVERIFY(w.ready());
        ParamEdit *control = w.edit(edit);
        w.enter(control);
        QVERIFY(control->hasFocus());
        // Taken after entering, because entering remembers the value a refusal brings back.
        const double before = valueOf(w.f.sim, edit);
        const int position = w.bar(edit)->position();
        if (typed)
            EditWindow::type(control, text);
        else
            control->setText(text);
        QCOMPARE(control->text(), text);
        // Created just before leaving, so only the stage runs caused by leaving are counted.
        StageCounter stages(w.f.window());

        w.leave(edit);

        // Only the bin-range end's message holds %1; its upper bound is the simulation's
        // SignalOffBin, known once a window exists.
        if (message.contains(QLatin1String("%1")))
            message = message.arg(w.f.sim.SignalOffBin);
        QCOMPARE(w.f.dialogs.messages, QStringList{message});
        QCOMPARE(valueOf(w.f.sim, edit), before);
        QCOMPARE(control->text(), restored);
        QVERIFY(control->hasFocus());
        QCOMPARE(control->selectedText(), restored);
        QCOMPARE(w.bar(edit)->position(), position);
        QCOMPARE(stages.neuron + stages.stimulus + stages.psth, 0);
    }

    // Texts that read as no number, or as one that does not fit, are accepted on leaving and store
    // the parameter's default: abc in PeriodEdit gives 13. A bin edit takes whole numbers only, so
    // 12.5 gives 0, and 4294967296, which is 2^32, gives 30.
    void acceptedOnLeaving_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("period at its maximum") << "PeriodEdit" << "15" << 15.0;
        QTest::newRow("period at its minimum") << "PeriodEdit" << "0" << 0.0;
        QTest::newRow("offset at its minimum") << "StimulusXOffsetEdit" << "-250" << -250.0;
        QTest::newRow("time scale at its minimum") << "TimeScaleEdit" << "0.001" << 0.001;
        QTest::newRow("decay at its maximum") << "ExponentialDecayEdit" << "1" << 1.0;
        QTest::newRow("a fraction between the bar's steps") << "SpeedEdit" << "7.25" << 7.25;
        QTest::newRow("a fraction in a bin edit gives the default") << "PSTHbeginLabeledEdit" << "12.5" << 0.0;
        QTest::newRow("letters give the default") << "PeriodEdit" << "abc" << 13.0;
        QTest::newRow("a decimal comma gives the default") << "DistanceToSomaEdit" << "3,5" << 18.0;
        QTest::newRow("minus zero") << "PeriodEdit" << "-0" << 0.0;
        QTest::newRow("a whole number beyond 32 bits in a bin edit gives the default")
            << "PSTHendLabeledEdit" << "4294967296" << 30.0;
    }

    // The value is stored, the text stays as typed, the bar stays, no stage
    // runs and no box opens.
    void acceptedOnLeaving()
    {
        QFETCH(QString, edit);
        QFETCH(QString, text);
        QFETCH(double, value);
        EditWindow w;
        QVERIFY(w.ready());
        ParamEdit *control = w.edit(edit);
        w.enter(control);
        // Pasted with setText, so texts the key filter would stop, such as letters and the comma,
        // reach the check on leaving.
        control->setText(text);
        const int position = w.bar(edit)->position();
        StageCounter stages(w.f.window());

        w.leave(edit);

        QVERIFY(w.f.dialogs.messages.isEmpty());
        QCOMPARE(valueOf(w.f.sim, edit), value);
        QCOMPARE(control->text(), text);
        QCOMPARE(w.bar(edit)->position(), position);
        QCOMPARE(stages.neuron + stages.stimulus + stages.psth, 0);
        // An accepted leaving lets the focus go on to the bar, whereas a refusal pulls it back to
        // the edit.
        QVERIFY(w.bar(edit)->hasFocus());
    }

    // The radians follow the angle on every leaving, accepted or refused; the
    // stimulus is not rebuilt.
    void rotationRadiansOnLeaving()
    {
        EditWindow w;
        QVERIFY(w.ready());
        ParamEdit *rotation = w.edit("RotationOfStimulusEdit");
        // Copied before leaving, so the comparison below shows the stimulus bitmap was not
        // rebuilt.
        const QImage stimulus = w.f.sim.StimulusBitmap;
        w.enter(rotation);
        EditWindow::type(rotation, "90");
        w.leave("RotationOfStimulusEdit");
        QCOMPARE(w.f.sim.StimulusRotationAngle, 90.0);
        QCOMPARE(w.f.sim.StimulusRotationRadians, std::numbers::pi / 2);
        QCOMPARE(w.f.sim.StimulusBitmap, stimulus);

        w.enter(rotation);
        w.f.sim.StimulusRotationRadians = 5;  // out of step, as nothing in the window leaves it
        EditWindow::type(rotation, "200");
        w.leave("RotationOfStimulusEdit");
        // The refused 200 brings back 90, and the radians are recomputed from it, replacing the
        // planted 5 with pi / 2.
        QCOMPARE(w.f.sim.StimulusRotationAngle, 90.0);
        QCOMPARE(w.f.sim.StimulusRotationRadians, std::numbers::pi / 2);
    }

    // Enter applies 7 and recomputes, but the value from entering is what a
    // refusal brings back.
    void refusalRestoresTheValueFromEntering()
    {
        EditWindow w;
        QVERIFY(w.ready());
        ParamEdit *period = w.edit("PeriodEdit");
        w.enter(period);
        StageCounter stages(w.f.window());
        EditWindow::type(period, "7");
        // Sent straight to the edit without pressEnter, as no error is expected here.
        QTest::keyClick(period, Qt::Key_Return);
        QCOMPARE(w.f.sim.Period, 7.0);
        QCOMPARE(stages.neuron, 1);
        // Typed without leaving the edit, so the value remembered on entering is still the one
        // from before Enter.
        EditWindow::type(period, "99");

        w.leave("PeriodEdit");

        QCOMPARE(w.f.dialogs.messages.size(), 1);
        // 13 is the value on entering, not the 7 that Enter applied.
        QCOMPARE(w.f.sim.Period, 13.0);
        QCOMPARE(period->text(), QStringLiteral("13"));
        // The bar keeps the 7 from Enter; a refusal restores only the variable and the text.
        QCOMPARE(w.bar("PeriodEdit")->position(), 7);
        // Still 1, so the refusal ran no stage.
        QCOMPARE(stages.neuron, 1);
    }

    // While the box is open the focus moves on to another edit and back: no
    // second box, no entering that would overwrite the remembered value. After
    // a refusal, leaving again at once accepts the restored text.
    void focusMovingWhileTheBoxIsOpen()
    {
        EditWindow w;
        QVERIFY(w.ready());
        ParamEdit *period = w.edit("PeriodEdit");
        ParamEdit *speed = w.edit("SpeedEdit");
        w.enter(period);
        EditWindow::type(period, "20");
        // While the refusal's box is up, the focus visits SpeedEdit with an out-of-range text,
        // comes back to PeriodEdit and leaves again. The test expects neither edit to check or
        // remember anything meanwhile: one message, and Period restored to its first value.
        w.f.dialogs.whileBoxOpen = [&](const QString &) {
            speed->setFocus(Qt::MouseFocusReason);
            EditWindow::type(speed, "99");
            period->setFocus(Qt::MouseFocusReason);
            speed->setFocus(Qt::MouseFocusReason);
        };

        w.leave("PeriodEdit");
        // Cleared, so the second leaving below runs no hook.
        w.f.dialogs.whileBoxOpen = nullptr;

        QCOMPARE(w.f.dialogs.messages.size(), 1);
        QCOMPARE(w.f.sim.Period, 13.0);
        QVERIFY(period->hasFocus());
        QCOMPARE(period->selectedText(), QStringLiteral("13"));

        // The restored 13 lies in range, so this leaving is accepted without a box and the focus
        // goes on to the bar.
        w.leave("PeriodEdit");
        QCOMPARE(w.f.dialogs.messages.size(), 1);
        QVERIFY(w.bar("PeriodEdit")->hasFocus());
    }

    // A real modal box takes the focus and the window gets it back when the
    // box closes; the edit ends with the focus and its text selected, and no
    // further leaving or entering comes of it.
    void realModalBox()
    {
        EditWindow w;
        QVERIFY(w.ready());
        ParamEdit *offset = w.edit("StimulusYOffsetEdit");
        w.enter(offset);
        offset->setText(QStringLiteral("-300"));
        int boxes = 0;
        // The hook shows a real modal QMessageBox that a timer accepts after 50 ms, so exec() runs
        // a nested event loop that takes the focus away from the window and gives it back.
        w.f.dialogs.whileBoxOpen = [&](const QString &text) {
            ++boxes;
            QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, &w.f.window());
            QTimer::singleShot(50, &box, &QDialog::accept);
            box.exec();
        };

        w.leave("StimulusYOffsetEdit");
        w.f.dialogs.whileBoxOpen = nullptr;

        QCOMPARE(boxes, 1);
        // -300 is below -250, so the value on entering, 30, is restored.
        QCOMPARE(w.f.sim.StimulusYOffset, 30.0);
        // The offscreen platform gives no window the activation back, as a
        // window manager would.
        w.f.window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.f.window()));
        QVERIFY(offset->hasFocus());
        QCOMPARE(offset->selectedText(), QStringLiteral("30"));
        // Still one message: the focus coming back after the box did not cause a second leaving.
        QCOMPARE(w.f.dialogs.messages.size(), 1);
    }

    // Each row sets a text, presses named keys and gives the text expected. Only digits and a
    // single decimal point get through, and in the bin edits no point at all.
    void keyFilter_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("after");
        // 61 and 62 ones: a digit or a point is let in only while the text is shorter than 62.
        const QString long61(61, QLatin1Char('1'));
        const QString long62(62, QLatin1Char('1'));
        QTest::newRow("digits and one point") << "PeriodEdit" << "" << QStringList{"1", ".", "2", "5"} << "1.25";
        QTest::newRow("second point") << "PeriodEdit" << "3.7" << QStringList{"."} << "3.7";
        QTest::newRow("a point anywhere, selected too") << "PeriodEdit" << ".5" << QStringList{"."} << ".5";
        QTest::newRow("comma") << "PeriodEdit" << "3" << QStringList{","} << "3";
        QTest::newRow("keypad decimal point") << "PeriodEdit" << "3" << QStringList{"keypad ."} << "3";
        QTest::newRow("keypad digit") << "PeriodEdit" << "3" << QStringList{"keypad 7"} << "37";
        QTest::newRow("minus") << "StimulusXOffsetEdit" << "5" << QStringList{"-", "keypad -"} << "5";
        QTest::newRow("letters and space") << "SpeedEdit" << "1" << QStringList{"e", "Space"} << "1";
        QTest::newRow("Shift+digit") << "SpeedEdit" << "1" << QStringList{"Shift+5"} << "15";
        QTest::newRow("Ctrl+V") << "PeriodEdit" << "3" << QStringList{"Ctrl+V"} << "3";
        // Ctrl+A is swallowed and selects nothing, so the 4 is appended.
        QTest::newRow("Ctrl+A then a digit") << "PeriodEdit" << "3" << QStringList{"Ctrl+A", "4"} << "34";
        // Ctrl+Z is swallowed too: the Backspace is not undone and the text stays empty.
        QTest::newRow("Ctrl+Z") << "PeriodEdit" << "3" << QStringList{"Backspace", "Ctrl+Z"} << "";
        // Home is swallowed, so the cursor stays at the end and the 4 is appended.
        QTest::newRow("Home swallowed") << "PeriodEdit" << "3" << QStringList{"Home", "4"} << "34";
        QTest::newRow("Escape, Up") << "PeriodEdit" << "3" << QStringList{"Escape", "Up", "4"} << "34";
        // The cursor starts after 123; two Lefts put it between 1 and 2, and Delete removes the 2.
        QTest::newRow("Left and Delete") << "PeriodEdit" << "123" << QStringList{"Left", "Left", "Delete"} << "13";
        QTest::newRow("Left, Right and Backspace") << "PeriodEdit" << "123" << QStringList{"Left", "Right", "Backspace"}
                                                   << "12";
        QTest::newRow("period in a bin edit") << "PSTHbeginLabeledEdit" << "3" << QStringList{".", ","} << "3";
        QTest::newRow("digits in a bin edit") << "PSTHendLabeledEdit" << "" << QStringList{"2", "keypad 7"} << "27";
        QTest::newRow("61 characters take one more") << "PeriodEdit" << long61 << QStringList{"1"} << long62;
        QTest::newRow("62 characters take no digit or point")
            << "PeriodEdit" << long62 << QStringList{"1", "keypad 7", "."} << long62;
        // The editing keys still work at the limit: Left then Delete removes the last 1, Backspace
        // the one before it, leaving 60 characters.
        QTest::newRow("62 characters: the editing keys still work")
            << "PeriodEdit" << long62 << QStringList{"Left", "Delete", "Backspace", "Right"} << QString(60, u'1');
        // 31 copies of é, two bytes each in UTF-8, make 62 bytes in only 31 characters. The digit
        // is refused, so the limit counts bytes.
        QTest::newRow("62 bytes of pasted text") << "PeriodEdit" << QString(31, QChar(0x00e9)) << QStringList{"1"}
                                                 << QString(31, QChar(0x00e9));
    }

    void keyFilter()
    {
        QFETCH(QString, edit);
        QFETCH(QString, before);
        QFETCH(QStringList, keys);
        QFETCH(QString, after);
        EditWindow w;
        QVERIFY(w.ready());
        // With digits on the clipboard, an unchanged text shows that Ctrl+V was refused, not that
        // it pasted nothing.
        QGuiApplication::clipboard()->setText(QStringLiteral("99"));
        ParamEdit *control = w.edit(edit);
        w.enter(control);
        control->setText(before);
        // end(false) puts the cursor after the text without selecting, so keys append.
        control->end(false);
        // For the .5 row the whole text is selected. The point is still refused, although it would
        // replace the only other point.
        if (before.startsWith(QLatin1Char('.')))
            control->selectAll();
        for (const QString &name : keys) {
            const KeyPress press = keyNamed(name);
            QVERIFY2(press.key != Qt::Key_unknown, qPrintable(name));
            QTest::keyClick(control, press.key, press.modifiers);
        }
        QCOMPARE(control->text(), after);
        QVERIFY(w.f.dialogs.messages.isEmpty());
    }

    // Tab is swallowed like any other key: the focus stays and nothing is
    // left, so no range check runs.
    void tabIsSwallowed()
    {
        EditWindow w;
        QVERIFY(w.ready());
        ParamEdit *period = w.edit("PeriodEdit");
        w.enter(period);
        EditWindow::type(period, "99");
        // Tab and Shift+Tab would normally move the focus and so leave the edit holding an
        // out-of-range 99. Here they are swallowed.
        QTest::keyClick(period, Qt::Key_Tab);
        QTest::keyClick(period, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(period->hasFocus());
        QCOMPARE(period->text(), QStringLiteral("99"));
        QVERIFY(w.f.dialogs.messages.isEmpty());
    }

    // Enter moves the bar to the floor of the typed value, clamped to the bar's range. Only when
    // the bar really moves does its handler store the position and rewrite the text: with the bar
    // at 5, typing 3.7 puts it at 3 and stores 3; with the bar already at 3, the typed 3.7 stays.
    void enter_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<int>("barBefore");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("barAfter");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("stage");
        QTest::newRow("bar moves to the floor") << "PeriodEdit" << 5 << "3.7" << 3 << 3.0 << "3" << "neuron";
        QTest::newRow("bar already at the floor") << "PeriodEdit" << 3 << "3.7" << 3 << 3.7 << "3.7" << "neuron";
        QTest::newRow("beyond the range") << "PeriodEdit" << 10 << "40" << 15 << 15.0 << "15" << "neuron";
        QTest::newRow("beyond, bar at its end") << "PeriodEdit" << 15 << "40" << 15 << 40.0 << "40" << "neuron";
        // Bars in thousandths: 0.0705 is 70.5 thousandths, so the bar goes to 70 and stores 0.07.
        QTest::newRow("decay in thousandths") << "ExponentialDecayEdit" << 50 << "0.0705" << 70 << 0.07 << "0.07"
                                              << "neuron";
        QTest::newRow("time scale in thousandths") << "TimeScaleEdit" << 300 << "0.0555" << 55 << 0.055 << "0.055"
                                                   << "psth";
        // 0 thousandths lies below the bar's minimum of 1, so the bar goes to 1 and stores 0.001;
        // with the bar already at 1 nothing moves and 0 stays.
        QTest::newRow("time scale 0: bar clamps to 1") << "TimeScaleEdit" << 300 << "0" << 1 << 0.001 << "0.001"
                                                       << "psth";
        QTest::newRow("time scale 0, bar at 1") << "TimeScaleEdit" << 1 << "0" << 1 << 0.0 << "0" << "psth";
        QTest::newRow("value first") << "SpontaneousActivityEdit" << 30 << "12.5" << 12 << 12.0 << "12" << "psth";
        QTest::newRow("rotation stays between steps") << "RotationOfStimulusEdit" << 45 << "45.5" << 45 << 45.5
                                                      << "45.5" << "stimulus";
        QTest::newRow("stimulus size through its text") << "RadiusOfStimulusEdit" << 36 << "50.5" << 50 << 50.0
                                                        << "50" << "stimulus";
        QTest::newRow("offset") << "StimulusYOffsetEdit" << 30 << "7.9" << 7 << 7.0 << "7" << "stimulus";
        QTest::newRow("bin range, no stage") << "PSTHbeginLabeledEdit" << 0 << "12" << 12 << 12.0 << "12" << "none";
        // Typed key by key, the 62nd zero is still let in, and the text reads as 0.
        QTest::newRow("62 characters still apply") << "SpeedEdit" << 11 << "0" + QString(61, u'0') << 0 << 0.0 << "0"
                                                   << "neuron";
    }

    // Enter moves the bar, whose change handler stores the position and
    // rewrites the edit; a bar that stays leaves the typed value and text.
    // Then the parameter's stage runs.
    void enter()
    {
        QFETCH(QString, edit);
        QFETCH(int, barBefore);
        QFETCH(QString, text);
        QFETCH(int, barAfter);
        QFETCH(double, value);
        QFETCH(QString, shown);
        QFETCH(QString, stage);
        EditWindow w;
        QVERIFY(w.ready());
        ParamEdit *control = w.edit(edit);
        TrackBar *bar = w.bar(edit);
        w.enter(control);
        // Set after entering, so each row's starting position holds whatever the settings gave.
        bar->setPosition(barBefore);
        EditWindow::type(control, text);
        QCOMPARE(control->text(), text);
        StageCounter stages(w.f.window());

        w.pressEnter(control);

        QVERIFY(w.f.dialogs.errors.isEmpty());
        QCOMPARE(bar->position(), barAfter);
        QCOMPARE(valueOf(w.f.sim, edit), value);
        QCOMPARE(control->text(), shown);
        // Each run disables the buttons of the stages up to its own: a PSTH parameter counts in
        // all three, a stimulus parameter in neuron and stimulus, a neuron parameter in neuron
        // only, a bin edit in none.
        QCOMPARE(stages.neuron, stage == "none" ? 0 : 1);
        QCOMPARE(stages.stimulus, stage == "stimulus" || stage == "psth" ? 1 : 0);
        QCOMPARE(stages.psth, stage == "psth" ? 1 : 0);
        QVERIFY(control->hasFocus());
    }

    // The stages run with the applied values.
    void enterRunsTheStageWithTheValue()
    {
        EditWindow w;
        QVERIFY(w.ready());
        ParamEdit *spontaneous = w.edit("SpontaneousActivityEdit");
        w.enter(spontaneous);
        EditWindow::type(spontaneous, "12.5");
        // 12.5 moves the bar to 12 (as in the "value first" row of enter), so the PSTH stage runs
        // with 12.
        w.pressEnter(spontaneous);
        // The last bins, long after the response, hold the spontaneous activity.
        QCOMPARE(w.f.sim.PSTHData.back(), 12.0);

        ParamEdit *rotation = w.edit("RotationOfStimulusEdit");
        w.enter(rotation);
        // With the bar already at 43, the floor of 43.5, the bar stays put, so 43.5 itself is
        // applied and its radians must match the exactly rounded value bit for bit.
        w.bar("RotationOfStimulusEdit")->setPosition(43);
        EditWindow::type(rotation, "43.5");
        w.pressEnter(rotation);
        QCOMPARE(test::bitsOf(w.f.sim.StimulusRotationRadians), test::bitsOf(test::RadiansOf43_5Degrees));
        // The stimulus stage has run and left the stimulus current.
        QVERIFY(!w.f.sim.StimulusOutdated);
    }

    // The bin-range end beyond the bar's maximum: stored, then the bar's
    // change handler brings it to the maximum; the PSTH results stay.
    void enterBeyondTheBinRange()
    {
        EditWindow w;
        QVERIFY(w.ready());
        ParamEdit *end = w.edit("PSTHendLabeledEdit");
        TrackBar *bar = w.bar("PSTHendLabeledEdit");
        w.enter(end);
        // The maximum is lowered to 20 so that 25 lies beyond it. The bar moves from 10 to 20, and
        // its handler stores 20 over the typed 25.
        bar->setMax(20);
        bar->setPosition(10);
        const std::vector<double> psth = w.f.sim.PSTHData;
        EditWindow::type(end, "25");
        w.pressEnter(end);
        QCOMPARE(bar->position(), 20);
        QCOMPARE(w.f.sim.PSTHEnd, 20);
        QCOMPARE(end->text(), QStringLiteral("20"));
        // Bin edits run no stage, so the PSTH data stay as they were.
        QCOMPARE(w.f.sim.PSTHData, psth);
    }

    // Enter reads the text strictly, unlike leaving: an empty text, a comma, letters and a
    // fraction in a bin edit all fail to convert. 2147483648, one past the largest 32-bit signed
    // int, is no integer, while the same kind of text on leaving gives the default.
    void enterWithAnUnreadableText_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty decimal") << "PeriodEdit" << "" << "\"\" is an invalid float";
        QTest::newRow("empty integer") << "PSTHbeginLabeledEdit" << "" << "\"\" is an invalid integer";
        QTest::newRow("decimal comma") << "TimeScaleEdit" << "0,5" << "\"0,5\" is an invalid float";
        QTest::newRow("letters") << "RadiusOfStimulusEdit" << "abc" << "\"abc\" is an invalid float";
        QTest::newRow("a fraction in a bin edit") << "PSTHendLabeledEdit" << "12.5" << "\"12.5\" is an invalid integer";
        QTest::newRow("a whole number beyond 32 bits in a bin edit")
            << "PSTHbeginLabeledEdit" << "2147483648" << "\"2147483648\" is an invalid integer";
    }

    // The conversion error reaches the error box; the bar, the value, the
    // text and the results stay, and no stage runs.
    void enterWithAnUnreadableText()
    {
        QFETCH(QString, edit);
        QFETCH(QString, text);
        QFETCH(QString, error);
        EditWindow w;
        QVERIFY(w.ready());
        ParamEdit *control = w.edit(edit);
        w.enter(control);
        // Pasted, so texts the key filter would stop still reach Enter.
        control->setText(text);
        const double value = valueOf(w.f.sim, edit);
        const int position = w.bar(edit)->position();
        // Copied so the comparison below shows no result was recomputed.
        const QImage field = w.f.sim.ReceptiveFieldBitmap;
        StageCounter stages(w.f.window());

        w.pressEnter(control);

        QCOMPARE(w.f.dialogs.errors, QStringList{error});
        QCOMPARE(valueOf(w.f.sim, edit), value);
        QCOMPARE(w.bar(edit)->position(), position);
        QCOMPARE(control->text(), text);
        QCOMPARE(stages.neuron + stages.stimulus + stages.psth, 0);
        QCOMPARE(w.f.sim.ReceptiveFieldBitmap, field);
    }

    // 4294967298 is 2^32 + 2, whose low 32 bits would put the bar at 2; instead the bar goes to
    // the nearer end, 100 or 15. 2147484 thousandths is 2147484000, beyond the 32-bit int range,
    // so that bar goes to its top, 1000.
    void enterBeyond32Bits_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<int>("barBefore");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("barAfter");
        QTest::addColumn<double>("value");
        QTest::newRow("value first, up") << "SpontaneousActivityEdit" << 30 << "4294967298" << 100 << 100.0;
        QTest::newRow("bar first, up") << "PeriodEdit" << 5 << "4294967298" << 15 << 15.0;
        QTest::newRow("in thousandths") << "TimeScaleEdit" << 300 << "2147484" << 1000 << 1.0;
        QTest::newRow("bar first, down") << "StimulusXOffsetEdit" << 0 << "-4294967298" << -250 << -250.0;
        QTest::newRow("infinity") << "RadiusOfStimulusEdit" << 36 << "1e999" << 600 << 600.0;
        QTest::newRow("Nan: position 0") << "StimulusYOffsetEdit" << 30 << "Nan" << 0 << 0.0;
    }

    // A value whose floor lies beyond the 32-bit range puts the bar at the
    // nearer end of its range, never where its low 32 bits would.
    void enterBeyond32Bits()
    {
        QFETCH(QString, edit);
        QFETCH(int, barBefore);
        QFETCH(QString, text);
        QFETCH(int, barAfter);
        QFETCH(double, value);
        EditWindow w;
        QVERIFY(w.ready());
        ParamEdit *control = w.edit(edit);
        w.enter(control);
        w.bar(edit)->setPosition(barBefore);
        // Pasted: a minus, letters and 1e999 would not pass the key filter.
        control->setText(text);
        w.pressEnter(control);
        QVERIFY(w.f.dialogs.errors.isEmpty());
        QCOMPARE(w.bar(edit)->position(), barAfter);
        QCOMPARE(valueOf(w.f.sim, edit), value);
    }

    // Pasted texts of every kind, applied with Enter where the bar stands
    // still (so the stage runs with the value as read) and left again: nothing
    // crashes or hangs, and the settings written at close read back the same.
    void badInputDoesNoHarm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("letters") << "abc";
        QTest::newRow("comma") << "1,5";
        QTest::newRow("huge") << "1e999";
        QTest::newRow("Nan") << "Nan";
        QTest::newRow("minus zero") << "-0";
        QTest::newRow("10,000 digits") << QString(10000, u'9');
        QTest::newRow("10,000 letters") << QString(10000, u'x');
    }

    void badInputDoesNoHarm()
    {
        QFETCH(QString, text);
        auto w = std::make_unique<EditWindow>();
        QVERIFY(w->ready());
        for (const EditRow &row : editRows) {
            ParamEdit *control = w->edit(row.edit);
            TrackBar *bar = w->bar(row.edit);
            w->enter(control);
            // The bar stands at the end the text's sign points to, where the value's floor would
            // clamp anyway. The bar stays still, so the stage runs with the value as read.
            bar->setPosition(text.startsWith(u'-') ? bar->min() : bar->max());
            control->setText(text);
            w->pressEnter(control);
            // Pasted again so that leaving checks the bad text itself, even where Enter rewrote
            // the edit.
            control->setText(text);
            w->leave(row.edit);
        }
        // Closing writes the settings file; close() is true only when the window accepted the
        // close.
        QVERIFY(w->f.window().close());
        // Collected in editRows order, so index i matches row i of the second window below.
        QList<double> closed;
        for (const EditRow &row : editRows)
            closed << valueOf(w->f.sim, row.edit);
        QFile file(w->f.settingsPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray settings = file.readAll();

        // A second fixture, with its own temporary directory, starts from the written file, so the
        // check covers both writing and reading back.
        WindowFixture again(settings);
        again.create();
        for (std::size_t i = 0; i < std::size(editRows); ++i)
            QVERIFY2(sameValue(valueOf(again.sim, editRows[i].edit), closed[int(i)]), editRows[i].edit);
    }

    // While the experiment runs the bin edits are disabled; Enter in another
    // edit is handled between two steps, and the later steps use its value.
    void enterDuringTheExperiment()
    {
        EditWindow w;
        QVERIFY(w.ready());
        auto *run = w.f.control<QPushButton>("CircularStimulusOfVariableRadiusExperimentButton");
        auto *radiusBar = w.f.control<TrackBar>("RadiusOfStimulusTrackBar");
        ParamEdit *spontaneous = w.edit("SpontaneousActivityEdit");
        // The first, undisturbed run gives the reference data.
        run->click();
        const std::vector<double> undisturbed = w.f.sim.ExperimentData;

        bool binEditsDisabled = false;
        // The connection sits in a shared_ptr that the lambda captures, so the lambda can
        // disconnect itself on its first match.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(radiusBar, &TrackBar::changed, radiusBar, [&, connection] {
            // Acts once, when the experiment's radius bar reaches 20.
            if (radiusBar->position() != 20)
                return;
            disconnect(*connection);
            // Deferred by a zero timer, so the Enter is handled from the event loop between two
            // steps and not inside the bar's changed signal.
            QTimer::singleShot(0, spontaneous, [&] {
                binEditsDisabled = !w.edit("PSTHbeginLabeledEdit")->isEnabled()
                                   && !w.edit("PSTHendLabeledEdit")->isEnabled();
                spontaneous->setText(QStringLiteral("5"));
                QTest::keyClick(spontaneous, Qt::Key_Return);
            });
        });
        // The second run, during which the Enter arrives.
        run->click();

        QVERIFY(binEditsDisabled);
        QCOMPARE(w.f.sim.SpontaneousActivity, 5.0);
        for (int i = 0; i < 106; ++i) {
            // The first 20 points match the undisturbed run; from there on each lies 25 lower, the
            // fall from the spontaneous activity of 30 to 5.
            const double expected = i < 20 ? undisturbed[i] : undisturbed[i] - 25.0;
            QVERIFY2(std::abs(w.f.sim.ExperimentData[i] - expected) < 1e-9, qPrintable(QString::number(i)));
        }
    }
};

// pressEnter casts qApp to Application, which this main provides.
SORRELBY_APP_TEST_MAIN(EditFamilyTest)
#include "test_edit_family.moc"

// The parameter edit: key codes, swallowing, and entering and leaving.

#include "app/ParamEdit.h"
#include "support/TestMain.h"

#include <QVBoxLayout>

using sorrelby::ParamEdit;

class ParamEditTest : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a key and its modifiers with the code the edit should report. The keypad
    // changes the code (keypad 0 gives 96, plain 0 gives 48), Shift does not (Shift+5 still gives
    // 53), and keypad period and comma both give 110.
    void keyCodes_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("code");
        // A default-built flags value has no modifier set.
        const Qt::KeyboardModifiers none;
        const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << 8;
        QTest::newRow("Return") << int(Qt::Key_Return) << none << 13;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << keypad << 13;
        QTest::newRow("Left") << int(Qt::Key_Left) << none << 37;
        QTest::newRow("Right") << int(Qt::Key_Right) << none << 39;
        QTest::newRow("Delete") << int(Qt::Key_Delete) << none << 46;
        QTest::newRow("0") << int(Qt::Key_0) << none << 48;
        QTest::newRow("9") << int(Qt::Key_9) << none << 57;
        QTest::newRow("Shift+5") << int(Qt::Key_5) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 53;
        QTest::newRow("keypad 0") << int(Qt::Key_0) << keypad << 96;
        QTest::newRow("keypad 9") << int(Qt::Key_9) << keypad << 105;
        QTest::newRow("comma") << int(Qt::Key_Comma) << none << 188;
        QTest::newRow("period") << int(Qt::Key_Period) << none << 190;
        QTest::newRow("keypad decimal point") << int(Qt::Key_Period) << keypad << 110;
        QTest::newRow("keypad decimal comma") << int(Qt::Key_Comma) << keypad << 110;
        QTest::newRow("minus") << int(Qt::Key_Minus) << none << 189;
        QTest::newRow("keypad minus") << int(Qt::Key_Minus) << keypad << 109;
        QTest::newRow("Ctrl+V") << int(Qt::Key_V) << Qt::KeyboardModifiers(Qt::ControlModifier) << 86;
        QTest::newRow("Home") << int(Qt::Key_Home) << none << 36;
        QTest::newRow("Up") << int(Qt::Key_Up) << none << 38;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << none << 27;
        QTest::newRow("Space") << int(Qt::Key_Space) << none << 32;
        QTest::newRow("Tab") << int(Qt::Key_Tab) << none << 9;
        // Keys without a code of their own are reported as 255.
        QTest::newRow("a key without a code") << int(Qt::Key_Exclam) << none << 255;
    }

    void keyCodes()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, code);
        ParamEdit edit;
        // No row expects -1, so a keyDown that never fires fails the compare.
        int seen = -1;
        // keyDown hands the code by reference so handlers can change it; this one only reads it.
        connect(&edit, &ParamEdit::keyDown, &edit, [&](int &k) { seen = k; });
        QTest::keyClick(&edit, Qt::Key(key), modifiers);
        QCOMPARE(seen, code);
    }

    // A key set to 0 never reaches the edit; any other key does.
    void swallowing()
    {
        ParamEdit edit;
        connect(&edit, &ParamEdit::keyDown, &edit, [](int &key) {
            // 190 is the period and 86 is Ctrl+V in the key-code table, so typing "3.4" loses the
            // dot and a paste does nothing.
            if (key == 190 || key == 86)
                key = 0;
        });
        edit.setText(QStringLiteral("12"));
        edit.selectAll();
        // Ctrl+C reports 67, which passes, so "12" is copied; the swallowed paste below would
        // otherwise have appended it.
        QTest::keyClick(&edit, Qt::Key_C, Qt::ControlModifier);
        // End drops the selection so the typed text appends instead of replacing "12".
        QTest::keyClick(&edit, Qt::Key_End);
        QTest::keyClicks(&edit, QStringLiteral("3.4"));
        QCOMPARE(edit.text(), QStringLiteral("1234"));
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);  // paste swallowed
        QCOMPARE(edit.text(), QStringLiteral("1234"));
        // Backspace (8) is not swallowed and deletes the last digit.
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(edit.text(), QStringLiteral("123"));
    }

    // Tab and Shift+Tab are reported once, before they move the focus; a
    // swallowed Tab leaves the focus where it is.
    void tabKeys()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *edit = new ParamEdit;
        auto *next = new QLineEdit;
        layout->addWidget(edit);
        layout->addWidget(next);
        int reported = 0;
        bool swallow = true;
        // The counter and the swallowing are separate, so one handler checks both the report and
        // its effect on focus.
        connect(edit, &ParamEdit::keyDown, edit, [&](int &key) {
            if (key == 9)  // not the Shift key that QTest presses first
                ++reported;
            if (swallow)
                key = 0;
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus();

        QTest::keyClick(edit, Qt::Key_Tab);
        // Shift+Tab is expected to arrive as 9 as well, which makes the count 2.
        QTest::keyClick(edit, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(reported, 2);
        // Both keys were set to 0, so the focus stays on the edit.
        QVERIFY(edit->hasFocus());

        swallow = false;
        // Left unchanged, the Tab reaches the edit and moves the focus on to the line edit.
        QTest::keyClick(edit, Qt::Key_Tab);
        QCOMPARE(reported, 3);
        QVERIFY(next->hasFocus());
    }

    // Moving the focus between edits: the old one leaves before the new one is
    // entered. A left() handler that gives the focus back (as after a refusal)
    // sets off no further entering or leaving.
    void enteringAndLeaving()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *first = new ParamEdit;
        auto *second = new ParamEdit;
        layout->addWidget(new QLineEdit);  // holds the focus when the window opens
        layout->addWidget(first);
        layout->addWidget(second);
        QStringList events;
        bool giveFocusBack = false;
        connect(first, &ParamEdit::entered, [&] { events << "first entered"; });
        connect(first, &ParamEdit::left, [&] {
            events << "first left";
            if (giveFocusBack) {
                first->setFocus();
                first->selectAll();
            }
        });
        connect(second, &ParamEdit::entered, [&] { events << "second entered"; });
        connect(second, &ParamEdit::left, [&] { events << "second left"; });
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // Each move uses a mouse focus reason, as a click would.
        first->setFocus(Qt::MouseFocusReason);
        second->setFocus(Qt::MouseFocusReason);
        QCOMPARE(events, (QStringList{"first entered", "first left", "second entered"}));

        events.clear();
        first->setFocus(Qt::MouseFocusReason);
        giveFocusBack = true;
        second->setFocus(Qt::MouseFocusReason);
        // The first two events come from moving back to the first edit; the third comes from the
        // move to the second, which the handler undoes, so neither "second entered" nor a repeated
        // "first entered" appears.
        QCOMPARE(events, (QStringList{"second left", "first entered", "first left"}));
        QVERIFY(first->hasFocus());

        // The edit that took the focus back is still the one to leave.
        events.clear();
        giveFocusBack = false;
        second->setFocus(Qt::MouseFocusReason);
        // The first edit leaves once more and the second is entered, so the refusal left the focus
        // bookkeeping consistent.
        QCOMPARE(events, (QStringList{"first left", "second entered"}));
    }
};

SORRELBY_APP_TEST_MAIN(ParamEditTest)
#include "test_param_edit.moc"

#pragma once

// The edit box of a numeric parameter.
// - entered() when the user arrives in it from anywhere else: a click (also
//   one that activates the window), Tab or Shift+Tab, or code giving it the
//   focus. left() when the focus goes on from it to another control of the
//   same window. The focus only visiting the menu bar (a bare Alt), a popup
//   or another window (a box, a dialog, another program) is neither, and its
//   coming back is no entering; when it goes on from there to another control
//   of the window, the edit is left then.
// - While a left() handler runs (it may open a modal box and give the focus
//   back), no parameter edit reports entering or leaving: the box taking the
//   focus and the focus coming back are part of that one leaving.
// - A mouse press on another control of the window that takes the focus on a
//   click leaves the edit before the control gets the press, also when the
//   press is the one that activates the window. A left() handler that takes
//   the focus back refuses the leaving, and the press is then spent: it
//   reaches no control, so no button is left pressed or clicks, no radio
//   button is checked and no track bar moves behind the box.
// - keyDown(key) before the edit sees a key, with the window's virtual key
//   code (KeyCodes.h); a handler that sets the key to 0 swallows it. Tab and
//   Shift+Tab are reported too, before they move the focus: swallowed, they
//   leave the focus where it is.

#include <QLineEdit>
#include <QPointer>

class QMouseEvent;

namespace sorrelby {

class ParamEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit ParamEdit(QWidget *parent = nullptr);

signals:
    void entered();
    void left();
    void keyDown(int &key);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Follows the keyboard focus of the whole application.
    static void focusMoved(QWidget *now);
    // Emits left(); true when the handler took the focus back.
    bool leave();
    // The leaving set off by a press about to be delivered to a window (the
    // receiver); true when it was refused and the press is to be spent.
    static bool leaveBeforePress(QObject *receiver, const QMouseEvent &press);

    class PressRouter;

    // A focus-moving key reported from event(), on its way to keyPressEvent
    // only when no control took the focus.
    bool keyReported = false;
    static bool leaving;
    // The edit entered last and not left since.
    static QPointer<ParamEdit> current;
};

} // namespace sorrelby

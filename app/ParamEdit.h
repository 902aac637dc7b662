#pragma once

// The edit box of a numeric parameter.
// - entered() when it receives the keyboard focus from another control,
//   left() when it loses the focus to another control of the window; a
//   window going inactive or a popup opening is neither.
// - While a left() handler runs (it may open a modal box and give the focus
//   back), no parameter edit reports entering or leaving: the box taking the
//   focus and the focus coming back are part of that one leaving.
// - keyDown(key) before the edit sees a key, with the window's virtual key
//   code (KeyCodes.h); a handler that sets the key to 0 swallows it. Tab and
//   Shift+Tab are reported too, before they move the focus: swallowed, they
//   leave the focus where it is.

#include <QLineEdit>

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
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // A focus-moving key reported from event(), on its way to keyPressEvent
    // only when no control took the focus.
    bool keyReported = false;
    static bool leaving;
};

} // namespace sorrelby

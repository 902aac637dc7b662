#include "app/ParamEdit.h"

#include "app/KeyCodes.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace sorrelby {

bool ParamEdit::leaving = false;

namespace {

// The focus moving between controls, not the window being (de)activated or a
// menu popping up.
bool movesBetweenControls(const QFocusEvent &event)
{
    return event.reason() != Qt::ActiveWindowFocusReason && event.reason() != Qt::PopupFocusReason;
}

} // namespace

ParamEdit::ParamEdit(QWidget *parent)
    : QLineEdit(parent)
{
}

// Tab and Shift+Tab move the focus in QWidget::event, before keyPressEvent
// would see them.
bool ParamEdit::event(QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QLineEdit::event(event);
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    const bool movesFocus = (keyEvent->key() == Qt::Key_Tab || keyEvent->key() == Qt::Key_Backtab)
                            && !(keyEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (!movesFocus)
        return QLineEdit::event(event);
    int key = virtualKeyCode(*keyEvent);
    emit keyDown(key);
    if (key == 0) {
        event->accept();
        return true;
    }
    keyReported = true;
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{keyReported};
    return QLineEdit::event(event);
}

void ParamEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (!leaving && movesBetweenControls(*event))
        emit entered();
}

void ParamEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (leaving || !movesBetweenControls(*event))
        return;
    leaving = true;
    struct Reset {
        ~Reset() { leaving = false; }
    } reset;
    emit left();
}

void ParamEdit::keyPressEvent(QKeyEvent *event)
{
    if (keyReported) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    int key = virtualKeyCode(*event);
    emit keyDown(key);
    if (key == 0) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace sorrelby

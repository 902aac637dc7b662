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
    int key = virtualKeyCode(*event);
    emit keyDown(key);
    if (key == 0) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace sorrelby

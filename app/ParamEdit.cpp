#include "app/ParamEdit.h"

#include "app/KeyCodes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>

namespace sorrelby {

bool ParamEdit::leaving = false;
QPointer<ParamEdit> ParamEdit::current;

namespace {

// Spends the mouse press whose focus change a refused leaving has just undone.
// Qt moves the focus on a press before it delivers the press, so that press is
// the very next event, on its way to the control that took the focus (or into
// it, as into a table's viewport); anything else coming first (a key, the
// focus moved by code) disarms the spender.
class PressSpender : public QObject {
public:
    using QObject::QObject;

    static void armFor(const QWidget *focusTaker)
    {
        static QPointer<PressSpender> spender;
        if (!spender)
            spender = new PressSpender(qApp);
        spender->focusTaker = focusTaker;
        qApp->installEventFilter(spender);
    }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        qApp->removeEventFilter(this);
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
            return false;
        auto *pressed = qobject_cast<QWidget *>(receiver);
        if (!pressed || !focusTaker || (pressed != focusTaker && !focusTaker->isAncestorOf(pressed)))
            return false;
        event->accept();
        return true;
    }

private:
    QPointer<const QWidget> focusTaker;
};

} // namespace

ParamEdit::ParamEdit(QWidget *parent)
    : QLineEdit(parent)
{
    static QPointer<QCoreApplication> watched;
    if (watched != QCoreApplication::instance()) {
        watched = QCoreApplication::instance();
        connect(qApp, &QApplication::focusChanged, qApp, [](QWidget *, QWidget *now) { focusMoved(now); });
    }
}

// Leaving and entering follow where the focus lands, not why it moved: no
// focus (the window went inactive), the menu bar, a popup or another window
// is only a visit; any other control of the current edit's window ends the
// stay in that edit.
void ParamEdit::focusMoved(QWidget *now)
{
    if (leaving || !now || now == current || qobject_cast<QMenuBar *>(now))
        return;
    if (ParamEdit *previous = current; previous && previous->window() == now->window()) {
        current = nullptr;
        if (previous->leave(now))
            return;
        if (now->window()->focusWidget() != now)
            return;
    }
    if (auto *edit = qobject_cast<ParamEdit *>(now)) {
        current = edit;
        emit edit->entered();
    }
}

bool ParamEdit::leave(QWidget *focusTaker)
{
    leaving = true;
    {
        struct Reset {
            ~Reset() { leaving = false; }
        } reset;
        emit left();
    }
    // The window's focus widget also when a box has left the window inactive.
    if (window()->focusWidget() != this)
        return false;
    current = this;
    PressSpender::armFor(focusTaker);
    return true;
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

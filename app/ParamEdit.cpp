#include "app/ParamEdit.h"

#include "app/KeyCodes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QWindow>

namespace sorrelby {

bool ParamEdit::leaving = false;
QPointer<ParamEdit> ParamEdit::current;

namespace {

// The widget that gets the focus when w is given it.
const QWidget *focusEnd(const QWidget &w)
{
    const QWidget *end = &w;
    while (end->focusProxy())
        end = end->focusProxy();
    return end;
}

// Whether a click gives w the focus: w and the widget it hands the focus on
// to both take the focus on a click.
bool takesClickFocus(const QWidget &w)
{
    return (w.focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus
           && (focusEnd(w)->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus;
}

// The control that a press at pos (in window's coordinates) gives the focus
// to, found the way Qt finds it as it delivers the press: from the widget
// under the mouse outwards, the first enabled one that takes the focus on a
// click (a table for a press into its viewport). None when the search meets
// the window itself or a control that has the focus already.
QWidget *focusTakerOfPress(QWidget &window, QPoint pos)
{
    QWidget *w = window.childAt(pos);
    for (w = w ? w : &window; w; w = w->parentWidget()) {
        if (w->isEnabled() && takesClickFocus(*w))
            return w;
        if (w->isWindow())
            return nullptr;
        if ((w->focusProxy() ? w->focusProxy() : w)->hasFocus())
            return nullptr;
    }
    return nullptr;
}

} // namespace

// Sees every mouse press as the window system hands it to a window, before
// Qt picks the control under the mouse, gives it the focus and delivers the
// press to it.
class ParamEdit::PressRouter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
            return false;
        if (!leaveBeforePress(receiver, *static_cast<QMouseEvent *>(event)))
            return false;
        event->accept();
        return true;
    }
};

ParamEdit::ParamEdit(QWidget *parent)
    : QLineEdit(parent)
{
    static QPointer<QCoreApplication> watched;
    if (watched != QCoreApplication::instance()) {
        watched = QCoreApplication::instance();
        connect(qApp, &QApplication::focusChanged, qApp, [](QWidget *, QWidget *now) { focusMoved(now); });
        qApp->installEventFilter(new PressRouter(qApp));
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
        if (previous->leave())
            return;
        if (now->window()->focusWidget() != now)
            return;
    }
    if (auto *edit = qobject_cast<ParamEdit *>(now)) {
        current = edit;
        emit edit->entered();
    }
}

bool ParamEdit::leave()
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
    return true;
}

// A press on another control of the current edit's window leaves the edit
// before the press is delivered. Qt would give that control the focus only as
// it delivers the press, and in a window that is not active (a click that
// also activates it) the focus change is told only when the window is
// activated, after the press: the control would act behind the box of a
// refused leaving. So the focus is set here as Qt would set it, the leaving
// runs, and a refused leaving spends the press; an accepted one lets it go
// on to the control, whose focus is then already where Qt puts it.
bool ParamEdit::leaveBeforePress(QObject *receiver, const QMouseEvent &press)
{
    ParamEdit *previous = current;
    if (!previous || leaving || QApplication::activePopupWidget() || QWidget::mouseGrabber())
        return false;
    QWidget *window = previous->window();
    if (receiver != static_cast<QObject *>(window->windowHandle()))
        return false;
    // A press made while another button is held goes where the first one
    // went; a press that Qt turns into a double click reaches no control, the
    // double click does.
    if (press.buttons() != press.button() || (press.flags() & Qt::MouseEventCreatedDoubleClick))
        return false;
    QWidget *taker = focusTakerOfPress(*window, press.position().toPoint());
    if (!taker || focusEnd(*taker) == previous || qobject_cast<const QMenuBar *>(focusEnd(*taker)))
        return false;

    const bool active = window->isActiveWindow();
    // In the active window the focus change reports the leaving.
    taker->setFocus(Qt::MouseFocusReason);
    if (!active && current == previous) {
        current = nullptr;
        previous->leave();
    }
    return current == previous;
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

#pragma once

// Every handler connected to a Qt signal runs inside a guard: an exception
// that leaves the handler is shown in the error box and the call returns
// normally, so that no exception unwinds through Qt's own code (which is not
// built to be unwound through). Application::notify stays as the last resort
// for anything else.
//
//   connect(button, &QPushButton::clicked, this, guarded(&TTamsellMainForm::RunClick));
//   connect(bar, &TrackBar::changed, this, guarded([this] { barChanged(); }));
//
// (guarded() is the window's shorthand for guardedHandler(dialogs, this, ...).)
//
// A handler that runs nested inside another one, because the outer handler set
// a control from code (a track bar's position, a radio button), does not show
// its error at once: the error is kept for the outer handler. TrackBar's
// setPosition and setCheckedFromCode throw it on in the outer handler, which
// is then abandoned as a whole; anything else shows it when the outer handler
// returns. Either way one
// failure shows one error box. Handlers run by the event loop from inside
// another handler (processEvents, a modal box) are not nested in this sense:
// each event delivery starts afresh (see HandlerGuardBoundary).

#include <QString>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

class QAbstractButton;

namespace sorrelby {

class UserDialogs;

// The text of a failure for the error box: the message of the exception.
QString failureMessage(const std::exception_ptr &failure);

// Runs the call as a guarded handler (see above).
void runGuarded(UserDialogs &dialogs, const std::function<void()> &call);

// Throws the error of a nested handler that failed since the current guarded
// handler started, if any. For code that sets a control and must not go on
// when the control's handler failed.
void throwIfHandlerFailed();

// Checks or unchecks a radio button or the check box from code. Its handler
// runs nested; like a track bar's setPosition, a failure there is thrown on,
// so that the command that set the control is abandoned at that point.
void setCheckedFromCode(QAbstractButton &button, bool checked);

// Set up for one event delivery (by Application::notify): guarded handlers run
// by it are outermost ones, and the state of the handlers around it comes
// back afterwards.
class HandlerGuardBoundary {
public:
    HandlerGuardBoundary();
    ~HandlerGuardBoundary();
    HandlerGuardBoundary(const HandlerGuardBoundary &) = delete;
    HandlerGuardBoundary &operator=(const HandlerGuardBoundary &) = delete;

private:
    int savedDepth;
    std::exception_ptr savedFailure;
};

// A handler wrapped for connect(). Its call operator takes exactly the
// arguments the handler takes, so that Qt passes the signal's leading
// arguments as it does to the bare handler.
template <typename Handler>
class GuardedHandler {
public:
    GuardedHandler(UserDialogs &dialogs, Handler handler)
        : dialogs(&dialogs)
        , handler(std::move(handler))
    {
    }

    template <typename... Args>
        requires std::is_invocable_v<const Handler &, Args &&...>
    void operator()(Args &&...args) const
    {
        runGuarded(*dialogs, [&] { std::invoke(handler, std::forward<Args>(args)...); });
    }

private:
    UserDialogs *dialogs;
    Handler handler;
};

// A member function called on its object.
template <typename Object, typename Method>
struct BoundHandler {
    Object *object;
    Method method;

    template <typename... Args>
        requires std::is_invocable_v<Method, Object *, Args &&...>
    void operator()(Args &&...args) const
    {
        std::invoke(method, object, std::forward<Args>(args)...);
    }
};

template <typename Handler>
GuardedHandler<Handler> guardedHandler(UserDialogs &dialogs, Handler handler)
{
    return GuardedHandler<Handler>(dialogs, std::move(handler));
}

template <typename Object, typename Method>
    requires std::is_member_function_pointer_v<Method>
GuardedHandler<BoundHandler<Object, Method>> guardedHandler(UserDialogs &dialogs, Object *object, Method method)
{
    return guardedHandler(dialogs, BoundHandler<Object, Method>{object, method});
}

} // namespace sorrelby

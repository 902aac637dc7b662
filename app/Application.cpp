#include "app/Application.h"

#include "app/GuardedHandler.h"
#include "app/UserDialogs.h"

#include <QDebug>

#include <exception>

namespace sorrelby {

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

// Handlers catch their own errors (GuardedHandler.h); this catches what
// escapes anything else.
bool Application::notify(QObject *receiver, QEvent *event)
{
    const HandlerGuardBoundary boundary;
    std::exception_ptr failure;
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        failure = std::current_exception();
    }
    // The box runs its own event loop: show it once the exception is done with.
    report(failureMessage(failure));
    return false;
}

void Application::report(const QString &message)
{
    if (errorDialogs)
        errorDialogs->error(message);
    else
        qWarning().noquote() << message;
}

} // namespace sorrelby

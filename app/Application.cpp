#include "app/Application.h"

#include "app/UserDialogs.h"

#include <QDebug>

#include <exception>

namespace sorrelby {

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    QString failure;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("Unknown error");
    }
    // The box runs its own event loop: show it once the exception is done with.
    report(failure);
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

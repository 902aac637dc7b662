#pragma once

// The application object: an exception that escapes an event handler is shown
// in the error box and the event loop goes on. Handlers connected to signals
// are guarded themselves (GuardedHandler.h); this is the last resort.

#include <QApplication>

namespace sorrelby {

class UserDialogs;

class Application : public QApplication {
    Q_OBJECT

public:
    Application(int &argc, char **argv);

    // Where escaped exceptions are shown; without one they go to stderr.
    void setErrorDialogs(UserDialogs *dialogs) { errorDialogs = dialogs; }

    bool notify(QObject *receiver, QEvent *event) override;

private:
    void report(const QString &message);

    UserDialogs *errorDialogs = nullptr;
};

} // namespace sorrelby

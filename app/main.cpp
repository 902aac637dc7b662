#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/QtUserDialogs.h"
#include "core/Simulation.h"
#include "io/Settings.h"

// Names the application, makes the Qt dialogs its error dialogs, builds the simulation and main
// window over them with the settings path, and runs the event loop until it exits.
int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("Sorrelby"));
    sorrelby::Application application(argc, argv);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Sorrelby"));

    sorrelby::QtUserDialogs dialogs;
    application.setErrorDialogs(&dialogs);

    sorrelby::Simulation sim;
    // The settings file lies beside the executable (symbolic links resolved).
    sorrelby::TTamsellMainForm window(sim, dialogs,
                                      sorrelby::settingsPathForExecutable(QCoreApplication::applicationFilePath()));
    window.show();
    const int result = application.exec();
    // `dialogs` is destroyed before `application`, so the application's pointer to it is cleared
    // first.
    application.setErrorDialogs(nullptr);
    return result;
}

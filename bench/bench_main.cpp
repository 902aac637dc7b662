// The benchmarks' main: the program's own application object first, so that
// the window benchmark has its widgets and the pictures their fonts; on the
// offscreen platform unless QT_QPA_PLATFORM names another (xcb under
// xvfb-run for a real X server).

#include "app/Application.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    sorrelby::Application application(argc, argv);
    application.setQuitOnLastWindowClosed(false);
    benchmark::AddCustomContext("qt_platform", QGuiApplication::platformName().toStdString());

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

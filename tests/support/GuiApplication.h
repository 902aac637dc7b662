#pragma once

// Texts drawn into the result pictures need fonts, and fonts need a GUI
// application. Creates one on the offscreen platform the first time it is
// needed; later calls, or a test binary that already has one, leave it be.

#include <QCoreApplication>
#include <QGuiApplication>

namespace sorrelby::test_support {

inline void ensureGuiApplication()
{
    if (QCoreApplication::instance())
        return;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "sorrelby";
    static char *argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}

} // namespace sorrelby::test_support

#pragma once

// A main window on a settings file of its own in a temporary directory, with
// scripted dialogs. start() runs the deferred start-up at once, as the first
// tick of its timer would.

#include "app/MainWindow.h"
#include "core/Simulation.h"
#include "support/ScriptedDialogs.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace sorrelby::test {

class WindowFixture {
public:
    // settings: the settings file's content; a null array means no file.
    explicit WindowFixture(const QByteArray &settings = QByteArray());

    // Creates the window (which reads the settings file).
    TTamsellMainForm &create();
    // Creates the window if need be and runs the start-up synchronously.
    TTamsellMainForm &start();

    TTamsellMainForm &window() { return *form; }

    template <typename T>
    T *control(const char *name) const
    {
        return form->findChild<T *>(QString::fromLatin1(name));
    }

    QTemporaryDir directory;
    QString settingsPath;
    Simulation sim;
    ScriptedDialogs dialogs;

private:
    std::unique_ptr<TTamsellMainForm> form;
};

} // namespace sorrelby::test

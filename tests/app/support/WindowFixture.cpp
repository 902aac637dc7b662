/*
 * Writes the settings file into the temporary directory, then builds the window on that file with
 * the fixture's simulation and dialogs. start() also runs the first timer tick at once.
 */
#include "support/WindowFixture.h"

#include <QFile>

namespace sorrelby::test {

WindowFixture::WindowFixture(const QByteArray &settings)
    : settingsPath(directory.filePath(QStringLiteral("sorrelby.ini")))
{
    // A null array writes no file, so the window starts without settings; an empty but non-null
    // array writes an empty file.
    if (settings.isNull())
        return;
    QFile file(settingsPath);
    if (file.open(QIODevice::WriteOnly))
        file.write(settings);
}

TTamsellMainForm &WindowFixture::create()
{
    form = std::make_unique<TTamsellMainForm>(sim, dialogs, settingsPath);
    return *form;
}

TTamsellMainForm &WindowFixture::start()
{
    if (!form)
        create();
    form->Timer1Timer();
    return *form;
}

} // namespace sorrelby::test

/*
 * Derives the settings path from the executable's path. It fills the Simulation from
 * sim.IniFileName by walking the key table, and writes back, with one save, the keys whose stored
 * value differs.
 */
#include "io/Settings.h"

#include "core/Simulation.h"
#include "io/IniFile.h"
#include "io/SettingsKeys.h"

#include <QDir>

namespace sorrelby {

QString settingsPathForExecutable(const QString &executablePath)
{
    if (executablePath.isEmpty() || !QDir::isAbsolutePath(executablePath))
        return QStringLiteral(".ini");
    const qsizetype nameStart = executablePath.lastIndexOf(u'/') + 1;
    // A dot in a folder name, or no dot at all, lies at or before nameStart. For example,
    // "/opt/a.b/run" has dot 6 and nameStart 9, so it becomes "/opt/a.b/run.ini", while
    // "/opt/app/run.bin" (dot 12) becomes "/opt/app/run.ini".
    const qsizetype dot = executablePath.lastIndexOf(u'.');
    // A dot that starts the file name (a hidden file) is not an extension.
    if (dot <= nameStart)
        return executablePath + QStringLiteral(".ini");
    return executablePath.left(dot) + QStringLiteral(".ini");
}

void ReadSettings(Simulation &sim)
{
    const IniFile file(sim.IniFileName);
    for (const SettingsKey &key : settingsKeysInReadOrder())
        readSettingsKey(file, key, sim);
}

void WriteSettings(const Simulation &sim)
{
    IniFile file(sim.IniFileName);
    for (const SettingsKey *key : settingsKeysInWrittenOrder()) {
        if (settingsKeyDiffers(file, *key, sim))
            setSettingsKey(file, *key, sim);
    }
    file.save();
}

} // namespace sorrelby

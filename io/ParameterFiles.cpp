#include "io/ParameterFiles.h"

#include "core/ConvertError.h"
#include "core/NumberText.h"
#include "io/FileNames.h"
#include "io/IniFile.h"

#include <cstring>
#include <stdexcept>

namespace sorrelby {

namespace {

const SettingsKey &keyNamed(const char *name)
{
    for (const SettingsKey &key : settingsKeysInReadOrder()) {
        if (std::strcmp(key.key, name) == 0)
            return key;
    }
    throw std::logic_error(std::string("no settings key ") + name);
}

} // namespace

const std::array<const SettingsKey *, SavedParameterKeyCount> &parameterKeysInSavedOrder()
{
    static const std::array<const SettingsKey *, SavedParameterKeyCount> keys{
        &keyNamed("RadiusOfReceptiveField"),
        &keyNamed("ExponentialDecay"),
        &keyNamed("DistanceToSoma"),
        &keyNamed("Parameter1"),
        &keyNamed("Parameter2"),
        &keyNamed("StimulusType"),
        &keyNamed("RadiusOfStimulus"),
        &keyNamed("StimulusXOffset"),
        &keyNamed("StimulusYOffset"),
        &keyNamed("StimulusRotationAngle"),
        &keyNamed("InvertedStimulus"),
        &keyNamed("SpontaneousActivity"),
        &keyNamed("TimeScale"),
    };
    return keys;
}

QString parameterFileName(const QString &chosenName)
{
    return withExtension(chosenName, QStringLiteral(".txt"));
}

// The new content is built in memory and written once. A text that is no
// number ends the save at its key: the keys before it are still written, in
// that one write.
void SaveParameterFile(const QString &path, const ParameterTextOf &textOf)
{
    IniFile file(path);
    try {
        for (const SettingsKey *key : parameterKeysInSavedOrder()) {
            const QString section = QString::fromLatin1(key->section);
            const QString name = QString::fromLatin1(key->key);
            const QString text = textOf(*key);
            if (key->kind == SettingsKind::Integer)
                file.setInteger(section, name, readInteger(text));
            else
                file.setFloat(section, name, readNumber(text));
        }
    } catch (const ConvertError &) {
        file.save();
        throw;
    }
    file.save();
}

void LoadParameterFile(const QString &path, Simulation &sim)
{
    const IniFile file(path);
    // The keys written at close; the graphics engine is never read from a
    // parameter file.
    for (const SettingsKey &key : settingsKeysInReadOrder()) {
        if (key.writtenOrder != 0)
            readSettingsKey(file, key, sim);
    }
}

} // namespace sorrelby

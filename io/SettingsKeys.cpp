/*
 * Holds the settings as one constexpr table of eighteen rows, each tying a section and key to a
 * Simulation member through a pointer to member. Reading, comparing and setting all run off that
 * table. Reading walks the table as it stands; writing walks a second array of pointers, built
 * once from each row's writtenOrder, so a row's place in each order is data rather than code.
 * Integer rows take their default from a Simulation member or, lacking one, from a fixed value;
 * floating rows always take it from a member.
 */
#include "io/SettingsKeys.h"

#include "io/IniFile.h"

#include <cmath>

namespace sorrelby {

namespace {

// Leaves the floating pair null. fixedDefault is used only when defaultVariable is nullptr, as for
// the graphics-engine row, whose default is geRawImage.
constexpr SettingsKey integerKey(int readOrder, int writtenOrder, const char *section, const char *key,
                                 int Simulation::*variable, int Simulation::*defaultVariable,
                                 int fixedDefault = 0)
{
    return {readOrder, writtenOrder, section, key, SettingsKind::Integer,
            variable, defaultVariable, fixedDefault, nullptr, nullptr};
}

constexpr SettingsKey floatingKey(int readOrder, int writtenOrder, const char *section, const char *key,
                                  double Simulation::*variable, double Simulation::*defaultVariable)
{
    return {readOrder, writtenOrder, section, key, SettingsKind::Floating,
            nullptr, nullptr, 0, variable, defaultVariable};
}

using S = Simulation;

// Rows stand in reading order, readOrder 1 to 18. writtenOrder moves ActivePage from 13th read to
// 1st written and shifts the later rows down by one. It leaves the graphics-engine row at 0, so
// that row is read but never written.
constexpr std::array<SettingsKey, SettingsKeyCount> Keys{{
    integerKey(1, 0, "LinuxGraphicsEngine", "linux_graphics_engine",
               &S::LinuxGraphicsEngine, nullptr, geRawImage),
    floatingKey(2, 2, "ReceptiveField", "RadiusOfReceptiveField",
                &S::RadiusOfReceptiveField, &S::DefaultRadiusOfReceptiveField),
    floatingKey(3, 3, "ReceptiveField", "DistanceToSoma", &S::DistanceToSoma, &S::DefaultDistanceToSoma),
    floatingKey(4, 4, "ReceptiveField", "ExponentialDecay", &S::ExponentialDecay, &S::DefaultExponentialDecay),
    floatingKey(5, 5, "ReceptiveField", "Parameter1", &S::Speed, &S::DefaultSpeed),
    floatingKey(6, 6, "ReceptiveField", "Parameter2", &S::Period, &S::DefaultPeriod),
    floatingKey(7, 7, "Stimulus", "RadiusOfStimulus", &S::RadiusOfStimulus, &S::DefaultRadiusOfStimulus),
    floatingKey(8, 8, "Stimulus", "StimulusXOffset", &S::StimulusXOffset, &S::DefaultStimulusXOffset),
    floatingKey(9, 9, "Stimulus", "StimulusYOffset", &S::StimulusYOffset, &S::DefaultStimulusYOffset),
    integerKey(10, 10, "Stimulus", "StimulusType", &S::StimulusType, &S::DefaultStimulusType),
    floatingKey(11, 11, "Stimulus", "StimulusRotationAngle",
                &S::StimulusRotationAngle, &S::DefaultStimulusRotationAngle),
    integerKey(12, 12, "Stimulus", "InvertedStimulus", &S::InvertedStimulus, &S::DefaultInvertedStimulus),
    integerKey(13, 1, "TamsellDemo", "ActivePage", &S::ActivePageNumber, &S::DefaultActivePageNumber),
    floatingKey(14, 13, "PSTH", "SpontaneousActivity", &S::SpontaneousActivity, &S::DefaultSpontaneousActivity),
    floatingKey(15, 14, "PSTH", "TimeScale", &S::TimeScale, &S::DefaultTimeScale),
    integerKey(16, 15, "CircularStimulusExperiment", "turn_off_signal_PSTH_response",
               &S::SignalOffBin, &S::DefaultSignalOffBin),
    integerKey(17, 16, "CircularStimulusExperiment",
               "begin_PSTH_circular_stimulus_of_variable_radius_experiment", &S::PSTHBegin, &S::DefaultPSTHBegin),
    integerKey(18, 17, "CircularStimulusExperiment",
               "end_PSTH_circular_stimulus_of_variable_radius_experiment", &S::PSTHEnd, &S::DefaultPSTHEnd),
}};

// Places each row at index writtenOrder − 1 and skips rows with 0. The written orders must
// therefore be distinct and cover 1 to 17, since WriteSettings dereferences every entry.
std::array<const SettingsKey *, WrittenSettingsKeyCount> writtenOrderOf(const auto &keys)
{
    std::array<const SettingsKey *, WrittenSettingsKeyCount> written{};
    for (const SettingsKey &key : keys) {
        if (key.writtenOrder > 0)
            written[key.writtenOrder - 1] = &key;
    }
    return written;
}

// The row's member default, read from sim at call time, when the row has one; otherwise its fixed
// value.
int integerDefaultOf(const SettingsKey &key, const Simulation &sim)
{
    return key.integerDefault ? sim.*key.integerDefault : key.integerFixedDefault;
}

} // namespace

const std::array<SettingsKey, SettingsKeyCount> &settingsKeysInReadOrder()
{
    return Keys;
}

const std::array<const SettingsKey *, WrittenSettingsKeyCount> &settingsKeysInWrittenOrder()
{
    // Built on the first call from the static table and kept, so the pointers into Keys stay valid
    // for the program's life.
    static const auto written = writtenOrderOf(Keys);
    return written;
}

void readSettingsKey(const IniFile &file, const SettingsKey &key, Simulation &sim)
{
    const QString section = QString::fromLatin1(key.section);
    const QString name = QString::fromLatin1(key.key);
    // The default is read from sim before the variable is overwritten, and the file returns it
    // when the key is missing or unreadable.
    if (key.kind == SettingsKind::Integer)
        sim.*key.integerVariable = file.readInteger(section, name, integerDefaultOf(key, sim));
    else
        sim.*key.floatingVariable = file.readFloat(section, name, sim.*key.floatingDefault);
}

bool settingsKeyDiffers(const IniFile &file, const SettingsKey &key, const Simulation &sim)
{
    const QString section = QString::fromLatin1(key.section);
    const QString name = QString::fromLatin1(key.key);
    if (key.kind == SettingsKind::Integer)
        return file.readInteger(section, name, integerDefaultOf(key, sim)) != sim.*key.integerVariable;
    const double stored = file.readFloat(section, name, sim.*key.floatingDefault);
    const double current = sim.*key.floatingVariable;
    // A NaN on either side always counts as differing. For example, stored 1.5 with current NaN
    // gives true, so WriteSettings sets such a value on every close.
    return stored != current || std::isnan(stored) || std::isnan(current);
}

void setSettingsKey(IniFile &file, const SettingsKey &key, const Simulation &sim)
{
    const QString section = QString::fromLatin1(key.section);
    const QString name = QString::fromLatin1(key.key);
    if (key.kind == SettingsKind::Integer)
        file.setInteger(section, name, sim.*key.integerVariable);
    else
        file.setFloat(section, name, sim.*key.floatingVariable);
}

} // namespace sorrelby

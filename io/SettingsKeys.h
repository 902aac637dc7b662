#pragma once

// The keys of the settings file, one row each: where a value is stored, of
// which kind, which variable of the simulation it belongs to, its default and
// its place in the reading and writing orders. The parameter files use the
// same sections and keys.

#include "core/Simulation.h"

#include <array>

namespace sorrelby {

class IniFile;

enum class SettingsKind { Integer, Floating };

struct SettingsKey {
    int readOrder;     // 1..18: the order in which the values are read
    int writtenOrder;  // 1..17: the order of writing at close; 0: read, never written
    const char *section;
    const char *key;
    SettingsKind kind;
    // Exactly one of the two variables is set, as the kind says. An integer key
    // without a default variable has the fixed default integerFixedDefault.
    int Simulation::*integerVariable;
    int Simulation::*integerDefault;
    int integerFixedDefault;
    double Simulation::*floatingVariable;
    double Simulation::*floatingDefault;
};

inline constexpr std::size_t SettingsKeyCount = 18;
inline constexpr std::size_t WrittenSettingsKeyCount = 17;

// Every key, in reading order.
const std::array<SettingsKey, SettingsKeyCount> &settingsKeysInReadOrder();
// The keys that are written, in writing order.
const std::array<const SettingsKey *, WrittenSettingsKeyCount> &settingsKeysInWrittenOrder();

// The key's value in the file, or its default, stored in its variable.
void readSettingsKey(const IniFile &file, const SettingsKey &key, Simulation &sim);

// Whether the variable differs from the value stored for the key (a missing or
// unreadable value counts as the default). Integers differ when they are not
// equal; floating values when they are not equal or either is NaN.
bool settingsKeyDiffers(const IniFile &file, const SettingsKey &key, const Simulation &sim);

// Sets the key's variable in the file object; IniFile::save writes it.
void setSettingsKey(IniFile &file, const SettingsKey &key, const Simulation &sim);

} // namespace sorrelby

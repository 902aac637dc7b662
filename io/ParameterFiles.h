#pragma once

// Parameter files: one set of model parameters in the layout, sections and
// keys of the settings file, saved from the window's controls and loaded into
// the simulation state.

#include "io/SettingsKeys.h"

#include <QString>

#include <array>
#include <functional>

namespace sorrelby {

struct Simulation;

inline constexpr std::size_t SavedParameterKeyCount = 13;

// The keys that saving writes, in its order: the five of the receptive field,
// the five of the stimulus with its type and inversion, the two of the PSTH.
// The page and the experiment's keys are not saved.
const std::array<const SettingsKey *, SavedParameterKeyCount> &parameterKeysInSavedOrder();

// The name a parameter file is saved under: the chosen name with ".txt"
// forced.
QString parameterFileName(const QString &chosenName);

// The text of the control a key is taken from: number text for a floating
// key, decimal integer text for an integer key.
using ParameterTextOf = std::function<QString(const SettingsKey &key)>;

// Writes the thirteen keys in their order into the file at path, which is
// updated: its other sections, keys and comments stay. The file is written
// once. Each text is read strictly just before its key is set, so a text that
// is not a number throws ConvertError at its key with the keys before it
// written and the rest not. Throws FileError when the file cannot be read or
// written; the file then stays as it was.
void SaveParameterFile(const QString &path, const ParameterTextOf &textOf);

// Reads the seventeen keys that the settings file writes, in the reading
// order, each into its variable or, when missing or unreadable, its default
// (not the value the variable held). A missing file gives every default. An
// existing file that cannot be read throws FileError before any value is
// stored. Nothing is clamped here.
void LoadParameterFile(const QString &path, Simulation &sim);

} // namespace sorrelby

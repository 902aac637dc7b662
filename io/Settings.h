#pragma once

// The settings file: read once while the window is created, written back when
// it closes.

#include <QString>

namespace sorrelby {

struct Simulation;

// The settings path of an executable: its extension (from the last "." of the
// file name on) replaced by ".ini"; a name without a dot, or whose only dot
// is its first character, gets ".ini" appended. An empty or relative path
// gives ".ini".
QString settingsPathForExecutable(const QString &executablePath);

// Reads the eighteen values from sim.IniFileName into their variables, each
// falling back to its default. A missing file reads as empty; a file that
// exists but cannot be opened throws FileError before any value is stored.
void ReadSettings(Simulation &sim);

// Sets, in the written order, every one of the seventeen values that differs
// from the one stored (a missing or unreadable key counts as its default; NaN
// always differs), then writes the file once; nothing changed writes nothing.
// Throws FileError when the file cannot be read or written; the file then
// stays as it was.
void WriteSettings(const Simulation &sim);

} // namespace sorrelby

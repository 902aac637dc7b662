#pragma once

#include <QString>

namespace sorrelby {

// The path with the extension of its file name replaced: the part of the file
// name from its last "." on gives way to the extension (which includes its
// dot, ".txt"). A file name without a dot, or whose only dot is its first
// character, gets the extension appended. The directory part is never
// changed, dots in it included.
QString withExtension(const QString &path, const QString &extension);

} // namespace sorrelby

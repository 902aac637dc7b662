#pragma once

#include <QByteArray>
#include <QString>

namespace sorrelby {

// Writes the bytes as the whole content of the file, replacing a file of that
// name without a question. The bytes go to a temporary file beside it that
// takes the file's place only when complete, so a failure (no right to create
// the file, a full disk) leaves an existing file whole. An existing file that
// may not be written (read-only) refuses, as it would when opened in place.
// No directory is created. Throws FileError naming the file and the system's
// reason.
void writeWholeFile(const QString &path, const QByteArray &bytes);

} // namespace sorrelby

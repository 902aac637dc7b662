#include "io/WholeFile.h"

#include "io/FileError.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace sorrelby {

void writeWholeFile(const QString &path, const QByteArray &bytes)
{
    const auto createError = [&path](const QString &reason) {
        return FileError(QStringLiteral("Unable to create file \"%1\": %2").arg(path, reason));
    };
    // Opening for appending changes nothing, but fails as the system would
    // refuse to overwrite the file (read-only, or a directory of that name).
    if (QFileInfo::exists(path)) {
        QFile existing(path);
        if (!existing.open(QIODevice::WriteOnly | QIODevice::Append))
            throw createError(existing.errorString());
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw createError(file.errorString());
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw FileError(QStringLiteral("Unable to write file \"%1\": %2").arg(path, file.errorString()));
}

} // namespace sorrelby

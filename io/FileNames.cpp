#include "io/FileNames.h"

namespace sorrelby {

QString withExtension(const QString &path, const QString &extension)
{
    const qsizetype nameStart = path.lastIndexOf(u'/') + 1;
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot that starts the file name (a hidden file) is not an extension.
    if (dot <= nameStart)
        return path + extension;
    return path.left(dot) + extension;
}

} // namespace sorrelby

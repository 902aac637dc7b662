#pragma once

#include <QString>
#include <QStringList>

namespace sorrelby {

// The product version of this build ("2.6").
QString productVersion();

// The twenty lines of the About page; the last one is the settings path,
// whether or not the file exists.
QStringList aboutTextLines(const QString &version, const QString &settingsPath);

} // namespace sorrelby

#pragma once

// The PSTH bins as text: one line per bin, bin 0 first, the bin's index in
// decimal, a separator, its value as number text and "\r\n" (the last line
// included).

#include <QByteArray>
#include <QString>

#include <vector>

namespace sorrelby {

// The data file: "<i>, <value>\r\n" per bin.
QByteArray psthDataFileText(const std::vector<double> &bins);

// The clipboard text: "<i>\t <value>\r\n" per bin, then three NUL characters.
QByteArray psthClipboardText(const std::vector<double> &bins);

// Writes the data file under the chosen name with ".txt" forced and returns
// the name written. Throws FileError naming the file and the reason; an
// existing file then stays whole.
QString savePsthDataFile(const std::vector<double> &bins, const QString &chosenName);

} // namespace sorrelby

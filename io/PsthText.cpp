/*
 * Turns the PSTH bins into text lines through one builder, binLines, which the data file and the
 * clipboard text call with different separators. Saving forces the ".txt" extension, then hands
 * the bytes to writeWholeFile.
 */
#include "io/PsthText.h"

#include "core/NumberText.h"
#include "io/FileNames.h"
#include "io/WholeFile.h"

namespace sorrelby {

namespace {

QByteArray binLines(const std::vector<double> &bins, const char *separator)
{
    QByteArray text;
    // About 24 bytes per line are set aside up front so that appending rarely reallocates. This is
    // only an estimate: longer lines simply grow the array.
    text.reserve(qsizetype(bins.size()) * 24);
    for (std::size_t i = 0; i < bins.size(); ++i) {
        text += integerText(qint64(i)).toLatin1();
        text += separator;
        text += numberText(bins[i]).toLatin1();
        text += "\r\n";
    }
    return text;
}

} // namespace

QByteArray psthDataFileText(const std::vector<double> &bins)
{
    return binLines(bins, ", ");
}

QByteArray psthClipboardText(const std::vector<double> &bins)
{
    QByteArray text = binLines(bins, "\t ");
    text.append(3, '\0');
    return text;
}

QString savePsthDataFile(const std::vector<double> &bins, const QString &chosenName)
{
    const QString name = withExtension(chosenName, QStringLiteral(".txt"));
    writeWholeFile(name, psthDataFileText(bins));
    return name;
}

} // namespace sorrelby

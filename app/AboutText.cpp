/*
 * Supplies the build's version string and the About page text, which is built from the version and
 * settings path passed in.
 */
#include "app/AboutText.h"

namespace sorrelby {

QString productVersion()
{
    // SORRELBY_VERSION must expand to a string literal, since QStringLiteral accepts nothing else.
    return QStringLiteral(SORRELBY_VERSION);
}

QStringList aboutTextLines(const QString &version, const QString &settingsPath)
{
    // Entries are in display order: empty QStrings become blank lines, and settingsPath is placed
    // last as given, so the list always has twenty entries.
    return {
        QStringLiteral("Sorrelby v. ") + version,
        QString(),
        QStringLiteral("A teaching tool for students, teachers and scientists of neuroscience, biophysics, "
                       "biomedical engineering and artificial intelligence."),
        QString(),
        QStringLiteral("Sorrelby simulates the following features of real biological neuron:"),
        QStringLiteral("1) antagonistic Receptive Fields (RF)"),
        QStringLiteral("2) Peristimulus Time Histogram (PSTH output signal)."),
        QString(),
        QString(),
        QString(),
        QStringLiteral("Full description is available at the address:"),
        QStringLiteral("https://example.org/sorrelby/model"),
        QString(),
        QStringLiteral("Last updated: 2021-06-27"),
        QString(),
        QStringLiteral("More about Sorrelby and the people who make it can be found on their web site "
                       "at the address:"),
        QStringLiteral("https://example.org/sorrelby"),
        QString(),
        QStringLiteral("INI file location:"),
        settingsPath,
    };
}

} // namespace sorrelby

// The settings file: whatever its bytes, reading it, writing every key back
// and reading again gives the same values (as far as their written text
// holds them), and every line that is not one of the program's keys or a
// section line survives the writes unchanged and in order.

#include "FuzzCheck.h"
#include "core/NumberText.h"
#include "core/Simulation.h"
#include "io/IniFile.h"
#include "io/Settings.h"
#include "io/SettingsKeys.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>

#include <unistd.h>

using namespace sorrelby;

namespace {

// A folder in memory where there is one: every write of the file commits it.
QString scratchFile()
{
    static const QString path = [] {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        const QString folder = base + QStringLiteral("/sorrelby-fuzz-%1").arg(::getpid());
        QDir().mkpath(folder);
        return folder + QStringLiteral("/sorrelby.ini");
    }();
    return path;
}

bool isBlank(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

QByteArray strippedOfBlanks(QByteArray text)
{
    qsizetype begin = 0;
    while (begin < text.size() && isBlank(text[begin]))
        ++begin;
    qsizetype end = text.size();
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// The lines as the file's layout writes them, without the section lines and
// the lines of the program's own keys (in any section, any letter case).
QByteArrayList foreignLines(const QByteArray &content)
{
    QByteArrayList ownKeys;
    for (const SettingsKey &key : settingsKeysInReadOrder())
        ownKeys.append(QByteArray(key.key).toLower());

    QByteArrayList lines;
    for (QByteArray line : content.split('\n')) {
        for (;;) {
            line = strippedOfBlanks(line);
            if (!line.startsWith("\xEF\xBB\xBF"))
                break;
            line.remove(0, 3);
        }
        if (line.isEmpty())
            continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']')
            continue;
        const qsizetype equals = line.front() == ';' ? -1 : line.indexOf('=');
        if (equals >= 0) {
            const QByteArray key = strippedOfBlanks(line.first(equals));
            if (ownKeys.contains(key.toLower()))
                continue;
            line = key + '=' + strippedOfBlanks(line.sliced(equals + 1));
        }
        lines.append(line);
    }
    return lines;
}

// Only the parameters and their defaults: no arrays, no pictures.
Simulation readFrom(const QString &path)
{
    Simulation sim;
    sim.setDefaults();
    sim.IniFileName = path;
    ReadSettings(sim);
    return sim;
}

// Same value as the file holds it: integers exactly, floating values by their
// written text.
void checkSameValues(const Simulation &first, const Simulation &second)
{
    for (const SettingsKey &key : settingsKeysInReadOrder()) {
        if (key.kind == SettingsKind::Integer)
            FUZZ_CHECK(first.*key.integerVariable == second.*key.integerVariable);
        else
            FUZZ_CHECK(numberText(first.*key.floatingVariable) == numberText(second.*key.floatingVariable));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = scratchFile();
    const QByteArray content(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(content) == content.size());
    }

    const Simulation first = readFrom(path);
    {
        IniFile file(path);
        for (const SettingsKey *key : settingsKeysInWrittenOrder())
            setSettingsKey(file, *key, first);
        file.save();
    }
    const Simulation second = readFrom(path);
    checkSameValues(first, second);

    QFile written(path);
    FUZZ_CHECK(written.open(QIODevice::ReadOnly));
    FUZZ_CHECK(foreignLines(written.readAll()) == foreignLines(content));
    return 0;
}

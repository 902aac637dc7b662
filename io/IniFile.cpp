#include "io/IniFile.h"

#include "core/NumberText.h"
#include "io/FileError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <utility>

namespace sorrelby {

namespace {

// Removes leading and trailing characters 0..32: blanks, tabs, the CR of a
// CRLF line end, NUL bytes and other control characters.
QStringView stripped(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return text.sliced(begin, end - begin);
}

QString unquoted(const QString &value)
{
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'')
        && value.back() == value.front())
        return value.sliced(1, value.size() - 2);
    return value;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

IniFile::IniFile(const QString &path)
    : filePath(path)
{
    if (!QFileInfo::exists(filePath))
        return;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Unable to open file \"%1\": %2").arg(filePath, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("Unable to read file \"%1\": %2").arg(filePath, file.errorString()));
    // fromUtf8 drops a byte-order mark at the start, so a first section line
    // behind one is still recognised; invalid bytes become U+FFFD.
    parse(QString::fromUtf8(bytes));
}

void IniFile::parse(const QString &content)
{
    const QStringView text(content);
    qsizetype position = 0;
    while (position < text.size()) {
        qsizetype end = text.indexOf(u'\n', position);
        if (end < 0)
            end = text.size();
        const QStringView line = stripped(text.sliced(position, end - position));
        position = end + 1;
        if (line.isEmpty())
            continue;

        if (line.size() >= 2 && line.front() == u'[' && line.back() == u']') {
            sections.push_back({line.sliced(1, line.size() - 2).toString(), {}});
            continue;
        }
        std::vector<Line> &target = sections.empty() ? preamble : sections.back().lines;
        const qsizetype equals = line.front() == u';' ? -1 : line.indexOf(u'=');
        if (equals >= 0)
            target.push_back({true, stripped(line.first(equals)).toString(),
                              stripped(line.sliced(equals + 1)).toString()});
        else
            target.push_back({false, {}, line.toString()});
    }
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    for (const Section &section : sections) {
        if (sameName(section.name, name))
            return &section;
    }
    return nullptr;
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    return const_cast<Section *>(std::as_const(*this).findSection(name));
}

const QString *IniFile::findValue(const QString &sectionName, const QString &key) const
{
    const Section *section = findSection(sectionName);
    if (!section)
        return nullptr;
    for (const Line &line : section->lines) {
        if (line.isKey && sameName(line.key, key))
            return &line.text;
    }
    return nullptr;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &fallback) const
{
    const QString *value = findValue(section, key);
    return value ? unquoted(*value) : fallback;
}

std::int32_t IniFile::readInteger(const QString &section, const QString &key, std::int32_t fallback) const
{
    const QString *value = findValue(section, key);
    if (!value)
        return fallback;
    return tryReadInteger(unquoted(*value)).value_or(fallback);
}

double IniFile::readFloat(const QString &section, const QString &key, double fallback) const
{
    const QString *value = findValue(section, key);
    if (!value)
        return fallback;
    return tryReadNumber(unquoted(*value)).value_or(fallback);
}

void IniFile::writeInteger(const QString &section, const QString &key, std::int32_t value)
{
    writeValue(section, key, integerText(value));
}

void IniFile::writeFloat(const QString &section, const QString &key, double value)
{
    writeValue(section, key, numberText(value));
}

// Changes the one line in memory, then saves; a failed save undoes the change
// so that the object keeps matching the file.
void IniFile::writeValue(const QString &sectionName, const QString &key, const QString &valueText)
{
    Section *section = findSection(sectionName);
    if (!section) {
        sections.push_back({sectionName, {{true, key, valueText}}});
        try {
            save();
        } catch (...) {
            sections.pop_back();
            throw;
        }
        return;
    }
    for (Line &line : section->lines) {
        if (line.isKey && sameName(line.key, key)) {
            QString previous = std::exchange(line.text, valueText);
            try {
                save();
            } catch (...) {
                line.text = std::move(previous);
                throw;
            }
            return;
        }
    }
    section->lines.push_back({true, key, valueText});
    try {
        save();
    } catch (...) {
        section->lines.pop_back();
        throw;
    }
}

QByteArray IniFile::serialized() const
{
    QString text;
    const auto append = [&text](const Line &line) {
        if (line.isKey) {
            text += line.key;
            text += u'=';
        }
        text += line.text;
        text += u'\n';
    };
    for (const Line &line : preamble)
        append(line);
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (i > 0)
            text += u'\n';
        text += u'[';
        text += sections[i].name;
        text += QStringLiteral("]\n");
        for (const Line &line : sections[i].lines)
            append(line);
    }
    return text.toUtf8();
}

// The new content goes to a temporary file that replaces the old one only when
// it is complete, so a crash or a full disk never leaves a truncated file; the
// replacement keeps the old file's permissions. A read-only file must still
// refuse the write: an existing file is first opened for appending (which
// changes nothing), so the error carries the system's reason.
void IniFile::save() const
{
    const QFileInfo info(filePath);
    const QString directory = info.absolutePath();
    if (!QDir().mkpath(directory))
        throw FileError(QStringLiteral("Unable to create directory \"%1\"").arg(directory));

    const auto createError = [this](const QString &reason) {
        return FileError(QStringLiteral("Unable to create file \"%1\": %2").arg(filePath, reason));
    };
    if (info.exists()) {
        QFile existing(filePath);
        if (!existing.open(QIODevice::WriteOnly | QIODevice::Append))
            throw createError(existing.errorString());
    }

    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        throw createError(file.errorString());
    const QByteArray bytes = serialized();
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw FileError(QStringLiteral("Unable to write file \"%1\": %2").arg(filePath, file.errorString()));
}

} // namespace sorrelby

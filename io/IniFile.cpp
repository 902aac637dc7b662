#include "io/IniFile.h"

#include "core/NumberText.h"
#include "io/FileError.h"
#include "io/WholeFile.h"

#include <QByteArrayView>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

namespace sorrelby {

namespace {

constexpr QByteArrayView ByteOrderMark("\xEF\xBB\xBF");

bool isBlank(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

// Removes leading and trailing bytes 0..32: blanks, tabs, the CR of a CRLF
// line end, NUL bytes and other control characters.
QByteArrayView stripped(QByteArrayView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

bool startsWithByteOrderMark(const char *text, qsizetype size)
{
    return size >= 3 && text[0] == ByteOrderMark[0] && text[1] == ByteOrderMark[1] && text[2] == ByteOrderMark[2];
}

// Where a line's text starts: a whole line also loses the byte-order marks at
// its start, wherever the line stands, so that a line reads the same when a
// rewrite moves it to the start of the file.
qsizetype leadingBlanks(const char *text, qsizetype size)
{
    qsizetype at = 0;
    for (;;) {
        if (at < size && isBlank(text[at]))
            ++at;
        else if (startsWithByteOrderMark(text + at, size - at))
            at += ByteOrderMark.size();
        else
            return at;
    }
}

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

struct IniLine {
    enum Kind { Section, Key, Other };
    Kind kind = Other;
    QByteArrayView text;   // the stripped line
    QByteArrayView name;   // a section's name or a key
    QByteArrayView value;  // a key's value as written, quotes included
};

// Walks the lines of the content, skipping empty ones. end() is the offset
// just past the last line returned (its line feed included).
class LineScanner {
public:
    LineScanner(QByteArrayView bytes, qsizetype from = 0, qsizetype to = -1)
        : bytes(to < 0 ? bytes : bytes.first(to))
        , position(from)
    {
    }

    // The offset where the next line starts, and where the last line returned
    // started.
    qsizetype offset() const { return position; }
    qsizetype lineStart() const { return lastLineStart; }

    // The next line that is not empty. With `firstByte`, a lookup's quick
    // filter, lines whose text starts with another ASCII byte (in lower case)
    // are passed over too.
    bool next(IniLine &line, char firstByte = '\0')
    {
        while (position < bytes.size()) {
            const char *start = bytes.data() + position;
            const auto *feed = static_cast<const char *>(std::memchr(start, '\n', bytes.size() - position));
            const qsizetype length = feed ? feed - start : bytes.size() - position;
            position += length + (feed ? 1 : 0);
            const qsizetype lead = leadingBlanks(start, length);
            if (lead == length)
                continue;
            const char first = asciiLower(start[lead]);
            if (firstByte != '\0' && first != firstByte && static_cast<unsigned char>(first) < 0x80)
                continue;
            line = classify(stripped(QByteArrayView(start + lead, length - lead)));
            lastLineStart = start - bytes.data();
            return true;
        }
        return false;
    }

private:
    static IniLine classify(QByteArrayView text)
    {
        if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
            return {IniLine::Section, text, text.sliced(1, text.size() - 2), {}};
        if (text.front() != ';') {
            const auto *equals = static_cast<const char *>(std::memchr(text.data(), '=', text.size()));
            if (equals) {
                const qsizetype at = equals - text.data();
                return {IniLine::Key, text, stripped(text.first(at)), stripped(text.sliced(at + 1))};
            }
        }
        return {IniLine::Other, text, {}, {}};
    }

    QByteArrayView bytes;
    qsizetype position;
    qsizetype lastLineStart = 0;
};

bool isAscii(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Compares names from the file with one name, without regard to letter case.
// ASCII names, the common case, are compared byte by byte; others as text.
class NameMatcher {
public:
    explicit NameMatcher(const QString &wanted)
        : wanted(wanted)
        , wantedAscii(wanted.toUtf8())
        , asciiOnly(isAscii(wantedAscii))
    {
    }

    // For LineScanner::next: the lower-case first byte of an ASCII name.
    char firstByte() const { return asciiOnly && !wantedAscii.isEmpty() ? asciiLower(wantedAscii[0]) : '\0'; }

    bool matches(QByteArrayView name) const
    {
        if (asciiOnly && isAscii(name)) {
            return name.size() == wantedAscii.size()
                && std::equal(name.begin(), name.end(), wantedAscii.begin(),
                              [](char a, char b) { return asciiLower(a) == asciiLower(b); });
        }
        return QString::fromUtf8(name).compare(wanted, Qt::CaseInsensitive) == 0;
    }

private:
    QString wanted;
    QByteArray wantedAscii;
    bool asciiOnly;
};

QString unquoted(const QString &value)
{
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'')
        && value.back() == value.front())
        return value.sliced(1, value.size() - 2);
    return value;
}

} // namespace

IniFile::IniFile(const QString &path, qint64 sizeLimit)
    : filePath(path)
{
    if (std::optional<QByteArray> bytes = readWholeFile(filePath, sizeLimit))
        content = std::move(*bytes);
}

// The first section of that name: its lines end where the next section
// starts.
const IniFile::SectionPlace &IniFile::findSection(const QString &name) const
{
    for (const SectionPlace &place : sectionPlaces) {
        if (place.name == name)
            return place;
    }
    SectionPlace place{name};
    const NameMatcher matcher(name);
    LineScanner scanner(content);
    IniLine line;
    while (scanner.next(line, '[')) {
        if (line.kind == IniLine::Section) {
            if (place.found) {
                place.bodyEnd = scanner.lineStart();
                break;
            }
            if (matcher.matches(line.name)) {
                place.found = true;
                place.bodyBegin = scanner.offset();
                place.bodyEnd = content.size();
            }
        }
    }
    sectionPlaces.push_back(place);
    return sectionPlaces.back();
}

bool IniFile::findValue(const QString &sectionName, const QString &key, QString *value) const
{
    const SectionPlace &section = findSection(sectionName);
    if (!section.found)
        return false;
    const NameMatcher matcher(key);
    LineScanner scanner(content, section.bodyBegin, section.bodyEnd);
    IniLine line;
    while (scanner.next(line, matcher.firstByte())) {
        if (line.kind == IniLine::Key && matcher.matches(line.name)) {
            *value = QString::fromUtf8(line.value);
            return true;
        }
    }
    return false;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &fallback) const
{
    QString value;
    return findValue(section, key, &value) ? unquoted(value) : fallback;
}

std::int32_t IniFile::readInteger(const QString &section, const QString &key, std::int32_t fallback) const
{
    QString value;
    if (!findValue(section, key, &value))
        return fallback;
    return tryReadInteger(unquoted(value)).value_or(fallback);
}

double IniFile::readFloat(const QString &section, const QString &key, double fallback) const
{
    QString value;
    if (!findValue(section, key, &value))
        return fallback;
    return tryReadNumber(unquoted(value)).value_or(fallback);
}

void IniFile::writeInteger(const QString &section, const QString &key, std::int32_t value)
{
    writeValue(section, key, integerText(value));
}

void IniFile::writeFloat(const QString &section, const QString &key, double value)
{
    writeValue(section, key, numberText(value));
}

void IniFile::setInteger(const QString &section, const QString &key, std::int32_t value)
{
    setValue(section, key, integerText(value));
}

void IniFile::setFloat(const QString &section, const QString &key, double value)
{
    setValue(section, key, numberText(value));
}

// The object takes the new content only once the file holds it, so that a
// failed write leaves the object as it was.
void IniFile::writeValue(const QString &section, const QString &key, const QString &valueText)
{
    QByteArray bytes = rewritten(section, key, valueText.toUtf8());
    writeFile(bytes);
    content = std::move(bytes);
    sectionPlaces.clear();
    unsaved = false;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &valueText)
{
    content = rewritten(section, key, valueText.toUtf8());
    sectionPlaces.clear();
    unsaved = true;
}

void IniFile::save()
{
    if (!unsaved)
        return;
    writeFile(content);
    unsaved = false;
}

// The content in the written layout with the one key set: its line replaced in
// the first section of that name, or appended to that section, or a new
// section appended to the file.
QByteArray IniFile::rewritten(const QString &sectionName, const QString &key, const QByteArray &valueText) const
{
    QByteArray out;
    out.reserve(content.size() + sectionName.size() + key.size() + valueText.size() + 8);
    const QByteArray keyBytes = key.toUtf8();
    const auto appendKeyLine = [&](QByteArrayView name, QByteArrayView value) {
        out.append(name).append('=').append(value).append('\n');
    };

    const NameMatcher sectionMatcher(sectionName);
    const NameMatcher keyMatcher(key);
    bool sectionSeen = false;     // some section line was written
    bool inTarget = false;        // within the first section of that name
    bool targetFound = false;
    bool keyWritten = false;
    const auto leaveSection = [&] {
        if (inTarget && !keyWritten) {
            appendKeyLine(keyBytes, valueText);
            keyWritten = true;
        }
        inTarget = false;
    };

    LineScanner scanner(content);
    IniLine line;
    while (scanner.next(line)) {
        switch (line.kind) {
        case IniLine::Section:
            leaveSection();
            if (sectionSeen)
                out.append('\n');
            sectionSeen = true;
            if (!targetFound && sectionMatcher.matches(line.name)) {
                targetFound = true;
                inTarget = true;
            }
            out.append('[').append(line.name).append("]\n");
            break;
        case IniLine::Key:
            if (inTarget && !keyWritten && keyMatcher.matches(line.name)) {
                appendKeyLine(line.name, valueText);
                keyWritten = true;
            } else {
                appendKeyLine(line.name, line.value);
            }
            break;
        case IniLine::Other:
            out.append(line.text).append('\n');
            break;
        }
    }
    leaveSection();
    if (!targetFound) {
        if (sectionSeen)
            out.append('\n');
        out.append('[').append(sectionName.toUtf8()).append("]\n");
        appendKeyLine(keyBytes, valueText);
    }
    return out;
}

// A missing directory is made first; the file is written as every file of
// the program is.
void IniFile::writeFile(const QByteArray &bytes) const
{
    const QString directory = QFileInfo(filePath).absolutePath();
    if (!QDir().mkpath(directory))
        throw FileError(QStringLiteral("Unable to create directory \"%1\"").arg(directory));
    writeWholeFile(filePath, bytes);
}

} // namespace sorrelby

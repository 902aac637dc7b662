#pragma once

// An INI file of sections and "key=value" lines, read once when the object is
// created and rewritten as a whole by every write.
//
// Reading: lines end at "\n"; each is stripped of leading and trailing bytes
// 0..32, so the CR of a CRLF line end goes with the rest of the blanks, and of
// UTF-8 byte-order marks at its start; empty lines are ignored. "[name]" opens
// a section, "key=value" inside a section gives the key its value (key and
// value stripped, the value without a pair of equal enclosing quotes), a line
// starting with ";" is a comment. Section and key names match without regard
// to letter case and the first occurrence counts: of a section whose name
// occurs twice only the first is read and written. Only a regular file of at
// most MaximumFileSize bytes is read.
//
// Writing: every line that is not the key being written stays where it stood
// (comments, foreign sections and keys, lines before the first section and
// unrecognised lines alike), byte for byte as stripped, whatever its encoding,
// with the letter case the file has; a new key goes at the end of its section,
// a new section at the end of the file. The file is written without a
// byte-order mark: "[name]" lines, "key=value" lines, one empty line between
// two sections, every line ended by "\n". Since byte-order marks are skipped
// at the start of every line, the written file reads as the file it replaced.
//
// The object holds the file's bytes and no per-line objects: a lookup scans
// the bytes (each section's place is remembered once found), a write streams
// them into the new file.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace sorrelby {

class IniFile {
public:
    // Far beyond any real settings or parameter file; a larger file is refused
    // rather than read into memory.
    static constexpr qint64 MaximumFileSize = 32 * 1024 * 1024;

    // Reads the file when it exists; a missing file gives an empty object.
    // Throws FileError naming the file and the reason when it exists but
    // cannot be read: no permission, not a regular file (a directory, a named
    // pipe, a device), or larger than sizeLimit bytes.
    explicit IniFile(const QString &path, qint64 sizeLimit = MaximumFileSize);

    // The stored value, or the fallback when the section or key is missing or
    // the value does not read as the kind asked for.
    QString readString(const QString &section, const QString &key, const QString &fallback) const;
    std::int32_t readInteger(const QString &section, const QString &key, std::int32_t fallback) const;
    double readFloat(const QString &section, const QString &key, double fallback) const;

    // Stores the value (integer text / number text) and rewrites the file at
    // once, creating a missing directory first. The new content replaces the
    // file through a temporary file; where none can be created beside it (a
    // folder the user may not write to), the file is written in place. Throws
    // FileError naming the file or directory when that fails; the object is
    // then left as the file is.
    void writeInteger(const QString &section, const QString &key, std::int32_t value);
    void writeFloat(const QString &section, const QString &key, double value);

private:
    // Byte offsets into content: a section's lines run from bodyBegin (the
    // line after its name) to bodyEnd (its last line's end).
    struct SectionPlace {
        QString name;  // as asked for
        bool found = false;
        qsizetype bodyBegin = 0;
        qsizetype bodyEnd = 0;
    };

    const SectionPlace &findSection(const QString &name) const;
    bool findValue(const QString &section, const QString &key, QString *value) const;
    void writeValue(const QString &section, const QString &key, const QString &valueText);
    QByteArray rewritten(const QString &section, const QString &key, const QByteArray &valueText) const;
    void save(const QByteArray &bytes) const;

    QString filePath;
    QByteArray content;  // the file's bytes as last read or written
    mutable std::vector<SectionPlace> sectionPlaces;
};

} // namespace sorrelby

#pragma once

// An INI file of sections and "key=value" lines, read once when the object is
// created and rewritten as a whole by every write: at once by writeInteger
// and writeFloat, or, for values set with setInteger and setFloat, once by
// save().
//
// Reading: lines end at "\n"; each is stripped of leading and trailing bytes
// 0..32, so the CR of a CRLF line end goes with the rest of the blanks, and of
// UTF-8 byte-order marks at its start; empty lines are ignored. "[name]" opens
// a section, "key=value" inside a section gives the key its value (key and
// value stripped, the value without a pair of equal enclosing quotes), a line
// starting with ";" is a comment. Section and key names match without regard
// to letter case and the first occurrence counts: of a section whose name
// occurs twice only the first is read and written. Only a regular file of at
// most MaximumFileSize bytes is read, and never halfway through another
// program's save (see readWholeFile).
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
// them into the new content, which goes to the disk in one write.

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
    // pipe, a device), larger than sizeLimit bytes, or busy (another program
    // went on saving it past the wait).
    explicit IniFile(const QString &path, qint64 sizeLimit = MaximumFileSize);

    // The stored value, or the fallback when the section or key is missing or
    // the value does not read as the kind asked for.
    QString readString(const QString &section, const QString &key, const QString &fallback) const;
    std::int32_t readInteger(const QString &section, const QString &key, std::int32_t fallback) const;
    double readFloat(const QString &section, const QString &key, double fallback) const;

    // Stores the value (integer text / number text) and rewrites the file at
    // once, creating a missing directory first, with the values set before
    // (see writeWholeFile for how the file is replaced). Throws FileError
    // naming the file or directory when that fails; the file and the object
    // are then left as they were.
    void writeInteger(const QString &section, const QString &key, std::int32_t value);
    void writeFloat(const QString &section, const QString &key, double value);

    // Store the value as the writes do, but only in the object: reads see it
    // at once, the file only after save(). Releasing the object writes
    // nothing.
    void setInteger(const QString &section, const QString &key, std::int32_t value);
    void setFloat(const QString &section, const QString &key, double value);

    // Writes the content with every value set since the file was read or last
    // written, as a write does, in one write of the file; does nothing when no
    // value was set. Throws FileError as a write does; the file then stays as
    // it was and the object keeps the values set.
    void save();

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
    void setValue(const QString &section, const QString &key, const QString &valueText);
    QByteArray rewritten(const QString &section, const QString &key, const QByteArray &valueText) const;
    void writeFile(const QByteArray &bytes) const;

    QString filePath;
    QByteArray content;    // the file's bytes as last read or written, with the values set since
    bool unsaved = false;  // a value was set since
    mutable std::vector<SectionPlace> sectionPlaces;
};

} // namespace sorrelby

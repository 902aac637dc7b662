#pragma once

// An INI file of sections and "key=value" lines, read once when the object is
// created and rewritten as a whole by every write.
//
// Reading: lines end at "\n"; each is stripped of leading and trailing
// characters 0..32, so the CR of a CRLF line end goes with the rest of the
// blanks; empty lines are ignored. "[name]" opens a section, "key=value"
// inside a section gives the key its value (key and value stripped, the value
// without a pair of equal enclosing quotes), a line starting with ";" is a
// comment. Section and key names match without regard to letter case and the
// first occurrence counts: of a section whose name occurs twice only the first
// is read and written. A UTF-8 byte-order mark at the start is skipped.
//
// Writing: every line that is not the key being written stays where it stood
// (comments, foreign sections and keys, lines before the first section and
// unrecognised lines alike), with the letter case the file has; a new key goes
// at the end of its section, a new section at the end of the file. The file is
// written as UTF-8 without a byte-order mark: "[name]" lines, "key=value"
// lines, one empty line between two sections, every line ended by "\n".

#include <QString>

#include <cstdint>
#include <vector>

namespace sorrelby {

class IniFile {
public:
    // Reads the file when it exists; a missing file gives an empty object.
    // Throws FileError when the file exists but cannot be read.
    explicit IniFile(const QString &path);

    // The stored value, or the fallback when the section or key is missing or
    // the value does not read as the kind asked for.
    QString readString(const QString &section, const QString &key, const QString &fallback) const;
    std::int32_t readInteger(const QString &section, const QString &key, std::int32_t fallback) const;
    double readFloat(const QString &section, const QString &key, double fallback) const;

    // Stores the value (integer text / number text) and rewrites the file at
    // once, creating a missing directory first. Throws FileError naming the
    // file or directory when that fails; the object is then left as the file
    // is.
    void writeInteger(const QString &section, const QString &key, std::int32_t value);
    void writeFloat(const QString &section, const QString &key, double value);

private:
    // A line kept from the file: a key with its value as written (quotes
    // included), or any other line (comment or unrecognised) as stripped.
    struct Line {
        bool isKey = false;
        QString key;
        QString text;
    };
    struct Section {
        QString name;
        std::vector<Line> lines;
    };

    void parse(const QString &content);
    const Section *findSection(const QString &name) const;
    Section *findSection(const QString &name);
    const QString *findValue(const QString &section, const QString &key) const;
    void writeValue(const QString &section, const QString &key, const QString &valueText);
    QByteArray serialized() const;
    void save() const;

    QString filePath;
    std::vector<Line> preamble;  // lines before the first section: kept, never read
    std::vector<Section> sections;
};

} // namespace sorrelby

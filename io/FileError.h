#pragma once

#include <QString>

#include <stdexcept>

namespace sorrelby {

// A file operation that failed; the message names the file (or directory) and
// the system's reason.
class FileError : public std::runtime_error {
public:
    explicit FileError(const QString &message)
        : std::runtime_error(message.toStdString()), text(message) {}
    QString message() const { return text; }

private:
    QString text;
};

} // namespace sorrelby

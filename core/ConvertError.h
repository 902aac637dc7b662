#pragma once

#include <QString>

#include <stdexcept>

namespace sorrelby {

// A text that does not read as a number where one is required. The message is
// the program's own: the text in double quotes followed by
// " is an invalid float" or " is an invalid integer".
class ConvertError : public std::runtime_error {
public:
    explicit ConvertError(const QString &message)
        : std::runtime_error(message.toStdString()), text(message) {}
    QString message() const { return text; }

private:
    QString text;
};

} // namespace sorrelby

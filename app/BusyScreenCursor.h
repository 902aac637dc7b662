#pragma once

#include <QGuiApplication>

namespace sorrelby {

// The busy cursor over the whole application while a command writes, and the
// cursor as it was again on every way out, an error included.
class BusyScreenCursor {
public:
    BusyScreenCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyScreenCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyScreenCursor(const BusyScreenCursor &) = delete;
    BusyScreenCursor &operator=(const BusyScreenCursor &) = delete;
};

} // namespace sorrelby

#pragma once

// An event handler that can be taken off its signal and put back: it keeps
// how to connect it and the connection while it is attached. Attaching an
// attached handler, or detaching a detached one, changes nothing.

#include <QMetaObject>

#include <functional>

namespace sorrelby {

class DetachableHandler {
public:
    using Connector = std::function<QMetaObject::Connection()>;

    DetachableHandler() = default;
    // Keeps the connector; attaches nothing yet.
    explicit DetachableHandler(Connector connector);
    ~DetachableHandler();

    DetachableHandler(const DetachableHandler &) = delete;
    DetachableHandler &operator=(const DetachableHandler &) = delete;
    DetachableHandler(DetachableHandler &&other) noexcept;
    DetachableHandler &operator=(DetachableHandler &&other) noexcept;

    void attach();
    void detach();
    bool attached() const { return bool(connection); }

private:
    Connector connect;
    QMetaObject::Connection connection;
};

} // namespace sorrelby

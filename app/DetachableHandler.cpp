/*
 * Keeps a connector and the connection it made, and disconnects on detach or destruction. A move
 * takes both, leaving the source detached.
 */
#include "app/DetachableHandler.h"

#include <QObject>

#include <utility>

namespace sorrelby {

DetachableHandler::DetachableHandler(Connector connector)
    : connect(std::move(connector))
{
}

DetachableHandler::~DetachableHandler()
{
    detach();
}

DetachableHandler::DetachableHandler(DetachableHandler &&other) noexcept
    : connect(std::move(other.connect))
    , connection(std::exchange(other.connection, {}))
{
}

DetachableHandler &DetachableHandler::operator=(DetachableHandler &&other) noexcept
{
    if (this != &other) {
        // Drops our own connection first; otherwise it would stay connected with no handler left
        // to detach it.
        detach();
        connect = std::move(other.connect);
        connection = std::exchange(other.connection, {});
    }
    return *this;
}

void DetachableHandler::attach()
{
    // A default-constructed handler has no connector, so attach does nothing.
    if (!attached() && connect)
        connection = connect();
}

void DetachableHandler::detach()
{
    if (attached())
        QObject::disconnect(connection);
    connection = {};
}

} // namespace sorrelby

/*
 * Stores the message as runtime_error text and as the original QString.
 */
#include "engine/net/SocketException.h"

TSocketException::TSocketException(const QString& message)
    : std::runtime_error(message.toStdString()), FMessage(message)
{
}

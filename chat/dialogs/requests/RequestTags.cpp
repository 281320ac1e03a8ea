/*
 * Joins request notes under a dashed separator line and shows a blank collection as a placeholder.
 */
#include "chat/dialogs/requests/RequestTags.h"

QString AppendRequestTag(const QString& collected, const QString& tag)
{
    return collected + QStringLiteral("\r\n") + QString(43, QLatin1Char('-')) + QStringLiteral("\r\n") + tag;
}

QString ShownRequestTags(const QString& collected)
{
    return collected.trimmed().isEmpty() ? QStringLiteral("无") : collected;
}

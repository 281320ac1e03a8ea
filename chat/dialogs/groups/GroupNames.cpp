/*
 * A case-insensitive name test over the reserved and existing lists, and the fixed caption of the
 * default group.
 */
#include "chat/dialogs/groups/GroupNames.h"

bool GroupNameTaken(const QString& name, const QStringList& reserved, const QStringList& existing)
{
    return reserved.contains(name, Qt::CaseInsensitive) || existing.contains(name, Qt::CaseInsensitive);
}

QString DefaultGroupName() { return QStringLiteral("我的好友"); }

#pragma once
// Names a new or renamed friend group may not take: the main window's list
// captions and the names of the existing groups, in any letter case.
#include <QString>
#include <QStringList>

constexpr int MaxGroupNameLength = 30;

bool GroupNameTaken(const QString& name, const QStringList& reserved, const QStringList& existing);
// The default group that every user has and no one may delete or rename.
QString DefaultGroupName();

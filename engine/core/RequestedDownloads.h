#pragma once
// The files an engine asked the server for (web-tab icons) until the server
// offers them: it pushes only those, so any other offer is damaged or stray
// and must leave no file behind. The names live on the engine object itself,
// for the length of its connection.
#include <QObject>
#include <QString>

namespace RequestedDownloads {

void Remember(QObject& engine, const QString& fileName);
// True, once, for a name that was asked for.
bool Take(QObject& engine, const QString& offered);
void Forget(QObject& engine);

}  // namespace RequestedDownloads

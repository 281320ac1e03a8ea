#pragma once
// The files an engine asked the server for (web-tab icons) until the server
// offers them: it pushes only those, so any other offer is damaged or stray
// and must leave no file behind. Kept for the length of a connection.
#include <QString>
#include <QStringList>

class TRequestedDownloads {
public:
    void Remember(const QString& fileName);
    // True, once, for a name that was asked for.
    bool Take(const QString& offered);
    void Forget() { fAsked.clear(); }

private:
    QStringList fAsked;  // leaf names, case-folded
};

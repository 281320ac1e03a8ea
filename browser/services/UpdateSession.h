#pragma once
// Whether a newer browser exists: the update session file named by HostConfig
// is fetched to "Update/Session.ini" and its browser version compared with the
// installed one ("Update/Updategrad.ini"). Also the list of tabs kept across
// an update ("RURLSAUpdate").
#include <QObject>
#include <QString>
#include <QStringList>

class TWebRequest;

// 0 no answer, 1 the same version, 2 another version (a plain inequality).
int CompareUpdateVersions(const QString& root);
bool MustUpdate(const QString& root);

class TUpdateSessionExcuter : public QObject {
    Q_OBJECT
public:
    explicit TUpdateSessionExcuter(const QString& root, QObject* parent = nullptr);
    void Start();
    bool IsRunning() const { return fRunning; }

signals:
    void Checked(int result);

private:
    void Finish(int result);
    QString fRoot;
    TWebRequest* fRequest = nullptr;
    bool fRunning = false;
};

// The tabs to reopen after the update: addresses, one a line (CR LF), without
// blank pages. Returns false when the file cannot be written.
bool SaveUpdateTabs(const QString& root, const QStringList& addresses);
QStringList LoadUpdateTabs(const QString& root);

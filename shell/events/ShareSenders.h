#pragma once
// What the user shares in the browser reaches contacts as chat messages, one
// per interval so they leave one by one: a comment notice to everyone who
// follows the user's comments, a page recommendation to the contacts the
// user chose. Main-thread timers; the main window owns the senders and stops
// them at logout and quit, so no notice of one user goes out under another.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

class TQuorvixClient;

// One sender: a list walked one step per send, skipped entries cost no time.
class TShareExcuter : public QObject {
    Q_OBJECT
public:
    TShareExcuter(TQuorvixClient* client, QString text, int intervalMs, QObject* parent = nullptr);
    // Sends the first message on the next turn of the event loop.
    void Start();
    void Stop();
    bool Running() const { return fRunning; }

    // The font text every shared message carries.
    static QString FontText();

signals:
    void Finished();

protected:
    // The next message to send, moving past the entries that are skipped:
    // false when the list is done. login and text are what to send.
    virtual bool Next(QString& login, QString& text) = 0;

    TQuorvixClient* fClient;
    QString fText;

private:
    void Step();

    QTimer fTimer;
    bool fRunning = false;
};

// 9032: the comment notice, as the browser wrote it, to each follower who
// is a friend (not the user), from the last follower to the first.
class TCommentShareExcuter : public TShareExcuter {
    Q_OBJECT
public:
    TCommentShareExcuter(TQuorvixClient* client, const QString& text, int intervalMs, QObject* parent = nullptr);

protected:
    bool Next(QString& login, QString& text) override;

private:
    QStringList fLogins;
    int fIndex;
};

// 9029: "3AAE-BD2E" + the user's shown name + "给您推荐网页" + the page, to each
// chosen contact the engine knows, first to last.
class TIntroduceToFriendExcuter : public TShareExcuter {
    Q_OBJECT
public:
    TIntroduceToFriendExcuter(TQuorvixClient* client, const QString& text, const QStringList& logins, int intervalMs,
                              QObject* parent = nullptr);
    // The recommendation text in the user's name: the shown name, else the login.
    static QString RecommendationText(TQuorvixClient* client, const QString& page);

protected:
    bool Next(QString& login, QString& text) override;

private:
    QStringList fLogins;
    int fIndex = 0;
};

// The running senders of the main window.
class TShareSenders : public QObject {
    Q_OBJECT
public:
    TShareSenders(TQuorvixClient* client, int intervalMs, QObject* parent = nullptr);
    ~TShareSenders() override;

    TShareExcuter* StartCommentShare(const QString& text);
    TShareExcuter* StartIntroduceToFriend(const QString& text, const QStringList& logins);
    // Logout and quit: every sender stops where it is.
    void StopAll();
    int Count() const;

private:
    TShareExcuter* Run(TShareExcuter* sender);

    TQuorvixClient* fClient;
    int fIntervalMs;
    QList<QPointer<TShareExcuter>> fSenders;
};

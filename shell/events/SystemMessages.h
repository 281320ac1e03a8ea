#pragma once
// Pushed system messages on their way to the user: a per-day show limit kept
// in SystemMessagesCounter.XML, the delay counted down in ticks on the main
// thread, then shown at once or queued behind the tray icon.
#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

class TQuorvixSystemMessage;

// The day's showings per message id. The file is copied from the program
// folder's template when missing; a file that cannot be read (or holds a
// date, id or count that is no number) is deleted and counts as 0.
class TSystemMessageCounter {
public:
    TSystemMessageCounter(QString userFolder, QString programFolder, std::function<QDate()> today);

    QString FileName() const;
    int GetSystemMessageCounter(int messageId);
    // False (with the reason) when the count could not be written.
    bool IncSystemMessageCounter(int messageId, QString* error = nullptr);

private:
    bool Prepare(QString* error);

    QString fUserFolder, fProgramFolder;
    std::function<QDate()> fToday;
};

class TSystemMessageQueue : public QObject {
    Q_OBJECT
public:
    using TMessage = std::shared_ptr<TQuorvixSystemMessage>;

    explicit TSystemMessageQueue(int tickMs, QObject* parent = nullptr);

    // What the main window does with a message; each may be empty.
    std::function<void(const TMessage&)> OnStore;    // into the history, on arrival
    std::function<void(const TMessage&)> OnShow;     // the system-message window
    std::function<void(const TMessage&)> OnQueue;    // unread entry, tray flashing, sound
    // The counter of the logged-in user; none while logged out.
    std::function<std::unique_ptr<TSystemMessageCounter>()> Counter;

    // The arrival road: limit, store, then held for its delay.
    void QuorvixClientReceivedSystemMessage(const TMessage& message);
    // One tick: every pending message counts down, the oldest first.
    void TimerForShowSystemMessageTimer();
    // Opens the message's window and counts the showing (the tray click
    // calls this for a queued one).
    void ShowSystemMessageNow(const TMessage& message);
    // Logged out: the pending messages go.
    void Clear();

    const QList<TMessage>& PendingSystemMessages() const { return fPending; }
    bool TimerRunning() const { return fTimer.isActive(); }

private:
    QList<TMessage> fPending;  // newest first
    QTimer fTimer;
};

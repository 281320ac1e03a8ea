#pragma once
// A chat message's road from the engine to its window: store it in the
// history, hand it to a ready chat window or queue it as unread, and forward
// nudges and typing notices. The program and every harness of the chat
// windows bind the engine through it. What belongs to the main window (item
// and tray flashing, the message sound, the latest contacts) goes through
// IArrivalSignals.
#include <QString>
#include <functional>
#include <memory>

class QWidget;
class ITalkingWindows;
class TQuorvixClient;
class TQuorvixDBHistory;
class TQuorvixMessage;
class TQuorvixTeamMessage;
class TUnreadMessages;

class IArrivalSignals {
public:
    virtual ~IArrivalSignals() = default;
    virtual void StartUserItemFlash(const QString& login) = 0;
    virtual void StartTeamItemFlash(int teamId) = 0;
    virtual void PlayMessageSound() = 0;
    // A new entry waits: the tray starts blinking (or the main window asks for attention).
    virtual void StartTrayFlash() = 0;
    // A ready chat window that is not the active one gets a message: flash its caption.
    virtual void AlertWindow(QWidget* window) = 0;
    virtual void BringToFront(QWidget* window) = 0;
    // The other party of a one-to-one message goes to the top of the latest contacts.
    virtual void LatestContact(const QString& login) = 0;
};

struct TArrivalSettings {
    bool AutoSaveMessage = true;
    bool PlaySoundOnGetMessage = true;
    bool FlashImageOnGetMessage = true;
    bool ShowShareComment = false;
};

class TMessageArrival {
public:
    static const QString ShareCommentMarker;    // "4AAE-BD2F"
    static const QString RecommendationMarker;  // "3AAE-BD2E"

    TMessageArrival(TQuorvixClient& client, ITalkingWindows& windows, TUnreadMessages& queue, IArrivalSignals& arrivalSignals);

    TArrivalSettings Settings;
    // The open history store, null when none.
    std::function<TQuorvixDBHistory*()> History;
    // Whether the user follows the comments of a login.
    std::function<bool(const QString& login)> IsFollowed;
    // How long a nudged window may take to load before it is shaken all the same.
    int ShakeLoadDeadlineMs = 10000;

    // Binds the engine's message, nudge and typing events.
    void BindEngineEvents();

    void StoreAndShowMessage(const std::shared_ptr<TQuorvixMessage>& message, bool sendFailed);
    void StoreAndShowTeamMessage(const std::shared_ptr<TQuorvixTeamMessage>& message, bool sendFailed);
    void ShakeWindow(const QString& login);
    void Inputting(const QString& login, bool inputting);

private:
    bool IsOwn(const QString& login) const;
    bool IsStranger(const QString& login) const;
    // False when the message is neither stored nor queued for the history.
    bool Store(int teamId, const QString& sender, const QString& receiver, double time, const QString& font,
               const QString& text);

    TQuorvixClient& fClient;
    ITalkingWindows& fWindows;
    TUnreadMessages& fQueue;
    IArrivalSignals& fSignals;
};

/*
 * Holds back the events handed to a contact's talking window until its display has loaded. Enqueue
 * keeps one wait per lower-cased login, with its steps in arrival order and a deadline timer.
 * Whichever comes first, the display-loaded callback or the deadline, runs Flush, which removes
 * the wait and runs its steps. Request opens the window when needed and adds flashing and sound;
 * Clear drops every wait without running its steps.
 */
#include "ChatEventRouter.h"

#include "chat/ChatWindows.h"
#include "engine/core/QuorvixClient.h"
#include "engine/model/QuorvixLoginState.h"
#include "engine/model/QuorvixUser.h"

#include <QTimer>

// The wait owns its deadline timer, so dropping the wait destroys the timer and its pending
// timeout.
struct TChatEventRouter::TWait {
    QString Login;
    QList<std::function<void()>> Steps;
    std::unique_ptr<QTimer> Deadline;
};

namespace {

QString Fold(const QString& login)
{
    return login.toLower();
}

}  // namespace

TChatEventRouter::TChatEventRouter(TQuorvixClient* client, TChatWindows& windows, int displayWaitMs, QObject* parent)
    : QObject(parent), fClient(client), fWindows(windows), fDisplayWaitMs(displayWaitMs)
{
}

TChatEventRouter::~TChatEventRouter() = default;

bool TChatEventRouter::IsAutoBusy() const
{
    if (!fClient->AutoStateActive)
        return false;
    // Falls back to the logged-in user when Myself is empty.
    std::shared_ptr<TQuorvixUser> me = fClient->Myself();
    if (!me)
        me = fClient->LoginedUser();
    // Busy only while the state is set automatically and the user is away with the message 忙碌, in
    // any case.
    return me && me->State == stLeave
           && me->LeaveMessage.compare(QStringLiteral("忙碌"), Qt::CaseInsensitive) == 0;
}

bool TChatEventRouter::Request(const QString& login, bool attention, std::function<void()> handOver)
{
    // No window and none can be requested: false, and nothing is queued.
    if (!fWindows.HasTalkingForm(login) && !fWindows.RequestTalkingForm(login, !IsAutoBusy()))
        return false;
    Enqueue(login, [this, login, attention, handOver = std::move(handOver)] {
        if (attention)
            Attention(login);
        handOver();
    });
    return true;
}

void TChatEventRouter::ToOpenWindow(const QString& login, std::function<void()> handOver)
{
    // An existing wait keeps the order: this hand-over runs after the events queued before it.
    if (fWaits.contains(Fold(login))) {
        Enqueue(login, std::move(handOver));
        return;
    }
    // With no wait, a hand-over is run only for an open window whose display has loaded; otherwise
    // nothing happens.
    if (fWindows.HasTalkingForm(login) && fWindows.IsDisplayLoaded(login))
        handOver();
}

void TChatEventRouter::CancelToOpenWindow(const QString& login, std::function<void()> handOver)
{
    if (!fWindows.HasTalkingForm(login))
        return;
    // Flashes even when the display is loaded, in which case Enqueue runs the step at once.
    Attention(login);
    Enqueue(login, std::move(handOver));
}

void TChatEventRouter::Attention(const QString& login)
{
    // A window already in front is neither flashed nor followed by the sound.
    if (fWindows.IsTalkingFormInFront(login))
        return;
    fWindows.FlashTalkingForm(login);
    if (PlayMessageSound)
        PlayMessageSound();
}

int TChatEventRouter::Waiting(const QString& login) const
{
    const std::shared_ptr<TWait> wait = fWaits.value(Fold(login));
    return wait ? int(wait->Steps.size()) : 0;
}

void TChatEventRouter::Enqueue(const QString& login, std::function<void()> step)
{
    const QString key = Fold(login);
    if (std::shared_ptr<TWait> wait = fWaits.value(key)) {
        wait->Steps.append(std::move(step));  // behind what already waits
        return;
    }
    // No wait and a loaded display: the step runs now and nothing is stored.
    if (fWindows.IsDisplayLoaded(login)) {
        step();
        return;
    }
    auto wait = std::make_shared<TWait>();
    wait->Login = login;
    wait->Steps.append(std::move(step));
    wait->Deadline = std::make_unique<QTimer>();
    wait->Deadline->setSingleShot(true);
    // After the deadline the events go to the window all the same.
    connect(wait->Deadline.get(), &QTimer::timeout, this, [this, key] { Flush(key); });
    wait->Deadline->start(fDisplayWaitMs);
    fWaits.insert(key, wait);
    const std::weak_ptr<TWait> weak = wait;
    // A weak pointer, so the callback neither keeps a dropped wait alive nor flushes a newer wait
    // stored under the same key.
    fWindows.WhenDisplayLoaded(login, [this, key, weak] {
        // Only the wait this call was made for; a later one has its own.
        if (const std::shared_ptr<TWait> w = weak.lock(); w && fWaits.value(key) == w)
            QTimer::singleShot(0, this, [this, key, weak] {
                if (const std::shared_ptr<TWait> again = weak.lock(); again && fWaits.value(key) == again)
                    Flush(key);
            });
    });
}

void TChatEventRouter::Flush(const QString& key)
{
    // Taken out first, so a step that enqueues for the same login starts a new wait instead of
    // appending to the one being run.
    const std::shared_ptr<TWait> wait = fWaits.take(key);
    if (!wait)
        return;
    // Stopped so the deadline cannot fire later for a wait already flushed.
    wait->Deadline->stop();
    for (const std::function<void()>& step : wait->Steps)
        step();
}

void TChatEventRouter::Clear()
{
    fWaits.clear();
}

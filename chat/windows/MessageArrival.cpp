/*
 * Routes each chat message the engine reports into the history and onto the screen.
 * BindEngineEvents installs lambdas on the client's callbacks, and each one hands its message to
 * StoreAndShowMessage or StoreAndShowTeamMessage. Those methods write the history row through
 * Store, then either give the message to a chat window whose display has loaded, or add it to the
 * unread queue and raise the flash and sound signals. One-to-one messages first lose their
 * share-comment or recommendation marker, or are dropped. Nudges open the chat window when needed
 * and shake it once its display is ready or the deadline passes.
 */
#include "chat/windows/MessageArrival.h"

#include "chat/ChatWindows.h"
#include "chat/history/QuorvixDBHistory.h"
#include "engine/core/QuorvixClient.h"
#include "engine/core/QuorvixMessage.h"
#include "engine/core/QuorvixTeamMessage.h"
#include "engine/model/ContactModel.h"
#include "engine/model/QuorvixTeam.h"
#include "chat/windows/UnreadMessages.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

const QString TMessageArrival::ShareCommentMarker = QStringLiteral("4AAE-BD2F");
const QString TMessageArrival::RecommendationMarker = QStringLiteral("3AAE-BD2E");

namespace {

// Case-insensitive prefix test, used for the two markers.
bool StartsWithMarker(const QString& text, const QString& marker)
{
    return text.size() >= marker.size() && text.startsWith(marker, Qt::CaseInsensitive);
}

}  // namespace

TMessageArrival::TMessageArrival(TQuorvixClient& client, ITalkingWindows& windows, TUnreadMessages& queue,
                                 IArrivalSignals& arrivalSignals)
    : fClient(client), fWindows(windows), fQueue(queue), fSignals(arrivalSignals)
{
}

void TMessageArrival::BindEngineEvents()
{
    // Received and sent messages go the same way. The other party then moves to the top of the
    // latest contacts: the receiver when the logged-in user sent the message, the sender
    // otherwise.
    auto received = [this](QObject*, const std::shared_ptr<TQuorvixMessage>& m) {
        if (!m)
            return;
        StoreAndShowMessage(m, false);
        // StoreAndShowMessage sets Unkept when the history row could not be written. The latest
        // contacts are then left as they were.
        if (m->Unkept)
            return;  // it comes again
        fSignals.LatestContact(IsOwn(m->FromLoginName) ? m->ToLoginName : m->FromLoginName);
    };
    fClient.OnReceivedMessage = received;
    fClient.OnSendedMessage = received;
    // A failed send is shown with its failure mark. It is not stored again and does not touch the
    // latest contacts.
    fClient.OnSendMessageFailed = [this](QObject*, const std::shared_ptr<TQuorvixMessage>& m) {
        if (m)
            StoreAndShowMessage(m, true);
    };
    // Team messages never reach the latest contacts, and sent and received ones are handled alike.
    auto team = [this](QObject*, const std::shared_ptr<TQuorvixTeamMessage>& m) {
        if (m)
            StoreAndShowTeamMessage(m, false);
    };
    fClient.OnReceivedTeamMessage = team;
    fClient.OnSendedTeamMessage = team;
    fClient.OnSendTeamMessageFailed = [this](QObject*, const std::shared_ptr<TQuorvixTeamMessage>& m) {
        if (m)
            StoreAndShowTeamMessage(m, true);
    };
    fClient.OnShakeWindow = [this](QObject*, const QString& login) { ShakeWindow(login); };
    fClient.OnInputting = [this](QObject*, const QString& login, bool inputting) { Inputting(login, inputting); };
}

bool TMessageArrival::IsOwn(const QString& login) const
{
    // Case-insensitive, so "ABC" and "abc" count as the same login.
    return login.compare(fClient.LoginName(), Qt::CaseInsensitive) == 0;
}

// A login is a stranger only when it is in neither the friend list nor the blacklist. The unread
// queue receives this flag with each entry.
bool TMessageArrival::IsStranger(const QString& login) const
{
    const TContactModel& model = fClient.Model();
    return !model.Friends.Find(login) && !model.Blacklist.Find(login);
}

// Returns true when saving is off or no store is open, so a disabled history never marks a message
// as unkept. It returns false only when AddMessage throws.
bool TMessageArrival::Store(int teamId, const QString& sender, const QString& receiver, double time,
                            const QString& font, const QString& text)
{
    if (!Settings.AutoSaveMessage || !History)
        return true;
    TQuorvixDBHistory* history = History();
    if (!history)
        return true;
    // The store queues what the file cannot take and tells the user; it
    // raises only when the row is nowhere on disk.
    try {
        history->AddMessage(teamId, sender, receiver, time, font, text);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TMessageArrival::StoreAndShowMessage(const std::shared_ptr<TQuorvixMessage>& message, bool sendFailed)
{
    // The text is edited in place on the shared message, so the window and the unread queue both
    // see it with its marker removed.
    TQuorvixMessage& m = *message;
    const bool own = IsOwn(m.FromLoginName);
    // A share comment survives only when it comes from someone else, the setting allows it,
    // IsFollowed is set and the user follows that sender. Otherwise it is dropped without being
    // stored or shown.
    if (StartsWithMarker(m.Text, ShareCommentMarker)) {
        if (own || !Settings.ShowShareComment || !IsFollowed || !IsFollowed(m.FromLoginName))
            return;
        m.Text.remove(0, ShareCommentMarker.size());
    }
    // Checked after the share marker is removed, so a text may carry both markers, share comment
    // first. A recommendation from the user's own login is dropped.
    if (StartsWithMarker(m.Text, RecommendationMarker)) {
        if (own)
            return;
        m.Text.remove(0, RecommendationMarker.size());
    }
    // A failed message was stored when it was sent; only the display learns of the failure.
    // A received message that is nowhere on disk is neither acknowledged nor
    // shown: the sender sends it again, or learns that it failed.
    if (!sendFailed && !Store(-1, m.FromLoginName, m.ToLoginName, m.SendTime, m.Font, m.Text) && !own) {
        // Only a received message is held back. An own message that fails to store is still shown.
        m.Unkept = true;
        return;
    }
    // One-to-one chats are keyed by the other party: the receiver of an own message, the sender
    // otherwise.
    const QString key = own ? m.ToLoginName : m.FromLoginName;
    TTalkingWindow* window = fWindows.FindTalkingForm(key);
    // A window whose display has not loaded takes nothing directly. The message waits in the
    // unread queue, and the window shows it when its display reports loaded.
    if (window && window->IsDisplayLoaded()) {
        if (!window->Window()->isActiveWindow()) {
            fSignals.AlertWindow(window->Window());
            if (Settings.PlaySoundOnGetMessage)
                fSignals.PlayMessageSound();
        }
        window->AddMessage(m, sendFailed);
        return;
    }
    // When the queue's Add returns false, no flash, tray blink or sound follows.
    if (!fQueue.Add(key, {message, nullptr, sendFailed}, IsStranger(key)))
        return;
    if (Settings.FlashImageOnGetMessage)
        fSignals.StartUserItemFlash(key);
    fSignals.StartTrayFlash();
    if (Settings.PlaySoundOnGetMessage)
        fSignals.PlayMessageSound();
}

void TMessageArrival::StoreAndShowTeamMessage(const std::shared_ptr<TQuorvixTeamMessage>& message, bool sendFailed)
{
    TQuorvixTeamMessage& m = *message;
    // The store result is ignored here, so a team message is shown or queued whether or not its
    // row was written. The receiver stored is the logged-in user.
    if (!sendFailed)
        Store(m.TeamID, m.FromLoginName, fClient.LoginName(), m.SendTime, m.Font, m.Text);
    const auto team = fClient.FindTeam(m.TeamID);
    // An unknown team counts as not blocked. With BlockMessages set, a message for a team without
    // a ready window is still queued but raises nothing. A message for a team whose window is
    // ready is not added to that window.
    const bool notify = !(team && team->BlockMessages);
    TTalkingWindow* window = fWindows.FindTeamTalkingForm(m.TeamID);
    if (!window || !window->IsDisplayLoaded()) {
        if (!fQueue.Add(TeamUnreadKey(m.TeamID), {nullptr, message, sendFailed}))
            return;
        if (!notify)
            return;
        if (Settings.FlashImageOnGetMessage)
            fSignals.StartTeamItemFlash(m.TeamID);
        fSignals.StartTrayFlash();
        if (Settings.PlaySoundOnGetMessage)
            fSignals.PlayMessageSound();
        return;
    }
    if (!notify)
        return;
    if (!window->Window()->isActiveWindow()) {
        fSignals.AlertWindow(window->Window());
        if (Settings.PlaySoundOnGetMessage)
            fSignals.PlayMessageSound();
    }
    window->AddTeamMessage(m, sendFailed);
}

void TMessageArrival::ShakeWindow(const QString& login)
{
    TTalkingWindow* window = fWindows.FindTalkingForm(login);
    // A nudge opens a chat window for the login when none is open.
    if (!window)
        window = fWindows.OpenTalkingForm(login, true);
    if (!window)
        return;
    // The shake waits for the display, at most until the deadline; a window
    // closed meanwhile is left alone.
    QPointer<QWidget> widget = window->Window();
    // The flag shared by the load callback and the timer lets the shake run once. For example, if
    // the display loads at 2 s, the shake runs then, and the timer at 10 s finds done set and
    // returns.
    auto done = std::make_shared<bool>(false);
    auto shake = [this, widget, done, login] {
        if (*done || !widget)
            return;
        *done = true;
        // Looked up again because the login may now map to another window. Only the window
        // captured at the nudge is shaken.
        TTalkingWindow* w = fWindows.FindTalkingForm(login);
        if (!w || w->Window() != widget)
            return;
        fSignals.BringToFront(widget);
        w->ShakeWindow(false);
    };
    window->WhenDisplayLoaded(shake);
    // If the display was already loaded, WhenDisplayLoaded ran the shake at once and no timer
    // starts. The timer's context is the widget, so it never fires after that widget is destroyed.
    if (!*done)
        QTimer::singleShot(ShakeLoadDeadlineMs, widget, shake);
}

void TMessageArrival::Inputting(const QString& login, bool inputting)
{
    // A typing notice for a login with no open window is dropped.
    if (TTalkingWindow* window = fWindows.FindTalkingForm(login))
        window->ShowInputting(inputting);
}

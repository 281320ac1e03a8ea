/*
 * Sends shared browser text to contacts as chat messages, one per timer interval. Each sender's
 * Step asks the subclass's Next for the following recipient and text, sends once and restarts the
 * single-shot timer. When Next runs out or a send throws, the sender emits Finished. TShareSenders
 * keeps the running senders, removes and deletes each one on Finished, and StopAll halts them all.
 */
#include "ShareSenders.h"

#include "suite/text/FontText.h"
#include "engine/core/QuorvixClient.h"
#include "engine/model/ContactModel.h"
#include "engine/model/QuorvixUser.h"
#include "engine/p2p/QuorvixPtoPBox.h"
#include "platform/Logs.h"

TShareExcuter::TShareExcuter(TQuorvixClient* client, QString text, int intervalMs, QObject* parent)
    : QObject(parent), fClient(client), fText(std::move(text))
{
    // Single-shot: Step restarts it only after a message went out, so a finished run never ticks
    // again.
    fTimer.setSingleShot(true);
    fTimer.setInterval(intervalMs);
    connect(&fTimer, &QTimer::timeout, this, &TShareExcuter::Step);
}

QString TShareExcuter::FontText()
{
    TFontRec font;
    font.Name = QStringLiteral("宋体");
    font.Size = 9;
    font.Style = 0;
    font.Color = clBlack;
    return FontToString(font, true);
}

void TShareExcuter::Start()
{
    fRunning = true;
    // Queued rather than called directly, so Start returns, and the caller gets the sender, before
    // any send or Finished happens.
    QTimer::singleShot(0, this, &TShareExcuter::Step);
}

void TShareExcuter::Stop()
{
    // Keeps a second Stop, or a Stop after Step has already finished, from emitting Finished
    // twice.
    if (!fRunning)
        return;
    fRunning = false;
    fTimer.stop();
    emit Finished();
}

void TShareExcuter::Step()
{
    if (!fRunning)
        return;
    QString login;
    QString text;
    bool sent = false;
    try {
        // Entries the engine has no user for are skipped within this one step, so they cost no
        // interval.
        while (!sent && Next(login, text)) {
            const std::shared_ptr<TQuorvixUser> user = fClient->FindUser(login);
            if (!user)
                continue;
            user->GetPtoPBox()->SendChatMessage(FontText(), text);
            sent = true;
        }
    } catch (const std::exception& e) {
        // A failed send ends this sender only; the user is not disturbed.
        AppendLog(QStringLiteral("share sender stopped: %1").arg(QString::fromUtf8(e.what())));
        sent = false;
    }
    if (sent) {
        fTimer.start();  // the next one after the interval
        return;
    }
    // Reached when the list is done or a send threw; in both cases the sender finishes.
    fRunning = false;
    emit Finished();
}

TCommentShareExcuter::TCommentShareExcuter(TQuorvixClient* client, const QString& text, int intervalMs,
                                           QObject* parent)
    : TShareExcuter(client, text, intervalMs, parent), fLogins(client->FollowerList), fIndex(int(fLogins.size()) - 1)
{
}

bool TCommentShareExcuter::Next(QString& login, QString& text)
{
    while (fIndex >= 0) {
        const QString candidate = fLogins.at(fIndex--);
        const std::shared_ptr<TQuorvixUser> friendRecord = fClient->Model().Friends.Find(candidate);
        if (!friendRecord)
            continue;
        // The user's own login is skipped whatever its letter case.
        if (friendRecord->LoginName.compare(fClient->LoginName(), Qt::CaseInsensitive) == 0)
            continue;
        login = friendRecord->LoginName;
        text = fText;
        return true;
    }
    return false;
}

TIntroduceToFriendExcuter::TIntroduceToFriendExcuter(TQuorvixClient* client, const QString& text,
                                                     const QStringList& logins, int intervalMs, QObject* parent)
    : TShareExcuter(client, text, intervalMs, parent), fLogins(logins)
{
}

QString TIntroduceToFriendExcuter::RecommendationText(TQuorvixClient* client, const QString& page)
{
    QString name;
    if (const std::shared_ptr<TQuorvixUser> me = client->Myself())
        name = me->GetShowName();
    if (name.isEmpty())
        name = client->LoginName();
    // Next calls this for each recipient, so the current shown name is read anew every time.
    return QStringLiteral("3AAE-BD2E") + name + QStringLiteral("给您推荐网页") + page;
}

bool TIntroduceToFriendExcuter::Next(QString& login, QString& text)
{
    while (fIndex < fLogins.size()) {
        const QString candidate = fLogins.at(fIndex++);
        // Exact on purpose: the user may recommend a page to the own login spelt otherwise.
        if (candidate == fClient->LoginName())
            continue;
        login = candidate;
        text = RecommendationText(fClient, fText);
        return true;
    }
    return false;
}

TShareSenders::TShareSenders(TQuorvixClient* client, int intervalMs, QObject* parent)
    : QObject(parent), fClient(client), fIntervalMs(intervalMs)
{
}

TShareSenders::~TShareSenders()
{
    StopAll();
}

TShareExcuter* TShareSenders::StartCommentShare(const QString& text)
{
    return Run(new TCommentShareExcuter(fClient, text, fIntervalMs, this));
}

TShareExcuter* TShareSenders::StartIntroduceToFriend(const QString& text, const QStringList& logins)
{
    return Run(new TIntroduceToFriendExcuter(fClient, text, logins, fIntervalMs, this));
}

TShareExcuter* TShareSenders::Run(TShareExcuter* sender)
{
    fSenders.append(sender);
    // On Finished the sender leaves the list and is deleted later, so a pointer returned by Run
    // must not be used after Finished.
    connect(sender, &TShareExcuter::Finished, this, [this, sender] {
        fSenders.removeAll(sender);
        sender->deleteLater();
    });
    sender->Start();
    return sender;
}

void TShareSenders::StopAll()
{
    // Iterates over a copy because each Stop emits Finished, and its handler removes that sender
    // from fSenders.
    const QList<QPointer<TShareExcuter>> senders = fSenders;
    for (const QPointer<TShareExcuter>& s : senders)
        if (s)
            s->Stop();
    fSenders.clear();
}

int TShareSenders::Count() const
{
    int n = 0;
    for (const QPointer<TShareExcuter>& s : fSenders)
        if (s && s->Running())
            ++n;
    return n;
}

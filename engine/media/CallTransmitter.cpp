/*
 * Carries a call through its negotiation and its end. Register swaps a new transmitter into the
 * client's audio or video list in place of an older one for the same login. Send, Respond, Cancel
 * and Stop each send a login packet, set a flag and fire the matching event. Destroy takes the
 * call out of the list and lets go of its media and channel. Because the list holds shared owners,
 * the methods that end in Destroy take their own reference first. ConnectPeer polls the new
 * channel on a timer until it links directly or LinkWaitMs passes, then calls Linked.
 */
#include "engine/media/CallTransmitter.h"

#include "engine/model/ContactModel.h"
#include "engine/net/BlockingTCPClient.h"
#include "engine/net/RecvThread.h"
#include "engine/p2p/QuorvixPtoPBox.h"
#include "engine/protocol/PacketWriter.h"

#include <QElapsedTimer>
#include <QTimer>

// Ten seconds of waiting for a direct link before the relay is accepted.
int TCallTransmitter::LinkWaitMs = 10000;

TCallTransmitter::TCallTransmitter(const QString& ALoginName, bool AIsRequester, TQuorvixClient* AClient)
    : LoginName(ALoginName), Client(AClient), IsRequester(AIsRequester)
{
}

TCallTransmitter::~TCallTransmitter() = default;

std::vector<std::shared_ptr<ICallSession>>& TCallTransmitter::Registry() const
{
    // Audio and video calls to the same contact live in separate lists, so neither replaces the
    // other.
    return Codes().Video ? Client->VideoCalls : Client->AudioCalls;
}

void TCallTransmitter::Register(const std::shared_ptr<TCallTransmitter>& call, bool byPeer)
{
    auto& calls = call->Registry();
    // Walks backwards because Destroy erases the entry at i, and entries below i keep their
    // places.
    for (size_t i = calls.size(); i-- > 0;) {
        auto old = std::dynamic_pointer_cast<TCallTransmitter>(calls[i]);
        // The match ignores case, so "Alice" replaces "alice".
        if (!old || old->LoginName.compare(call->LoginName, Qt::CaseInsensitive) != 0)
            continue;
        // The old call ends properly before it goes: its devices stop, and the
        // peer hears of it unless the peer itself started anew.
        try {
            // An accepted call ends with a stop. If the peer started anew, the stop is only
            // flagged and fired locally, because the peer already knows. An unanswered incoming
            // request just goes away with no event.
            if (old->Accepted) {
                if (byPeer) {
                    old->Stopped = true;
                    old->FireStop(false);
                } else {
                    old->Stop();
                }
            } else if (old->IsRequester) {
                if (!byPeer)
                    old->SendLoginPacket(old->Codes().Cancel);
                old->Cancelled = true;
                old->FireCancel();
            }
        } catch (...) {
        }
        // Runs even when sending or an event threw, so the old call always leaves the list.
        old->Destroy();
    }
    calls.push_back(call);
}

void TCallTransmitter::SendLoginPacket(uint8_t code, uint8_t* flag)
{
    // The packet holds the command code, then the login as short text, then the optional flag
    // byte.
    TPacketWriter w(code, 32);
    w.WriteShortText(LoginName, "login");
    if (flag)
        w.WriteByte(*flag, "flag");
    Client->SendFrame(w);
}

bool TCallTransmitter::Blacklisted(TQuorvixClient* Client, const QString& Login)
{
    return Client->Model().Blacklist.Contains(Login);
}

void TCallTransmitter::SendRequest()
{
    // A blacklisted contact gets no request, and no sent event fires.
    if (Blacklisted(Client, LoginName))
        return;
    SendLoginPacket(Codes().Request);
    FireRequestSent();
}

void TCallTransmitter::Respond(bool AAccept)
{
    uint8_t flag = AAccept ? 1 : 0;
    SendLoginPacket(Codes().Response, &flag);
    Accepted = AAccept;
    Refused = !AAccept;
    // A FireResponse handler may destroy the call, which drops the list's owner. This reference
    // keeps the object alive until the method returns.
    const auto keep = shared_from_this();
    FireResponse(AAccept);
    // Accepting runs only if the response event did not end the call.
    if (AAccept && !fDestroyed)
        Accepting();
}

void TCallTransmitter::Cancel()
{
    SendLoginPacket(Codes().Cancel);
    Cancelled = true;
    FireCancel();
}

void TCallTransmitter::Stop()
{
    SendLoginPacket(Codes().Stop);
    Stopped = true;
    FireStop(true);
}

void TCallTransmitter::StopCall()
{
    // Destroy erases the list's owner, which may be the last one.
    const auto keep = shared_from_this();
    Stop();
    Destroy();
}

void TCallTransmitter::CancelCall()
{
    const auto keep = shared_from_this();
    Cancel();
    Destroy();
}

void TCallTransmitter::RefuseCall()
{
    const auto keep = shared_from_this();
    Respond(false);
    Destroy();
}

void TCallTransmitter::ReleaseCall()
{
    const auto keep = shared_from_this();
    Destroy();
}

void TCallTransmitter::NoDelay(TQuorvixPtoPBox& box)
{
    try {
        // Only the TCP link that the channel actually uses gets no-delay; relay mode is left as it
        // is, and failures are ignored.
        if (box.GetLinkMode() == TQuorvixPtoPBox::lmOutgoingTCP && box.TCPLink)
            box.TCPLink->SetNoDelay(true);
        else if (box.GetLinkMode() == TQuorvixPtoPBox::lmAcceptedTCP && box.AcceptedLink)
            box.AcceptedLink->SetNoDelay(true);
    } catch (...) {
    }
}

void TCallTransmitter::AttachPtoPBox(uint32_t ABoxId)
{
    // A null result leaves the call without a channel.
    PtoPBox = TQuorvixPtoPBox::FindBox(Client, ABoxId, LoginName);
    if (PtoPBox)
        NoDelay(*PtoPBox);
}

void TCallTransmitter::ConnectPeer()
{
    Connecting = true;
    PtoPBox = TQuorvixPtoPBox::Create(LoginName, Client, true, false);
    // A timer in place of a busy wait: the call may end while it runs.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    auto timer = new QTimer(Client);
    // The timer holds only a weak reference, so it never keeps an ended call alive; once the call
    // is gone, the next tick deletes the timer.
    std::weak_ptr<TCallTransmitter> weak = std::static_pointer_cast<TCallTransmitter>(shared_from_this());
    QObject::connect(timer, &QTimer::timeout, timer, [timer, weak, clock] {
        const auto self = weak.lock();
        if (!self || self->fDestroyed || !self->Connecting || !self->PtoPBox) {
            timer->deleteLater();
            return;
        }
        // Example: if the link goes direct after 300 ms, Linked runs on that tick; if it never
        // does, Linked runs over the relay after 10000 ms.
        if (self->PtoPBox->GetLinkMode() == TQuorvixPtoPBox::lmRelay && clock->elapsed() < LinkWaitMs)
            return;
        timer->deleteLater();
        // Stopping matters as well as deleteLater, because a pending timeout could otherwise call
        // Linked a second time.
        timer->stop();
        // Cleared before Linked, so a Destroy from inside Linked finds no wait in progress.
        self->Connecting = false;
        NoDelay(*self->PtoPBox);
        self->Linked();
    });
    timer->start(10);
}

void TCallTransmitter::Destroy()
{
    // The flag is set first, so a re-entrant call from ReleaseMedia or an event returns here.
    if (fDestroyed)
        return;
    fDestroyed = true;
    // Erasing the list entry may drop the last owner while this method still runs.
    const auto keep = shared_from_this();
    auto& calls = Registry();
    // Matches by identity, so another call to the same login stays in the list.
    for (auto it = calls.begin(); it != calls.end(); ++it)
        if (it->get() == static_cast<ICallSession*>(this)) {
            calls.erase(it);
            break;
        }
    // A ConnectPeer timer still running sees this and deletes itself on its next tick.
    Connecting = false;
    try {
        // A device failure must not stop the channel from being released below.
        ReleaseMedia();
    } catch (...) {
    }
    // The channel is destroyed only while the client is connected and logged in; otherwise only
    // the reference is dropped.
    if (PtoPBox && Client->Connected() && Client->LoggedIn())
        PtoPBox->Destroy();
    PtoPBox.reset();
}

// TQuorvixClient: one-to-one voice and video calls — the request methods and
// the handlers of the call packets, from the server and from the calls' own
// direct links.
#include "QuorvixClient.h"

#include "engine/media/AudioTransmitter.h"
#include "engine/media/VideoTransmitter.h"
#include "engine/p2p/PeerPacketCodes.h"
#include "engine/p2p/QuorvixPtoPBox.h"
#include "engine/protocol/CommandCodes.h"
#include "engine/protocol/PacketReader.h"
#include "platform/MainThread.h"

#include <QPointer>

namespace {

// Voice and video fragments from a direct link arrive on the link's receive
// thread. Voice is handed to the main thread (its devices live there); video
// is decoded where it arrives.
void InstallPeerMediaHandlers()
{
    // std::call_once registers the three handlers in the box's shared table once per process,
    // however many clients call InstallCallHandlers.
    static std::once_flag once;
    std::call_once(once, [] {
        // The reader belongs to the receive thread and may be gone when the posted task runs, so
        // the body is copied into bytes first. The QPointer and the weak_ptr let the task see that
        // the client or the box was freed in between, and the weak_ptr does not keep the box alive
        // while the task waits.
        TQuorvixPtoPBox::SetPeerPacketHandler(QxPeer::VoiceData, [](TQuorvixPtoPBox& box, TPacketReader& body, bool) {
            QPointer<TQuorvixClient> client(box.Client);
            std::weak_ptr<TQuorvixPtoPBox> weak = box.shared_from_this();
            const QByteArray bytes = body.ReadBytesToEnd();
            PostToMainThread([client, weak, bytes] {
                const auto b = weak.lock();
                // The voice is dropped if the client is gone, the box is freed or the box is
                // tearing down.
                if (!client || !b || b->Destroying())
                    return;
                // The copied bytes are wrapped in a fresh reader with the same code, so
                // ProcessVoiceData reads them just as it reads a server frame.
                TPacketReader r(bytes, QxPeer::VoiceData);
                TAudioTransmitter::ProcessVoiceData(r, client, b.get());
            });
        });
        // Video is decoded on the receive thread straight from the link's reader, with no copy or
        // hop. Passing &box tells the transmitter which direct link the fragment came on.
        TQuorvixPtoPBox::SetPeerPacketHandler(QxPeer::VideoFragment, [](TQuorvixPtoPBox& box, TPacketReader& body, bool) {
            TVideoTransmitter::ProcessVideoFragment(body, box.Client, &box);
        });
        TQuorvixPtoPBox::SetPeerPacketHandler(QxPeer::VideoAck, [](TQuorvixPtoPBox& box, TPacketReader& body, bool) {
            TVideoTransmitter::ProcessVideoAck(body, box.Client, &box);
        });
    });
}

}  // namespace

// The peer handlers go in first; the rest register server frames, which carry no box.
void TQuorvixClient::InstallCallHandlers()
{
    InstallPeerMediaHandlers();
    // on adapts handlers of the plain (reader, client) shape. Handlers that need a third argument
    // are registered directly below.
    auto on = [this](uint8_t code, void (*process)(TPacketReader&, TQuorvixClient*)) {
        fDispatcher.SetHandler(code, [this, process](TPacketReader& b) { process(b, this); });
    };
    // Request, response, cancel and stop share one template for both media, told apart only by the
    // transmitter type.
    on(QxCmd::VoiceRequest, &TCallTransmitter::ProcessRequest<TAudioTransmitter>);
    on(QxCmd::VoiceResponse, &TCallTransmitter::ProcessResponse<TAudioTransmitter>);
    on(QxCmd::VoiceRequestCancelled, &TCallTransmitter::ProcessCancel<TAudioTransmitter>);
    on(QxCmd::VoiceStopped, &TCallTransmitter::ProcessStop<TAudioTransmitter>);
    on(QxCmd::VoiceConnected, &TAudioTransmitter::ProcessAudioConnected);
    // Here nullptr is the box, meaning the data came through the server. The peer handler above
    // passes the link's box instead.
    fDispatcher.SetHandler(QxCmd::VoiceData, [this](TPacketReader& b) { TAudioTransmitter::ProcessVoiceData(b, this, nullptr); });
    on(QxCmd::VideoRequest, &TCallTransmitter::ProcessRequest<TVideoTransmitter>);
    on(QxCmd::VideoResponse, &TCallTransmitter::ProcessResponse<TVideoTransmitter>);
    on(QxCmd::VideoRequestCancelled, &TCallTransmitter::ProcessCancel<TVideoTransmitter>);
    on(QxCmd::VideoStopped, &TCallTransmitter::ProcessStop<TVideoTransmitter>);
    on(QxCmd::VideoConnected, &TVideoTransmitter::ProcessVideoConnected);
    fDispatcher.SetHandler(QxCmd::VideoFragment,
                           [this](TPacketReader& b) { TVideoTransmitter::ProcessVideoFragment(b, this, nullptr); });
    fDispatcher.SetHandler(QxCmd::VideoFragmentAcknowledgement,
                           [this](TPacketReader& b) { TVideoTransmitter::ProcessVideoAck(b, this, nullptr); });
}

// ---- Voice ----

void TQuorvixClient::SendAudioTransmiteRequest(const QString& ALoginName)
{
    CheckLoggedIn();
    TAudioTransmitter::Create(ALoginName, true, this);
}

void TQuorvixClient::AcceptAudioTransmite(const QString& ALoginName)
{
    // Only the answering side may accept. A transmitter this client started has IsRequester set
    // and is ignored, as is a login with no transmitter.
    if (const auto t = TAudioTransmitter::Find(this, ALoginName); t && !t->IsRequester)
        t->Respond(true);
}

void TQuorvixClient::RefuseAudioTransmite(const QString& ALoginName)
{
    // Refuse, cancel and stop do nothing when no transmitter exists for the login.
    if (const auto t = TAudioTransmitter::Find(this, ALoginName))
        t->RefuseCall();
}

void TQuorvixClient::CancelAudioTransmite(const QString& ALoginName)
{
    if (const auto t = TAudioTransmitter::Find(this, ALoginName))
        t->CancelCall();
}

void TQuorvixClient::StopAudioTransmite(const QString& ALoginName)
{
    if (const auto t = TAudioTransmitter::Find(this, ALoginName))
        t->StopCall();
}

// ---- Video ----

void TQuorvixClient::SendVideoTransmiteRequest(const QString& ALoginName)
{
    CheckLoggedIn();
    TVideoTransmitter::Create(ALoginName, true, this);
}

void TQuorvixClient::AcceptVideoTransmite(const QString& ALoginName)
{
    if (const auto t = TVideoTransmitter::Find(this, ALoginName); t && !t->IsRequester)
        t->Respond(true);
}

void TQuorvixClient::RefuseVideoTransmite(const QString& ALoginName)
{
    if (const auto t = TVideoTransmitter::Find(this, ALoginName))
        t->RefuseCall();
}

void TQuorvixClient::CancelVideoTransmite(const QString& ALoginName)
{
    if (const auto t = TVideoTransmitter::Find(this, ALoginName))
        t->CancelCall();
}

void TQuorvixClient::StopVideoTransmite(const QString& ALoginName)
{
    if (const auto t = TVideoTransmitter::Find(this, ALoginName))
        t->StopCall();
}

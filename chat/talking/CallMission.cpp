#include "chat/talking/CallMission.h"

#include "chat/talking/TalkingForm.h"
#include "engine/core/QuorvixClient.h"
#include "platform/TickCount.h"

// The engine answers each call with the window's event handlers at once, and
// those may free this mission: every operation takes what it needs first and
// touches nothing of the mission after the engine call.

TCallMission::TCallMission(TTalkingForm* window, bool ownRequest)
    : Window(window), OwnRequest(ownRequest), Id(QString::number(TickCount()))
{
}

TQuorvixClient* TCallMission::Client() const { return Window ? Window->Host()->Client() : nullptr; }

QString TCallMission::Peer() const { return Window ? Window->PeerLogin() : QString(); }

void TCallMission::Cancel()
{
    TQuorvixClient* c = Client();
    const QString peer = Peer();
    if (c)
        IsVideo() ? c->CancelVideoTransmite(peer) : c->CancelAudioTransmite(peer);
}

void TCallMission::Accept()
{
    TQuorvixClient* c = Client();
    const QString peer = Peer();
    if (c)
        IsVideo() ? c->AcceptVideoTransmite(peer) : c->AcceptAudioTransmite(peer);
}

void TCallMission::Refuse()
{
    TQuorvixClient* c = Client();
    const QString peer = Peer();
    if (c)
        IsVideo() ? c->RefuseVideoTransmite(peer) : c->RefuseAudioTransmite(peer);
}

void TCallMission::Stop()
{
    const QPointer<TTalkingForm> window = Window;
    const bool video = IsVideo();
    TQuorvixClient* c = Client();
    const QString peer = Peer();
    if (window)
        window->SetCallActionEnabled(video, false);
    try {
        if (c)
            video ? c->StopVideoTransmite(peer) : c->StopAudioTransmite(peer);
    } catch (...) {
        // The call is over for this side whatever the engine says.
    }
    if (window)
        window->SetCallActionEnabled(video, true);
}

void TCallMission::End()
{
    const bool connected = Connected, own = OwnRequest;
    try {
        if (connected)
            Stop();
        else if (own)
            Cancel();
        else
            Refuse();
    } catch (...) {
        // A closing window ends what it can.
    }
}

#include "engine/media/AudioTransmitter.h"

#include "engine/media/MediaDevices.h"
#include "engine/media/VoiceLevel.h"
#include "engine/p2p/QuorvixPtoPBox.h"
#include "engine/protocol/CommandCodes.h"
#include "engine/protocol/PacketReader.h"
#include "engine/protocol/PacketWriter.h"
#include "engine/settings/ClientSettings.h"
#include "engine/model/ContactModel.h"

#include <QThread>

std::atomic<bool> TAudioTransmitter::fSendVoice{true};
std::atomic<bool> TAudioTransmitter::fReceiveVoice{true};
int TAudioTransmitter::MaxPlaybackLagMs = 1000;

namespace {

// 200 ms of 16-bit sound at 8000 Hz: five GSM blocks once encoded.
constexpr int kCaptureBytes = TGsmCodec::SampleRate / 5 * 2;
// The level buffer of the received side: longer data is played but not measured.
constexpr int kLevelBufferBytes = 2000;

}  // namespace

const TCallTransmitter::TCodes& TAudioTransmitter::Codes() const
{
    static const TCodes codes{QxCmd::VoiceRequest, QxCmd::VoiceResponse, QxCmd::VoiceRequestCancelled,
                              QxCmd::VoiceStopped, QxCmd::VoiceConnected, false};
    return codes;
}

std::shared_ptr<TAudioTransmitter> TAudioTransmitter::Create(const QString& ALoginName, bool AIsRequester,
                                                             TQuorvixClient* AClient)
{
    std::shared_ptr<TAudioTransmitter> t(new TAudioTransmitter(ALoginName, AIsRequester, AClient));
    Register(t, !AIsRequester);
    if (AIsRequester)
        t->SendRequest();
    return t;
}

std::shared_ptr<TAudioTransmitter> TAudioTransmitter::Find(TQuorvixClient* AClient, const QString& ALoginName)
{
    for (const auto& c : AClient->AudioCalls)
        if (auto t = std::dynamic_pointer_cast<TAudioTransmitter>(c))
            if (t->LoginName.compare(ALoginName, Qt::CaseInsensitive) == 0)
                return t;
    return nullptr;
}

TAudioTransmitter::~TAudioTransmitter()
{
    // Devices never outlive their call, whoever lets go of it last.
    fMicrophone.reset();
    fSpeaker.reset();
}

void TAudioTransmitter::FireRequestArrived() { Client->DoGettedAudioTransmiteRequest(LoginName); }
void TAudioTransmitter::FireRequestSent() { Client->DoSendedAudioTransmiteRequest(LoginName); }
void TAudioTransmitter::FireResponse(bool accepted) { Client->DoGettedAudioTransmiteResponse(LoginName, accepted); }
void TAudioTransmitter::FireCancel() { Client->DoGettedCancelAudioTransmite(LoginName); }
void TAudioTransmitter::FireStop(bool isStopper) { Client->DoGettedStopAudioTransmite(LoginName, isStopper); }

void TAudioTransmitter::ResponseAccepted() { StartAudioDevices(); }

void TAudioTransmitter::Accepting()
{
    StartAudioDevices();
    ConnectPeer();
}

void TAudioTransmitter::Linked()
{
    SendAudioConnected();
    Client->DoGettedAudioTransmiteConnectted(LoginName);
}

void TAudioTransmitter::SendAudioConnected()
{
    TPacketWriter w(QxCmd::VoiceConnected, 32);
    w.WriteShortText(LoginName, "login").WriteCardinal(PtoPBox ? PtoPBox->BoxId : 0, "box id");
    Client->SendFrame(w);
    Connected = true;
}

void TAudioTransmitter::StartAudioDevices()
{
    try {
        Client->Settings().LoadAVSets();
        ReleaseMedia();
        fSendVoice = true;
        fReceiveVoice = true;
        const auto devices = Client->MediaDevices ? Client->MediaDevices : TMediaDevices::FromEnvironment();
        fCodec = std::make_unique<TGsmCodec>();
        const TPcmFormat pcm{TGsmCodec::SampleRate, 16};
        fMicrophone = devices->NewAudioSource(Client->Settings().MicDeviceIndex);
        std::weak_ptr<TCallTransmitter> weak = shared_from_this();
        // A device that will not open leaves the call without capture or playback.
        if (!fMicrophone || !fMicrophone->Open(pcm, kCaptureBytes, [weak](const QByteArray& pcm16) {
                if (const auto self = std::static_pointer_cast<TAudioTransmitter>(weak.lock()))
                    self->Captured(pcm16);
            }))
            fMicrophone.reset();
        fSpeaker = devices->NewAudioSink(Client->Settings().SpeakerDeviceIndex);
        if (fSpeaker && !fSpeaker->Open(pcm))
            fSpeaker.reset();
    } catch (...) {
    }
}

void TAudioTransmitter::ReleaseMedia()
{
    if (fMicrophone)
        fMicrophone->Close();
    fMicrophone.reset();
    if (fSpeaker)
        fSpeaker->Close();
    fSpeaker.reset();
}

void TAudioTransmitter::Captured(const QByteArray& APcm)
{
    if (!Connected || !fSendVoice || Destroyed())
        return;
    try {
        const QByteArray gsm = fCodec->Encode(APcm);
        if (gsm.isEmpty())
            return;
        SendVoiceData(gsm);
        Client->DoCalculatedWaveInVolume(LoginName, CalcVoiceLevel(Pcm16To8(APcm)));
    } catch (...) {
        // Capture ends for the rest of the call.
        if (fMicrophone)
            fMicrophone->Close();
    }
}

void TAudioTransmitter::SendVoiceData(const QByteArray& AGsm)
{
    TPacketWriter w(QxCmd::VoiceData, int(AGsm.size()) + 32);
    w.WriteShortText(LoginName, "login").WriteBytes(AGsm, "voice");
    // Without a channel of its own (the peer offered no link) the call still
    // has the server's relay.
    if (PtoPBox)
        PtoPBox->SendData(w);
    else
        Client->SendFrame(w);
}

void TAudioTransmitter::PlayVoice(const QByteArray& AGsm)
{
    if (!fReceiveVoice || !fSpeaker || !fCodec)
        return;
    try {
        // Only a lag past the bound empties the queue, so speech is not cut
        // while playback keeps up.
        if (fSpeaker->QueuedMs() > MaxPlaybackLagMs)
            fSpeaker->Clear();
        const QByteArray pcm = fCodec->Decode(AGsm);
        fSpeaker->Write(pcm);
        const int level = pcm.isEmpty() || pcm.size() / 2 > kLevelBufferBytes ? 0 : CalcVoiceLevel(Pcm16To8(pcm));
        Client->DoCalculatedWaveOutVolume(LoginName, level);
    } catch (...) {
    }
}

// ---- Packet handlers ----

void TAudioTransmitter::ProcessAudioConnected(TPacketReader& Body, TQuorvixClient* Client)
{
    const QString login = Body.ReadShortText();
    const uint32_t boxId = Body.ReadCardinal();
    const auto t = Find(Client, login);
    if (!t)
        return;
    t->AttachPtoPBox(boxId);
    Client->DoGettedAudioTransmiteConnectted(login);
    t->Connected = true;
}

void TAudioTransmitter::ProcessVoiceData(TPacketReader& Body, TQuorvixClient* Client, TQuorvixPtoPBox* Box)
{
    const QString login = Body.ReadShortText();
    const QByteArray gsm = Body.ReadBytesToEnd();
    std::shared_ptr<TAudioTransmitter> t;
    if (Box) {
        // A direct link carries the packet as its sender wrote it: addressed to us.
        if (login.compare(Client->LoginName(), Qt::CaseInsensitive) != 0)
            return;
        for (const auto& c : Client->AudioCalls)
            if (auto a = std::dynamic_pointer_cast<TAudioTransmitter>(c); a && a->PtoPBox.get() == Box)
                t = a;
    } else {
        // The server names the sender: voice of anyone but the call's contact is dropped.
        t = Find(Client, login);
    }
    if (t && t->Connected)
        t->PlayVoice(gsm);
}

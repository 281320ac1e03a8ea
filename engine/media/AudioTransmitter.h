#pragma once
// A one-to-one voice call: GSM 6.10 (65-byte blocks of 320 samples, 8000 Hz)
// over the call's own peer-to-peer channel, 200 ms of sound per packet.
// Capture, encoding, playback and the level events run on the main thread;
// packets from a direct link are handed over to it.
#include "engine/media/CallTransmitter.h"
#include "engine/media/GsmCodec.h"

#include <QByteArray>
#include <atomic>
#include <memory>

class IAudioSink;
class IAudioSource;
class TMediaDevices;

class TAudioTransmitter : public TCallTransmitter {
public:
    // Creates and registers a transmitter in place of an older one for the
    // contact; a requester sends its request.
    static std::shared_ptr<TAudioTransmitter> Create(const QString& ALoginName, bool AIsRequester,
                                                     TQuorvixClient* AClient);
    static std::shared_ptr<TAudioTransmitter> Find(TQuorvixClient* AClient, const QString& ALoginName);
    ~TAudioTransmitter() override;

    static bool GetSendVoice() { return fSendVoice; }
    static void SetSendVoice(bool v) { fSendVoice = v; }
    static bool GetReceiveVoice() { return fReceiveVoice; }
    static void SetReceiveVoice(bool v) { fReceiveVoice = v; }
    // Playback lag beyond which the speaker queue is emptied.
    static int MaxPlaybackLagMs;

    void StartAudioDevices();
    void SendAudioConnected();
    void SendVoiceData(const QByteArray& AGsm);
    // Received GSM data of this call.
    void PlayVoice(const QByteArray& AGsm);
    IAudioSink* Speaker() const { return fSpeaker.get(); }
    // Whether the devices opened when the call was taken up; a call goes on
    // without the one that did not.
    bool HasMicrophone() const { return fMicrophone != nullptr; }
    bool HasSpeaker() const { return fSpeaker != nullptr; }

    // Packet handlers. Voice from the server names its sender; voice from a
    // direct link names this user and comes with its channel.
    static void ProcessAudioConnected(TPacketReader& Body, TQuorvixClient* Client);
    static void ProcessVoiceData(TPacketReader& Body, TQuorvixClient* Client, TQuorvixPtoPBox* Box);

protected:
    const TCodes& Codes() const override;
    void Linked() override;
    void Accepting() override;
    void ReleaseMedia() override;
    void ResponseAccepted() override;
    void FireRequestArrived() override;
    void FireRequestSent() override;
    void FireResponse(bool accepted) override;
    void FireCancel() override;
    void FireStop(bool isStopper) override;

private:
    using TCallTransmitter::TCallTransmitter;
    void Captured(const QByteArray& APcm);

    std::unique_ptr<IAudioSource> fMicrophone;
    std::unique_ptr<IAudioSink> fSpeaker;
    std::unique_ptr<TGsmCodec> fCodec;
    static std::atomic<bool> fSendVoice;
    static std::atomic<bool> fReceiveVoice;
};

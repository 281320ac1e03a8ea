#pragma once
// Room voice of one member on its own TCP link to the member's voice port.
// The own user's transmitter (the sender) captures the microphone and sends
// plain 8-bit PCM at 11025 Hz in 0xD6 frames; the others receive their
// member's sound and queue it for the engine's playback thread, which mixes
// every receiver on a mixer position of its own (the sender takes none, so
// six others can be heard). Each engine keeps its own registry (login, any
// letter case, to transmitter) and playback thread; everything but the
// playback thread runs on the main thread. The link connects in the
// background: Create never waits for the network.
#include <QByteArray>
#include <QString>
#include <atomic>
#include <deque>
#include <memory>

class IAudioSource;
class TBlockingTCPClient;
class TBlockingTCPClientRecvThread;
class TPacketReader;
class TQuorvixClient;

class TRoomAudioTransmitter : public std::enable_shared_from_this<TRoomAudioTransmitter> {
public:
    static constexpr uint8_t VoiceCommand = 0xD6;
    // One captured buffer: a fifth of a second of room sound.
    static constexpr int CaptureBytes = 2205;
    static constexpr int BatchBytes = 4096;

    // Registers a transmitter for the member in place of an older one and
    // starts connecting its link; a link that cannot connect removes the
    // transmitter from the registry again and leaves LinkError set.
    static std::shared_ptr<TRoomAudioTransmitter> Create(const QString& ALoginName, int APort, const QString& AAddress,
                                                         bool AIsSender, TQuorvixClient* AClient);
    static std::shared_ptr<TRoomAudioTransmitter> Find(TQuorvixClient* AClient, const QString& ALoginName);
    static void FreeTransmitter(TQuorvixClient* AClient, const QString& ALoginName);
    static void StartPlaying(TQuorvixClient* AClient, const QString& ALoginName);
    static void StopPlaying(TQuorvixClient* AClient, const QString& ALoginName);
    static int Count(TQuorvixClient* AClient);
    // Whether the engine's playback thread runs, and the number of threads started so far.
    static bool PlayerRunning(TQuorvixClient* AClient);
    static int PlayersStarted(TQuorvixClient* AClient);

    ~TRoomAudioTransmitter();

    const QString LoginName;
    const bool IsSender;
    TQuorvixClient* const Client;
    std::atomic<bool> Active{true};

    bool LinkConnected() const;
    bool LinkFailed() const { return !fLinkError.isNull(); }
    QString LinkError() const { return fLinkError; }
    // Sound waiting for the playback thread (packs).
    int QueuedPacks() const;
    // Whether the sender's microphone is open.
    bool Capturing() const { return bool(fMicrophone); }

    void StartRoomAudioDevices();
    void SendRoomVoice(const QByteArray& Buffer);
    void ProcessRoomVoice(TPacketReader& Body);

    // An engine's registry, room voice lock and playback thread.
    struct TVoice;

private:
    TRoomAudioTransmitter(const QString& ALoginName, bool AIsSender, TQuorvixClient* AClient);
    static std::shared_ptr<TVoice> VoiceOf(TQuorvixClient* AClient, bool create);
    void ConnectInBackground();
    // Closes the microphone and the link: a freed member sends and hears
    // nothing more, whoever still holds the object.
    void Release();
    void LinkUp(const QString& error);
    void Read(TBlockingTCPClientRecvThread* RecvThread);
    void Captured(const QByteArray& Pcm);

    std::shared_ptr<TBlockingTCPClient> fLink;
    std::weak_ptr<TVoice> fVoice;
    QString fLinkError;
    bool fReleased = false;
    QByteArray fReceived;
    QByteArray fBatch;
    int fBatchChunks = 0;
    std::deque<QByteArray> fQueue;  // under the room voice lock
    std::unique_ptr<IAudioSource> fMicrophone;
};

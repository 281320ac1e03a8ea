#pragma once
// Moves a file between two users in numbered blocks over a peer-to-peer
// channel of its own: several blocks in flight, UDP blocks checked with MD5,
// every second data byte scrambled with a one-byte key, received blocks
// buffered and written in groups, and the contiguous written length kept in a
// resume file so an interrupted transfer continues where it stopped.
//
// Threads: the owner's calls run on the main thread; blocks and
// acknowledgements may arrive on a channel's receive thread. Every handler
// reaches its transmitter through the registry and holds the transmitter's
// own lock while it works; what must run on the main thread (events, freeing
// the channel) is handed over. The sending thread owns what it reads.
#include "engine/protocol/PacketWriter.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QFile;
class QTimer;
class TBlockingTCPClient;
class TPacketReader;
class TQuorvixClient;
class TQuorvixPtoPBox;
class TSendStreamThread;
class TStreamDigest;
struct TFastStreamBlock;
struct TFastStreamCore;
struct TFastStreamSendState;

class TFastStreamTransmitter {
public:
    static constexpr uint16_t RelayBlockSize = 480;
    static constexpr uint16_t TCPBlockSize = 4096;
    // Received blocks held before they are written in one go.
    static constexpr int BufferSlots = 32;
    // The resume record follows the written length at most this far behind
    // (bytes, or milliseconds since it was last written).
    static constexpr int64_t ResumeRecordBytes = 4 * 1024 * 1024;
    static constexpr uint32_t ResumeRecordInterval = 1000;
    static constexpr uint8_t RelayCredit = 5;
    static constexpr uint8_t TCPCredit = 50;
    static constexpr int DigestLength = 16;

    // A sender passes its open source (Size comes from it; the rest is
    // ignored); a receiver the target, the announced size, the sender's id
    // and optionally the 8-byte resume file.
    TFastStreamTransmitter(const QString& PeerLogin, TQuorvixClient* Engine, bool IsReceiver,
                           std::unique_ptr<QFile> Stream, int64_t Size, uint32_t OppositeID,
                           std::unique_ptr<QFile> StateStream);
    virtual ~TFastStreamTransmitter();
    TFastStreamTransmitter(const TFastStreamTransmitter&) = delete;
    TFastStreamTransmitter& operator=(const TFastStreamTransmitter&) = delete;

    uint32_t ID = 0;
    uint32_t OppositeID = 0;
    int64_t Size = 0;
    uint16_t BlockSize = RelayBlockSize;
    uint8_t XorKey = 1;
    int64_t ResumeOffset = 0;
    uint32_t BlockCount = 0;
    bool IsReceiver = false;
    // Sender: sends the whole file's MD5 after the blocks. Receiver: the
    // sender said it will, so completion waits for it and checks it; without
    // that notice the transfer completes when the last block is written.
    bool WholeFileDigest = false;
    QString PeerLogin;
    TQuorvixClient* Engine = nullptr;  // cleared when the engine lets go of its transfers

    // Main thread.
    int64_t Transferred() const { return fTransferred.load(); }
    uint32_t StartTick() const { return fStartTick.load(); }
    int64_t WrittenBytes() const { return fWrittenBytes; }
    bool Sending() const;
    std::shared_ptr<TQuorvixPtoPBox> Channel() const { return fChannel; }
    // Blocks the sender put on the channel more than once (lost or late).
    uint32_t DuplicateSends() const;

    std::function<void(TFastStreamTransmitter* Sender, int Speed)> OnSpeedChanged;
    std::function<void(TFastStreamTransmitter* Sender, const QString& Text)> OnError;

    // Receiver start, once the control link is up: opens the channel, waits
    // for a direct link for a while, then offers (0x43).
    void StartReceiving();
    // Stop sending and release the streams and the channel; the transmitter stays.
    virtual void StopAndFree();
    // The connection 0x43 and 0x44 go on: the engine's server connection here.
    virtual TBlockingTCPClient* GetLink();
    void Fail(const QString& Text);
    // The engine lets go of its transfers: ends this one, forgets the engine
    // and reports Text unless it had ended already.
    void Abandon(const QString& Text);
    void SetOppositeID(uint32_t AID) { OppositeID = AID; }
    void StopSending();
    // Inactivity and the first block's or acknowledgement's deadline.
    void CheckTimeouts();

    // Packet handlers: any thread. Unknown identifiers are ignored.
    static void ProcessBlock(TPacketReader& Body, bool Trusted);
    static void ProcessBlockAck(TPacketReader& Body);
    static void ProcessOffer(TPacketReader& Body, TQuorvixClient* Client);
    // Client: the engine whose link it came on (records a sender's notice
    // that a whole-file digest will follow; null ignores notices).
    static void ProcessEnd(TPacketReader& Body, TQuorvixClient* Client);
    // The sender's notice, sent before its request: an end packet for
    // transmitter 0, which no one has, so a peer without the check drops it.
    static TPacketWriter DigestNotice(const QString& PeerLogin, uint32_t SenderID);

    // The live transmitters of an engine (main thread).
    static std::vector<TFastStreamTransmitter*> LiveOf(const TQuorvixClient* Client);
    // Registers the handlers of blocks and acknowledgements on direct links.
    static void InstallPeerHandlers();

protected:
    // Runs fn on the main thread while the transmitter is alive: at once when
    // already there, unless Defer (callers that hold the transmitter's lock).
    void OnMain(std::function<void(TFastStreamTransmitter*)> fn, bool Defer = false);
    // The receiver has every block on disk and the content digest matched.
    virtual void ReceiveCompleted();
    void SendFrameOnLink(const QByteArray& Frame);
    bool IsStopped() const { return fStopped; }
    // Stops sending, flushes, frees the streams and the channel (no events).
    void ReleaseAll();
    std::weak_ptr<TFastStreamCore> WeakCore() const { return fCore; }
    // The live transmitter of an id (main thread: it stays valid until the caller returns).
    static TFastStreamTransmitter* FindOnMain(uint32_t AID);
    static TFastStreamTransmitter* OwnerOf(const std::shared_ptr<TFastStreamCore>& Core);
    bool AwaitingStart = false;  // armed: the first block or 0x43 must come in time
    uint32_t AwaitTick = 0;

private:
    struct TSlot {
        uint32_t Index = 0;
        int Length = 0;
        char Data[TCPBlockSize];
    };

    int BlockLength(uint32_t i) const;
    void BuildBlockTable();
    void SendOffer();
    void WaitForLink(int stepsLeft);
    void StartSending(std::shared_ptr<TQuorvixPtoPBox> channel);
    void StartDigest(const QString& FileName);
    void SendDigest(const QByteArray& Digest);
    void HandleBlock(TPacketReader& Body, bool Trusted);
    void HandleAck(uint32_t Index);
    void SendEndFrame();
    // False after a write error (reported by Fail on the main thread). Final:
    // the resume record is brought up to date whatever its lag.
    bool Flush(bool Final = false);
    // Feeds the digest with bytes already on disk.
    void HashContiguous(int64_t from, int64_t to);
    void MaybeComplete();
    void CalculateSpeed(uint32_t now);
    void WriteResumeState(int64_t Value);

    std::shared_ptr<TFastStreamCore> fCore;
    std::unique_ptr<QFile> fStream;
    std::unique_ptr<QFile> fStateStream;
    std::shared_ptr<TQuorvixPtoPBox> fChannel;
    std::shared_ptr<TFastStreamSendState> fSend;  // sender, from the offer on
    std::shared_ptr<std::vector<TFastStreamBlock>> fBlocks;
    std::vector<TSlot> fBuffer;
    int fBufferedCount = 0;
    uint32_t fNextUnwrittenBlock = 0;
    int64_t fWrittenBytes = 0;
    uint32_t fReceivedBlocks = 0;
    std::unique_ptr<TStreamDigest> fDigest;  // receiver: MD5 of the contiguous bytes
    int64_t fRecordedBytes = 0;              // what the resume record says
    uint32_t fRecordTick = 0;
    QByteArray fExpectedDigest;
    QByteArray fAckFrame;  // receiver: the acknowledgement, its index rewritten per block
    bool fAllReceived = false;
    bool fCompleted = false;
    std::atomic<bool> fStopped{false};
    std::atomic<bool> fWaitingForLink{false};
    std::atomic<int64_t> fTransferred{0};
    std::atomic<uint32_t> fStartTick{0};
    std::atomic<uint32_t> fLastActiveTick{0};
    uint32_t fLastSpeedTick = 0;
    uint32_t fSpeedStartTick = 0;
    int64_t fSpeedStartPosition = 0;
    std::shared_ptr<std::atomic<bool>> fDigestStop;
};

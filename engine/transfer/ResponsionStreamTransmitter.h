#pragma once
// Base of every transfer that moves a file through a server in acknowledged
// chunks (stop-and-wait, at most ChunkSize bytes per chunk): the stream, the
// two process-wide registries through which incoming packets find their
// transmitter, the chunk packet and its acknowledgement, progress, speed and
// completion. Subclasses decide how a transfer is offered and accepted and
// which connection carries it. Main thread only.
#include <QFile>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TBlockingTCPClient;
class TPacketReader;
class TPacketWriter;
class TResponsionStreamTransmitter;

// A list of (identifier, transmitter) pairs in insertion order; duplicates
// are allowed and a look-up returns the first match.
class TTransmitterRegistry {
public:
    using TEntry = std::pair<int32_t, std::shared_ptr<TResponsionStreamTransmitter>>;
    void Add(int32_t key, const std::shared_ptr<TResponsionStreamTransmitter>& transmitter);
    std::shared_ptr<TResponsionStreamTransmitter> Find(int32_t key) const;
    // Removes the entry of this key that holds this very transmitter.
    void Remove(int32_t key, const TResponsionStreamTransmitter* transmitter);
    int Count() const { return int(fEntries.size()); }
    const std::vector<TEntry>& Entries() const { return fEntries; }

private:
    std::vector<TEntry> fEntries;
};

class TResponsionStreamTransmitter : public std::enable_shared_from_this<TResponsionStreamTransmitter> {
public:
    static constexpr int ChunkSize = 1024;
    // Speed is recomputed at most this often, over a window halved past 5 s.
    static constexpr uint32_t SpeedInterval = 550;
    static constexpr uint32_t SpeedWindow = 5000;

    virtual ~TResponsionStreamTransmitter();
    TResponsionStreamTransmitter(const TResponsionStreamTransmitter&) = delete;
    TResponsionStreamTransmitter& operator=(const TResponsionStreamTransmitter&) = delete;

    int32_t ID = 0;
    int32_t OppositeID = 0;
    std::unique_ptr<QFile> Stream;
    int64_t Size = 0;
    bool IsReceiver = false;
    uint32_t CreateTick = 0;
    uint32_t LastSpeedTick = 0;
    int64_t Position = 0;
    uint32_t SpeedStartTick = 0;
    int64_t SpeedStartPosition = 0;
    uint32_t LastActiveTick = 0;
    // The connection the packets go out on (not owned).
    TBlockingTCPClient* Client = nullptr;
    // The transfer ended early: a broken stream, a packet outside the file,
    // a refusal or a dropped link. The transmitter is already freed.
    std::function<void(TResponsionStreamTransmitter* Sender, const QString& Reason)> OnFailed;

    // Registered and not yet freed.
    bool Alive() const { return fRegistered; }
    // Bytes written (receiver) or acknowledged (sender) so far.
    int64_t Transferred() const { return fDone; }

    void StartSending();
    void BindOpposite(int32_t AOppositeID);
    // Unregisters and closes the stream; no event is raised. Safe to repeat.
    void Free();
    // Frees and raises OnFailed with the reason.
    void Fail(const QString& reason);

    static TTransmitterRegistry& TransmitterList();
    static TTransmitterRegistry& OppositeList();
    static std::shared_ptr<TResponsionStreamTransmitter> FindByID(int32_t AID);
    static std::shared_ptr<TResponsionStreamTransmitter> FindByOppositeID(int32_t AID);
    // Handlers of the chunk 0x13 and its acknowledgement 0x14 (bodies).
    static void ProcessChunk(TPacketReader& body);
    static void ProcessChunkAck(TPacketReader& body);
    // Live transmitters on one connection (all of them for nullptr).
    static std::vector<std::shared_ptr<TResponsionStreamTransmitter>> LiveOn(const TBlockingTCPClient* client);
    // Frees those on the connection that have handled no packet for idleMs.
    static void FreeIdle(const TBlockingTCPClient* client, uint32_t idleMs);
    // Fails every live transmitter on the connection with the reason.
    static void FailAll(const TBlockingTCPClient* client, const QString& reason);

protected:
    // Sender: stream open, Size from it. Receiver: size and the sender's id.
    TResponsionStreamTransmitter(bool AIsReceiver, std::unique_ptr<QFile> AStream, int64_t ASize, int32_t AOppositeID);
    // Takes the identifier and enters the registries; call right after
    // construction, once a shared_ptr owns the object.
    void Register();

    virtual void SendPacket(const QByteArray& frame) = 0;
    virtual void DoCompleted() = 0;
    virtual void DoProgress(int Value, double Fraction) = 0;
    virtual void DoSpeed(int Speed) = 0;
    // The receiver's last byte was written and the stream closed; false
    // refuses the result (the reason is given to Fail). Receivers only.
    virtual bool FinishReceived(QString& reason);

    void SendFrame(const TPacketWriter& frame);
    // The other side accepted the offer of senderID: bind it and start. A
    // transmitter of another class there is a fault of the caller's protocol;
    // a repeated answer would restart a moving stream and is ignored.
    template <class T>
    static void AcceptOffer(int32_t senderID, int32_t receiverID);
    // Raised for a transmitter of the wrong class under an identifier.
    [[noreturn]] static void InvalidCast(int32_t id);
    double Fraction(int64_t offset) const;

private:
    void SendChunk(int64_t offset);
    void HandleChunk(int64_t offset, TPacketReader& body, int16_t length);
    void HandleAck(int64_t offset);
    void Complete();
    void CalculateSpeed();
    void Touch(uint32_t now);

    bool fRegistered = false;
    int64_t fDone = 0;      // next offset expected (receiver) or acknowledged (sender)
    int64_t fSentEnd = -1;  // sender: the offset the next acknowledgement must carry
};

template <class T>
void TResponsionStreamTransmitter::AcceptOffer(int32_t senderID, int32_t receiverID)
{
    const auto found = FindByID(senderID);
    if (!found)
        return;
    const auto t = std::dynamic_pointer_cast<T>(found);
    if (!t)
        InvalidCast(senderID);
    if (t->IsReceiver || t->OppositeID != 0)
        return;
    t->BindOpposite(receiverID);
    t->StartSending();
}

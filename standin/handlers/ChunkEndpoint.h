#pragma once
// The servers' end of chunked transfers (chunk 0x13, acknowledgement 0x14,
// stop-and-wait in chunks of at most 1024 bytes): jobs that receive a file a
// client offered and jobs that send one to a client once it accepts. Each
// job belongs to a connection (its owner); packets are matched within it.
// Offers nobody answers and transfers that go silent time out; a closed
// connection fails its jobs. A received file is written beside its final
// name and only renamed when complete.
#include <QFile>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class QTimer;
class TPacketReader;
class TPacketWriter;

class TChunkEndpoint {
public:
    using TSend = std::function<void(const TPacketWriter& frame)>;
    // ok false: failed or timed out (why says what); the file is gone then.
    using TDone = std::function<void(bool ok, const QString& path, const QString& why)>;

    TChunkEndpoint();
    ~TChunkEndpoint();

    // An offer nobody accepts, and a transfer without packets, end after this.
    uint32_t OfferTimeoutMs = 180000;
    uint32_t IdleTimeoutMs = 180000;

    // Receives size bytes into path for the client transmitter senderID;
    // returns the job's id for the acceptance, 0 when the file cannot be made.
    int32_t Receive(const void* owner, int32_t senderID, const QString& path, int64_t size, TSend send, TDone done);
    // Sends the file at path once the client accepts; returns the id for the
    // offer, 0 when the file cannot be read. sizeOut gets the file's size.
    int32_t Offer(const void* owner, const QString& path, TSend send, TDone done, int64_t* sizeOut = nullptr);
    // The client accepted offer id with its transmitter receiverID.
    bool Accepted(const void* owner, int32_t id, int32_t receiverID);
    // The client refused offer id.
    void Refused(const void* owner, int32_t id, const QString& why);
    void Chunk(const void* owner, TPacketReader& body);
    void Ack(const void* owner, TPacketReader& body);
    // The owner's connection closed.
    void DropOwner(const void* owner, const QString& why);
    // Ends what has timed out (also run by a timer once a second).
    void Expire();
    int Count() const { return int(fJobs.size()); }

private:
    struct TJob;
    TJob* FindByPeer(const void* owner, int32_t peerID, bool receiving);
    void SendChunk(TJob& job);
    void Finish(int32_t id, bool ok, const QString& why);

    std::map<int32_t, std::unique_ptr<TJob>> fJobs;
    int32_t fNextID;
    std::unique_ptr<QTimer> fTimer;
};

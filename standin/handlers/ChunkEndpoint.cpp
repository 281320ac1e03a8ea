/*
 * Runs the server's side of stop-and-wait chunk transfers and keeps each job in a map under its
 * own id. Receive and Offer create jobs. Accepted sends an offer's first chunk, and each matching
 * acknowledgement in Ack then triggers the next SendChunk, while Chunk writes incoming data and
 * acknowledges it. Incoming packets find their job by the peer's id within the same owner. Finish
 * is the only place a job leaves the map: it settles the .part file and calls Done, and DropOwner
 * and the timer-driven Expire end jobs through it.
 */
#include "ChunkEndpoint.h"

#include "engine/protocol/CommandCodes.h"
#include "engine/protocol/PacketReader.h"
#include "engine/protocol/PacketWriter.h"
#include "platform/TickCount.h"

#include <QRandomGenerator>
#include <QTimer>
#include <QtDebug>
#include <algorithm>

namespace {

// This is the largest chunk payload, so a 2500-byte file goes as 1024, 1024 and 452 bytes.
constexpr int kChunkSize = 1024;
// A receive job writes to this name until it completes, and Finish then renames the file to its
// final path.
const QString kPart = QStringLiteral(".part");

}  // namespace

struct TChunkEndpoint::TJob {
    int32_t ID = 0;
    int32_t PeerID = 0;  // 0 while an offer waits for its answer
    // This is an opaque connection key: packets and calls reach only the jobs with the same owner.
    const void* Owner = nullptr;
    bool Receiving = false;
    QString Path;
    std::unique_ptr<QFile> File;
    int64_t Size = 0;
    int64_t Next = 0;      // receiving: offset expected; sending: offset acknowledged
    int64_t SentEnd = -1;  // sending: the offset the next acknowledgement must carry
    // This is the tick of the job's creation or its last accepted packet, and Expire compares it
    // with the timeouts.
    uint32_t LastActive = 0;
    TSend Send;
    TDone Done;
};

// Ids start at a random value between 1 and 2^30 − 1 and count up, so the first ids handed out are
// never 0, the failure result of Receive and Offer.
TChunkEndpoint::TChunkEndpoint()
    : fNextID(int32_t(QRandomGenerator::global()->bounded(1, 1 << 30))), fTimer(std::make_unique<QTimer>())
{
    // Expire runs every second, so a job ends at most about a second after its timeout passes.
    fTimer->setInterval(1000);
    QObject::connect(fTimer.get(), &QTimer::timeout, [this] { Expire(); });
    fTimer->start();
}

TChunkEndpoint::~TChunkEndpoint() = default;

// Truncate discards data left in a .part file by an earlier attempt. A negative size or a file
// that cannot be opened returns 0 and creates no job; otherwise Next starts at 0 and PeerID is the
// client's transmitter id.
int32_t TChunkEndpoint::Receive(const void* owner, int32_t senderID, const QString& path, int64_t size, TSend send,
                                TDone done)
{
    auto file = std::make_unique<QFile>(path + kPart);
    if (size < 0 || !file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    auto job = std::make_unique<TJob>();
    job->ID = fNextID++;
    job->PeerID = senderID;
    job->Owner = owner;
    job->Receiving = true;
    job->Path = path;
    job->File = std::move(file);
    job->Size = size;
    job->LastActive = TickCount();
    job->Send = std::move(send);
    job->Done = std::move(done);
    const int32_t id = job->ID;
    fJobs[id] = std::move(job);
    return id;
}

// PeerID stays 0, which marks the job as an unanswered offer for Accepted and Expire. The size is
// taken when the file is opened, so data added to the file later is not sent.
int32_t TChunkEndpoint::Offer(const void* owner, const QString& path, TSend send, TDone done, int64_t* sizeOut)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        return 0;
    auto job = std::make_unique<TJob>();
    job->ID = fNextID++;
    job->Owner = owner;
    job->Path = path;
    job->Size = file->size();
    job->File = std::move(file);
    job->LastActive = TickCount();
    job->Send = std::move(send);
    job->Done = std::move(done);
    if (sizeOut)
        *sizeOut = job->Size;
    const int32_t id = job->ID;
    fJobs[id] = std::move(job);
    return id;
}

// Only a sending job of the same owner that has not yet been accepted is started, so a second
// acceptance returns false. The first chunk goes out at once.
bool TChunkEndpoint::Accepted(const void* owner, int32_t id, int32_t receiverID)
{
    const auto it = fJobs.find(id);
    if (it == fJobs.end() || it->second->Owner != owner || it->second->Receiving || it->second->PeerID != 0)
        return false;
    TJob& job = *it->second;
    job.PeerID = receiverID;
    job.LastActive = TickCount();
    SendChunk(job);
    return true;
}

// Any sending job of this owner is failed with the client's reason, including one that was already
// accepted.
void TChunkEndpoint::Refused(const void* owner, int32_t id, const QString& why)
{
    const auto it = fJobs.find(id);
    if (it != fJobs.end() && it->second->Owner == owner && !it->second->Receiving)
        Finish(id, false, why);
}

// Scans linearly and returns the first job that matches owner, peer id and direction.
TChunkEndpoint::TJob* TChunkEndpoint::FindByPeer(const void* owner, int32_t peerID, bool receiving)
{
    for (auto& [id, job] : fJobs)
        if (job->Owner == owner && job->PeerID == peerID && job->Receiving == receiving)
            return job.get();
    return nullptr;
}

void TChunkEndpoint::SendChunk(TJob& job)
{
    // For an empty file n is 0, and a zero-length chunk still goes out so that the receiver can
    // finish.
    const int n = int(std::min<int64_t>(job.Size - job.Next, kChunkSize));
    QByteArray data(n, Qt::Uninitialized);
    if (!job.File->seek(job.Next) || (n > 0 && job.File->read(data.data(), n) != n)) {
        Finish(job.ID, false, QStringLiteral("cannot read %1").arg(job.Path));
        return;
    }
    // For example, Next 1024 with n 1024 makes 2048 the only acknowledgement Ack will accept.
    job.SentEnd = job.Next + n;
    // The reserved size is 14 bytes of header (4 for the id, 8 for the offset, 2 for the length)
    // plus the data.
    job.Send(TPacketWriter(QxCmd::RelayedChunk, 14 + n)
                 .WriteInteger(job.ID, "sender id")
                 .WriteInt64(job.Next, "offset")
                 .WriteSmallInt(int16_t(n), "length")
                 .WriteBytes(data, "data"));
}

// The three header fields are read before the lookup, and a chunk with no matching receive job for
// this owner is ignored.
void TChunkEndpoint::Chunk(const void* owner, TPacketReader& body)
{
    const int32_t senderID = body.ReadInteger();
    const int64_t offset = body.ReadInt64();
    const int16_t n = body.ReadSmallInt();
    TJob* job = FindByPeer(owner, senderID, true);
    if (!job)
        return;
    // The job fails if the chunk does not start exactly at Next (a repeat or a gap), has a
    // negative length, claims more bytes than the packet holds, or runs past the size. A zero
    // length is accepted only for an empty file, where offset 0 plus 0 equals Size and completes
    // the job.
    if (offset != job->Next || n < 0 || n > body.Remaining() || offset + n > job->Size || (n == 0 && job->Size != 0)) {
        Finish(job->ID, false, QStringLiteral("chunk outside the file (offset %1, %2 bytes)").arg(offset).arg(n));
        return;
    }
    const QByteArray data = body.ReadBytes(n);
    if (job->File->write(data) != n) {
        Finish(job->ID, false, QStringLiteral("cannot write %1").arg(job->Path));
        return;
    }
    job->Next = offset + n;
    job->LastActive = TickCount();
    job->Send(TPacketWriter(QxCmd::RelayedChunkAcknowledgement, 12)
                  .WriteInteger(job->ID, "receiver id")
                  .WriteInt64(job->Next, "next offset"));
    // The final acknowledgement is sent before the job finishes, so the sender can complete on its
    // side as well.
    if (job->Next == job->Size)
        Finish(job->ID, true, QString());
}

void TChunkEndpoint::Ack(const void* owner, TPacketReader& body)
{
    const int32_t receiverID = body.ReadInteger();
    const int64_t offset = body.ReadInt64();
    TJob* job = FindByPeer(owner, receiverID, false);
    if (!job)
        return;
    // Only an acknowledgement of exactly SentEnd is accepted: for 2500 bytes these are 1024, 2048
    // and 2500, and the last one ends the job.
    if (offset != job->SentEnd) {
        Finish(job->ID, false, QStringLiteral("acknowledged %1, sent up to %2").arg(offset).arg(job->SentEnd));
        return;
    }
    job->Next = offset;
    job->LastActive = TickCount();
    if (offset == job->Size)
        Finish(job->ID, true, QString());
    else
        SendChunk(*job);
}

void TChunkEndpoint::Finish(int32_t id, bool ok, const QString& why)
{
    const auto it = fJobs.find(id);
    if (it == fJobs.end())
        return;
    // The job leaves the map before Done runs, so Done may create or end other jobs. An id that
    // has already finished does nothing.
    std::unique_ptr<TJob> job = std::move(it->second);
    fJobs.erase(it);
    job->File->close();
    if (job->Receiving) {
        const QString part = job->Path + kPart;
        if (ok) {
            // The old file at the final path is removed first because QFile::rename does not
            // overwrite. If the rename still fails, the job counts as failed and the part file is
            // deleted.
            QFile::remove(job->Path);
            if (!QFile::rename(part, job->Path)) {
                ok = false;
                QFile::remove(part);
            }
        } else {
            QFile::remove(part);
        }
    }
    if (!ok)
        qDebug().noquote() << QStringLiteral("transfer %1 of %2 ended: %3").arg(id).arg(job->Path, why);
    if (job->Done)
        job->Done(ok, job->Path, why);
}

// The ids are gathered first because Finish erases entries from fJobs, which would break a loop
// over the map itself.
void TChunkEndpoint::DropOwner(const void* owner, const QString& why)
{
    std::vector<int32_t> ids;
    for (const auto& [id, job] : fJobs)
        if (job->Owner == owner)
            ids.push_back(id);
    for (const int32_t id : ids)
        Finish(id, false, why);
}

void TChunkEndpoint::Expire()
{
    const uint32_t now = TickCount();
    std::vector<int32_t> ids;
    for (const auto& [id, job] : fJobs) {
        // Offers not yet accepted are measured against OfferTimeoutMs, and every other job against
        // IdleTimeoutMs, both counted from LastActive.
        const bool unanswered = !job->Receiving && job->PeerID == 0;
        if (TickElapsed(job->LastActive, now) > (unanswered ? OfferTimeoutMs : IdleTimeoutMs))
            ids.push_back(id);
    }
    for (const int32_t id : ids)
        Finish(id, false, QStringLiteral("timed out"));
}

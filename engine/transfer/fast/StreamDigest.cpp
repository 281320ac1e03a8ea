/*
 * Computes MD5 digests through OpenSSL's EVP interface in three ways: a streamed hash, a one-shot
 * digest per block on the calling thread, and a whole-file digest read 1 MiB at a time. For the
 * stream, Add gathers bytes into 256 KiB chunks on the feeder's side, and a worker thread started
 * by the constructor feeds queued chunks into one shared context. fLock guards the queue, the
 * queued byte count and the busy flag. The worker touches the context outside the lock only while
 * busy, so Result and Reset first wait for an idle worker.
 */
#include "StreamDigest.h"

#include "engine/crypto/Md5.h"

#include <QFile>
#include <QString>
#include <atomic>
#include <cstring>
#include <openssl/evp.h>

namespace {

EVP_MD_CTX* NewMd5()
{
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (!ctx || EVP_DigestInit_ex(ctx, Md5Method(), nullptr) != 1)
        throw std::runtime_error("MD5 unavailable");
    return ctx;
}

// Finalizing and re-initializing in one step leaves the context ready for a new stream, which is
// what lets Add continue after Result.
QByteArray Finish(EVP_MD_CTX* ctx)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx, digest, &length);
    EVP_DigestInit_ex(ctx, Md5Method(), nullptr);
    return QByteArray(reinterpret_cast<const char*>(digest), int(length));
}

}  // namespace

void TStreamDigest::OfBlock(const char* Data, int Length, char* Digest)
{
    // One context per thread, reset for each block: no allocation per block.
    struct TBlockContext {
        EVP_MD_CTX* Context = NewMd5();
        ~TBlockContext() { EVP_MD_CTX_free(Context); }
    };
    // thread_local gives each calling thread its own context, created on its first block and freed
    // when that thread exits.
    thread_local TBlockContext block;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The context is re-initialized before every block, so nothing from an earlier block can carry
    // over into this digest.
    if (EVP_DigestInit_ex(block.Context, Md5Method(), nullptr) != 1 ||
        EVP_DigestUpdate(block.Context, Data, size_t(Length)) != 1 ||
        EVP_DigestFinal_ex(block.Context, digest, &length) != 1 || length != 16)
        throw std::runtime_error("MD5 unavailable");
    std::memcpy(Digest, digest, 16);
}

TStreamDigest::TStreamDigest() : fContext(NewMd5())
{
    fPending.reserve(ChunkSize);
    fThread = std::thread([this] { Run(); });
}

TStreamDigest::~TStreamDigest()
{
    {
        std::lock_guard<std::mutex> guard(fLock);
        fQuit = true;
    }
    fWork.notify_one();
    fThread.join();
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(fContext));
}

void TStreamDigest::Add(const char* Data, int64_t Length)
{
    while (Length > 0) {
        // Tops the pending chunk up to ChunkSize: 300 KiB added to an empty chunk submits 256 KiB
        // and leaves 44 KiB pending.
        const int64_t n = std::min<int64_t>(Length, ChunkSize - fPending.size());
        fPending.append(Data, n);
        Data += n;
        Length -= n;
        if (fPending.size() >= ChunkSize) {
            std::unique_lock<std::mutex> lock(fLock);
            // Backpressure: once 16 MiB (64 full chunks) wait unhashed, the feeder blocks until
            // the worker drains below that.
            fDone.wait(lock, [this] { return fQueued < MaxQueued; });
            Submit(lock);
        }
    }
}

// Runs with fLock held, which the unused lock parameter attests; the filled chunk is moved to the
// queue and a fresh reserved one takes its place.
void TStreamDigest::Submit(std::unique_lock<std::mutex>&)
{
    fQueued += fPending.size();
    fQueue.push_back(std::move(fPending));
    fPending = QByteArray();
    fPending.reserve(ChunkSize);
    fWork.notify_one();
}

QByteArray TStreamDigest::Result()
{
    std::unique_lock<std::mutex> lock(fLock);
    if (!fPending.isEmpty())
        Submit(lock);
    fDone.wait(lock, [this] { return fQueue.empty() && !fBusy; });
    // The worker is idle and waits for the lock: the state is ours for now.
    return Finish(static_cast<EVP_MD_CTX*>(fContext));
}

void TStreamDigest::Reset()
{
    std::unique_lock<std::mutex> lock(fLock);
    fPending.clear();
    fQueue.clear();
    fQueued = 0;
    // The queue is cleared first, so once the worker is idle it has nothing left; finishing then
    // discards the partial digest and re-initializes.
    fDone.wait(lock, [this] { return !fBusy; });
    Finish(static_cast<EVP_MD_CTX*>(fContext));
    fDone.notify_all();
}

void TStreamDigest::Run()
{
    auto* ctx = static_cast<EVP_MD_CTX*>(fContext);
    std::unique_lock<std::mutex> lock(fLock);
    for (;;) {
        fWork.wait(lock, [this] { return fQuit || !fQueue.empty(); });
        if (fQuit)
            return;
        QByteArray chunk = std::move(fQueue.front());
        fQueue.pop_front();
        fBusy = true;
        // The update runs unlocked so Add can keep queueing; fBusy tells Result and Reset that the
        // context is in use.
        lock.unlock();
        EVP_DigestUpdate(ctx, chunk.constData(), size_t(chunk.size()));
        lock.lock();
        fBusy = false;
        fQueued -= chunk.size();
        fDone.notify_all();
    }
}

QByteArray TStreamDigest::OfFile(const QString& FileName, const std::atomic<bool>* Stop)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return QByteArray();
    EVP_MD_CTX* ctx = NewMd5();
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    QByteArray result;
    for (;;) {
        if (Stop && *Stop)
            break;
        const qint64 n = file.read(chunk.data(), chunk.size());
        // A read error, like a failed open or a stop, returns the empty result.
        if (n < 0)
            break;
        if (n == 0) {
            result = Finish(ctx);
            break;
        }
        EVP_DigestUpdate(ctx, chunk.constData(), size_t(n));
    }
    EVP_MD_CTX_free(ctx);
    return result;
}

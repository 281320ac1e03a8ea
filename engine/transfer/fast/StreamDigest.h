#pragma once
// MD5 of a byte stream computed on a thread of its own, so that hashing a
// large transfer does not slow down the thread that feeds it. Add copies the
// bytes and returns at once unless too much is still waiting (then it waits:
// the feeder cannot run away from the hash). Result waits for the hash of
// everything added.
#include <QByteArray>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

class QString;

class TStreamDigest {
public:
    TStreamDigest();
    ~TStreamDigest();
    TStreamDigest(const TStreamDigest&) = delete;
    TStreamDigest& operator=(const TStreamDigest&) = delete;

    void Add(const char* Data, int64_t Length);
    // The 16-byte digest of everything added so far; Add starts a new stream after it.
    QByteArray Result();
    // Forgets everything added.
    void Reset();

    // The MD5 of a whole file read in large chunks; empty when it cannot be read
    // or Stop turns true meanwhile.
    static QByteArray OfFile(const QString& FileName, const std::atomic<bool>* Stop = nullptr);
    // The MD5 of one block into Digest (16 bytes), on the calling thread:
    // the per-block check of datagram links, at the rate blocks come.
    static void OfBlock(const char* Data, int Length, char* Digest);

private:
    static constexpr int64_t ChunkSize = 256 * 1024;
    static constexpr int64_t MaxQueued = 16 * 1024 * 1024;

    void Run();
    void Submit(std::unique_lock<std::mutex>& lock);

    std::mutex fLock;
    std::condition_variable fWork, fDone;
    std::deque<QByteArray> fQueue;
    int64_t fQueued = 0;
    bool fBusy = false;
    bool fQuit = false;
    bool fReset = false;
    QByteArray fPending;  // the chunk being filled (feeder's side)
    void* fContext = nullptr;  // the hash state, touched by the worker only
    std::thread fThread;
};

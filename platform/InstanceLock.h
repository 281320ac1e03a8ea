#pragma once
// One running instance per program and user, in place of a named mutex: an
// exclusive lock on a file in the user's runtime folder. The kernel releases
// the lock when the holder dies, so a crashed program's lock is simply taken
// over by the next start; the file holds the holder's process id.
#include <QString>

class TInstanceLock {
public:
    explicit TInstanceLock(const QString& name);
    ~TInstanceLock();
    TInstanceLock(const TInstanceLock&) = delete;
    TInstanceLock& operator=(const TInstanceLock&) = delete;

    // Takes the lock without waiting. False while a live process holds it
    // (or the file cannot be made: then *error says why).
    bool TryLock(QString* error = nullptr);
    // Gives the lock up and removes the file.
    void Unlock();
    bool IsLocked() const { return fFd >= 0; }
    const QString& FileName() const { return fFileName; }
    // Process id written by the current holder, 0 when none can be read.
    qint64 HolderPid() const;

private:
    QString fFileName;
    int fFd = -1;
};

#pragma once
// Writes a whole file so that a crash or a full disk never leaves it half-written:
// a temporary file beside it, written, flushed to disk and checked, then
// renamed over the old one. On any failure the old file stays as it was.
#include <QByteArray>
#include <QString>

// A failure for want of space is told to the user once (until a write
// succeeds again); every failure is returned with its reason in error.
bool WriteFileAtomically(const QString& fileName, const QByteArray& data, QString* error = nullptr);

// Writes all of data to fd; a short write is retried so that its cause
// shows in errno (ENOSPC where the disk took nothing).
bool WriteAll(int fd, const QByteArray& data);
// True for the errno values that mean the disk (or the user's quota) is full.
bool IsNoSpaceError(int err);
// Whether the file system holding path (a file or folder) has no free space
// left for this user.
bool NoSpaceLeftAt(const QString& path);
// Tells the user once (until space is back) that the disk is full: text says
// what was not saved and what happens to it.
void TellDiskFull(const QString& text);
// A write has gone through again: the next full disk is told again.
void DiskSpaceIsBack();

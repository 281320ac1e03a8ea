#pragma once
// The bytes of a source file for blocks sent mostly in order: read a large
// piece at a time, so one read serves many blocks. A block from behind the
// piece (sent again) is read on its own and leaves the piece where it is.
#include <QByteArray>
#include <cstdint>

class TBlockReadAhead {
public:
    TBlockReadAhead(int Fd, int64_t Size, int64_t Piece) : fFd(Fd), fSize(Size), fPiece(Piece) {}

    // Length bytes at Offset, valid until the next call; raises when they
    // cannot be read (a read error or a file shorter than Size).
    const char* Bytes(int64_t Offset, int Length);
    // The reads made so far.
    int Reads() const { return fReads; }

private:
    void ReadAt(char* Into, int64_t From, int64_t Length);

    int fFd;
    int64_t fSize;
    int64_t fPiece;
    QByteArray fAhead;
    int64_t fAheadStart = 0;
    QByteArray fScratch;
    int fReads = 0;
};

/*
 * Serves bytes of a source file through pread, which leaves the descriptor's file position
 * untouched. A block past the current piece starts a new piece at its own offset. A block that
 * falls partly behind the piece's start also starts a new piece. Only a block that begins before
 * the piece is read into the separate scratch buffer.
 */
#include "BlockReadAhead.h"

#include <algorithm>
#include <stdexcept>
#include <unistd.h>

void TBlockReadAhead::ReadAt(char* Into, int64_t From, int64_t Length)
{
    ++fReads;
    for (int64_t done = 0; done < Length;) {
        const ssize_t n = ::pread(fFd, Into + done, size_t(Length - done), From + done);
        if (n <= 0)
            throw std::runtime_error("read failed");
        done += n;
    }
}

const char* TBlockReadAhead::Bytes(int64_t Offset, int Length)
{
    if (Offset >= fAheadStart && Offset + Length <= fAheadStart + fAhead.size())
        return fAhead.constData() + (Offset - fAheadStart);
    if (Offset < fAheadStart) {
        fScratch.resize(Length);
        ReadAt(fScratch.data(), Offset, Length);
        return fScratch.constData();
    }
    // The piece holds at least the block and at most fPiece or the rest of the file. Example: with
    // fPiece 65536, 10240 bytes left and Length 4096, it reads 10240.
    const int64_t length = std::max<int64_t>(Length, std::min<int64_t>(fPiece, fSize - Offset));
    fAhead.resize(qsizetype(length));
    fAheadStart = Offset;
    try {
        ReadAt(fAhead.data(), Offset, length);
    } catch (...) {
        fAhead.clear();  // nothing half-read is served later
        throw;
    }
    return fAhead.constData();
}

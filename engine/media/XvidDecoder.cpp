/*
 * Wraps one library decoder handle for the object's lifetime. The constructor does the shared
 * library set-up and creates the handle at the encoder's fixed picture size, and the destructor
 * releases it. Decode feeds that handle one encoded frame and writes into a fresh BGR image, which
 * it hands out only when a picture came out.
 */
#include "engine/media/XvidDecoder.h"

#include "engine/media/XvidEncoder.h"

#include <xvid.h>

#include <stdexcept>

TXvidDecoder::TXvidDecoder()
{
    InitXvidLibrary();
    xvid_dec_create_t create{};
    create.version = XVID_VERSION;
    create.width = TXvidEncoder::Width;
    create.height = TXvidEncoder::Height;
    // A failed creation throws, so a constructed decoder always holds a handle.
    if (xvid_decore(nullptr, XVID_DEC_CREATE, &create, nullptr) < 0 || !create.handle)
        throw std::runtime_error("Xvid decoder could not be created");
    fHandle = create.handle;
}

TXvidDecoder::~TXvidDecoder()
{
    if (fHandle)
        xvid_decore(fHandle, XVID_DEC_DESTROY, nullptr, nullptr);
}

int TXvidDecoder::Decode(const QByteArray& frame, QImage* picture)
{
    QImage out(TXvidEncoder::Width, TXvidEncoder::Height, QImage::Format_BGR888);
    int used = 0;
    bool gotPicture = false;
    // A packed frame may start with the stream header (VOL) before the picture.
    while (used < frame.size()) {
        xvid_dec_frame_t f{};
        f.version = XVID_VERSION;
        f.bitstream = const_cast<char*>(frame.constData()) + used;
        f.length = int(frame.size()) - used;
        f.output.csp = XVID_CSP_BGR;
        f.output.plane[0] = out.bits();
        f.output.stride[0] = int(out.bytesPerLine());
        xvid_dec_stats_t stats{};
        stats.version = XVID_VERSION;
        const int n = xvid_decore(fHandle, XVID_DEC_DECODE, &f, &stats);
        if (n <= 0)
            break;
        used += n;
        // Example: a 1200-byte frame with a 20-byte header. The first pass uses 20 bytes and
        // reports no picture type. The second pass uses 1180 bytes with a positive type, so Decode
        // returns 1200.
        if (stats.type > 0) {
            gotPicture = true;
            break;
        }
    }
    if (!gotPicture)
        return 0;
    if (picture)
        *picture = out;
    return used;
}

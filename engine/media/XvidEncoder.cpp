/*
 * Sets the library up once per process and wraps one encoder handle per object. The handle is
 * created with the fixed picture size and time base and destroyed with the object. Encode converts
 * the picture to that size and layout, encodes it into a buffer of the caller's limit and trims
 * the buffer to the bytes written.
 */
#include "engine/media/XvidEncoder.h"

#include <xvid.h>

#include <mutex>
#include <stdexcept>

void InitXvidLibrary()
{
    // call_once runs the global set-up a single time, even when several threads build encoders or
    // decoders at once.
    static std::once_flag once;
    std::call_once(once, [] {
        xvid_gbl_init_t init{};
        init.version = XVID_VERSION;
        xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr);
    });
}

TXvidEncoder::TXvidEncoder(int quant) : fQuant(quant)
{
    InitXvidLibrary();
    xvid_enc_create_t create{};
    create.version = XVID_VERSION;
    create.profile = 0xF4;  // Advanced Simple, level 4
    create.width = Width;
    create.height = Height;
    create.fincr = 1;
    // The library takes the frame rate as fbase / fincr, so 3 per second here.
    create.fbase = 3;
    create.max_bframes = 0;
    create.global = XVID_GLOBAL_PACKED;
    if (xvid_encore(nullptr, XVID_ENC_CREATE, &create, nullptr) < 0 || !create.handle)
        throw std::runtime_error("Xvid encoder could not be created");
    fHandle = create.handle;
}

TXvidEncoder::~TXvidEncoder()
{
    if (fHandle)
        xvid_encore(fHandle, XVID_ENC_DESTROY, nullptr, nullptr);
}

QByteArray TXvidEncoder::Encode(const QImage& picture, int limit, bool forceKey, bool* isKey)
{
    // Only an exact 320 x 240 BGR888 image is used as is. Anything else is converted and stretched
    // without keeping its aspect ratio; for example, a 640 x 480 picture has each side halved.
    QImage bgr = picture.format() == QImage::Format_BGR888 && picture.width() == Width && picture.height() == Height
                     ? picture
                     : picture.convertToFormat(QImage::Format_BGR888).scaled(Width, Height);
    // A negative limit gives an empty buffer.
    QByteArray out(qMax(limit, 0), Qt::Uninitialized);
    xvid_enc_frame_t frame{};
    frame.version = XVID_VERSION;
    frame.input.csp = XVID_CSP_BGR;
    frame.input.plane[0] = const_cast<uchar*>(bgr.constBits());
    frame.input.stride[0] = int(bgr.bytesPerLine());
    frame.vol_flags = XVID_VOL_MPEGQUANT | XVID_VOL_QUARTERPEL | XVID_VOL_GMC;
    frame.vop_flags = XVID_VOP_CHROMAOPT;
    frame.motion = 0;
    frame.type = forceKey ? XVID_TYPE_IVOP : XVID_TYPE_AUTO;
    // Without a rate-control plug-in the library needs a quantiser of its own.
    frame.quant = fQuant > 0 ? fQuant : 4;
    frame.bitstream = out.data();
    frame.length = int(out.size());
    xvid_enc_stats_t stats{};
    stats.version = XVID_VERSION;
    const int n = xvid_encore(fHandle, XVID_ENC_ENCODE, &frame, &stats);
    // A count beyond the buffer also counts as a failure, so the caller never gets more than limit
    // bytes.
    if (n <= 0 || n > out.size())
        return {};
    if (isKey)
        *isKey = (frame.out_flags & XVID_KEYFRAME) != 0;
    out.truncate(n);
    return out;
}

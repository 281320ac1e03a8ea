/*
 * Wraps two libgsm states in WAV49 mode, one that encodes and one that decodes, so that each
 * direction keeps its own frame history. Encode gathers samples across calls into whole 640-byte
 * blocks. Decode turns 65-byte blocks back into samples.
 */
#include "engine/media/GsmCodec.h"

#include <gsm.h>

#include <cstring>
#include <stdexcept>

namespace {

gsm NewWav49()
{
    // A null state means libgsm could not allocate one; the constructor then fails instead of
    // holding null.
    gsm g = gsm_create();
    if (!g)
        throw std::runtime_error("GSM 6.10 codec could not be created");
    int on = 1;
    gsm_option(g, GSM_OPT_WAV49, &on);
    return g;
}

}  // namespace

TGsmCodec::TGsmCodec() : fEncoder(NewWav49()), fDecoder(NewWav49()) {}

TGsmCodec::~TGsmCodec()
{
    gsm_destroy(fEncoder);
    gsm_destroy(fDecoder);
}

QByteArray TGsmCodec::Encode(const QByteArray& pcm16)
{
    fPending.append(pcm16);
    const int blockPcm = BlockSamples * 2;
    // Example: 1000 pending bytes make one block of 640; the 65-byte result goes out and 360 bytes
    // wait for the next call.
    const int blocks = int(fPending.size()) / blockPcm;
    QByteArray out(blocks * BlockBytes, Qt::Uninitialized);
    gsm_signal samples[BlockSamples];
    for (int b = 0; b < blocks; ++b) {
        std::memcpy(samples, fPending.constData() + b * blockPcm, blockPcm);
        auto* block = reinterpret_cast<gsm_byte*>(out.data() + b * BlockBytes);
        // The packed pair: the first frame takes 32 bytes and a half, the second the rest.
        gsm_encode(fEncoder, samples, block);
        gsm_encode(fEncoder, samples + 160, block + 32);
    }
    fPending.remove(0, blocks * blockPcm);
    return out;
}

QByteArray TGsmCodec::Decode(const QByteArray& gsmBytes)
{
    const int blocks = int(gsmBytes.size()) / BlockBytes;
    QByteArray out(blocks * BlockSamples * 2, Qt::Uninitialized);
    gsm_byte block[BlockBytes];
    for (int b = 0; b < blocks; ++b) {
        std::memcpy(block, gsmBytes.constData() + b * BlockBytes, BlockBytes);
        auto* samples = reinterpret_cast<gsm_signal*>(out.data() + b * BlockSamples * 2);
        // In WAV49 mode the decoder's first call reads 33 bytes, so the second frame starts at 33,
        // while the encoder's second frame starts at 32. A rejected frame silences the whole
        // 320-sample block.
        if (gsm_decode(fDecoder, block, samples) != 0 || gsm_decode(fDecoder, block + 33, samples + 160) != 0)
            std::memset(samples, 0, BlockSamples * 2);
    }
    return out;
}

#pragma once
// GSM 6.10 in the packing of audio compression format 49: blocks of 65 bytes
// that carry 320 samples (two 160-sample frames of 32 and 33 bytes) of 16-bit
// mono sound at 8000 Hz. One codec object keeps the state of one direction of
// one stream; it is not shared between threads.
#include <QByteArray>
#include <cstdint>

struct gsm_state;

class TGsmCodec {
public:
    static constexpr int BlockBytes = 65;
    static constexpr int BlockSamples = 320;
    static constexpr int SampleRate = 8000;

    TGsmCodec();
    ~TGsmCodec();
    TGsmCodec(const TGsmCodec&) = delete;
    TGsmCodec& operator=(const TGsmCodec&) = delete;

    // 16-bit little-endian samples in, whole blocks out; a trailing part of a
    // block waits for the next call.
    QByteArray Encode(const QByteArray& pcm16);
    // Whole blocks in, 16-bit samples out; a trailing partial block is ignored
    // and a block the decoder rejects gives silence, so the timing holds.
    QByteArray Decode(const QByteArray& gsm);

private:
    gsm_state* fEncoder = nullptr;
    gsm_state* fDecoder = nullptr;
    QByteArray fPending;  // samples of an unfinished block
};

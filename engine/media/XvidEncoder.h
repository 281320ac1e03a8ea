#pragma once
// MPEG-4 (Xvid) encoder of the call picture: 320 x 240, 24-bit BGR rows top
// down, no B-frames, packed bitstream. One thread uses an encoder at a time.
#include <QByteArray>
#include <QImage>

// Builds the library's tables once per process (encoders and decoders call it).
void InitXvidLibrary();

class TXvidEncoder {
public:
    static constexpr int Width = 320;
    static constexpr int Height = 240;
    static constexpr int FrameBytes = Width * Height * 3;

    // quant 0 lets the encoder choose; a fixed quantiser (1..31) otherwise.
    explicit TXvidEncoder(int quant = 0);
    ~TXvidEncoder();
    TXvidEncoder(const TXvidEncoder&) = delete;
    TXvidEncoder& operator=(const TXvidEncoder&) = delete;

    // Encodes one picture (any format; it is converted to 320 x 240 BGR) into
    // at most limit bytes. Empty when the encoder produced nothing or the
    // frame did not fit. forceKey asks for an intra frame.
    QByteArray Encode(const QImage& picture, int limit, bool forceKey = false, bool* isKey = nullptr);
    int Quant() const { return fQuant; }

private:
    void* fHandle = nullptr;
    int fQuant = 0;
};

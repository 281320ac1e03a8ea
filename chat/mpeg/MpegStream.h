#pragma once
// The encoder's bit writer: a 4096-byte buffer that goes to the output in
// whole 4096-byte writes (the last one at Flush), the MPEG-1 headers, and
// the macroblock and block syntax with the DC and motion predictors.
#include <QtGlobal>
#include <array>
#include <cstdint>

class QIODevice;

class TMpegStream {
public:
    static constexpr int BufferSize = 4096;

    TMpegStream();

    // Starts writing to output (not owned): buffer cleared, nothing pending.
    void Attach(QIODevice* output);
    QIODevice* Output() const { return fOutput; }

    void PutBit(int bit);
    // The low n bits of value, most significant first (n <= 32).
    void PutBits(uint32_t value, int n);
    // Zero bits up to the next byte boundary.
    void Align();
    // Writes what the buffer holds, the current byte included.
    void Flush();

    void WriteSequenceHeader(int width, int height, int pictureRateIndex);
    // Group of pictures with the time code of picture number n at the rate.
    void WriteGopHeader(int n, int framesPerSecond);
    // I-picture (intra) or P-picture header; resets the predictors.
    void WritePictureHeader(bool intra);
    void WriteSliceHeader(int quantiserScale);
    void WriteSequenceEnd();

    // Macroblock types: intra in an I- or a P-picture; motion compensated and
    // not coded in a P-picture, with its full-pel vector.
    void WriteIntraMacroblock(bool iPicture);
    void WriteMotionMacroblock(int dx, int dy);
    // After an intra macroblock the next vector is predicted from 0.
    void ResetMotionPredictors() { fMotionPredictor = {0, 0}; }
    // An intra block's quantised coefficients in raster order; component 0
    // is luminance, 1 Cb, 2 Cr.
    void WriteBlock(const int16_t levels[64], int component);

    int TemporalReference() const { return fTemporalReference; }
    // Bytes handed to the output so far.
    qint64 BytesOut() const { return fBytesOut; }

private:
    void WriteOut(int count);
    void WriteMotionVector(int component, int value);
    void WriteStartCode(uint32_t code);

    std::array<uint8_t, BufferSize> fBuffer{};
    int fPosition = 0;
    int fMask = 128;
    int fTemporalReference = 0;
    QIODevice* fOutput = nullptr;
    qint64 fBytesOut = 0;
    std::array<int, 3> fDcPredictor{128, 128, 128};
    std::array<int, 2> fMotionPredictor{0, 0};
};

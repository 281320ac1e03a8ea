#pragma once
// MPEG-1 video encoder: writes one elementary stream (sequence header, one
// closed group of pictures, an I-picture then P-pictures, sequence end) from
// same-sized 24- or 32-bit bitmaps, one picture per bitmap at a fixed rate.
// Every P-picture macroblock is either intra-coded or a full-pel motion copy
// of what the decoder already holds. Failures throw EMpegError.
#include "chat/mpeg/MpegError.h"
#include "chat/mpeg/MpegImage.h"
#include "chat/mpeg/MpegStream.h"

#include <memory>

class QImage;
class QIODevice;

class TMpeg {
public:
    TMpeg();
    // Does not finish the stream; the output is not owned.
    ~TMpeg();

    // Sizes 1..4095, picture-rate index 0..7 (24, 24, 25, 30, 30, 50, 60, 60
    // pictures per second), quantiser scale 1..31; writes the headers.
    void Init(int width, int height, QIODevice* output, int pictureRateIndex, int skipThreshold, int quantiserScale);
    // One picture from a bitmap of the initialised size.
    void AddFrame(const QImage& bitmap);
    // Writes the sequence end and hands every byte to the output; nothing
    // when not initialised.
    void Finish();

    bool Initialised() const { return fInitialised; }
    int FrameCount() const { return fFrameCount; }
    int FramesPerSecond() const { return fFramesPerSecond; }
    int Width() const { return fWidth; }
    int Height() const { return fHeight; }

private:
    TMpegImage fCurrent;    // the bitmap being encoded
    TMpegImage fReference;  // what a decoder holds of the previous picture
    TMpegImage fDecoded;    // what a decoder builds of the current one
    TMpegStream fStream;
    bool fInitialised = false;
    int fWidth = 0, fHeight = 0;
    int fQuantiserScale = 0;
    int fSkipThreshold = 0;
    int fFrameCount = 0;
    int fFramesPerSecond = 0;
};

/*
 * Drives the encoder. Init checks the parameters and writes the sequence and group headers, each
 * AddFrame converts one bitmap and encodes it against the decoder's copy of the previous picture,
 * and Finish closes the stream. Init must come first, and a second Init is refused until Finish
 * has cleared the initialised flag.
 */
#include "chat/mpeg/Mpeg.h"

#include "chat/mpeg/MpegTables.h"

#include <QImage>
#include <utility>

TMpeg::TMpeg() = default;
TMpeg::~TMpeg() = default;

void TMpeg::Init(int width, int height, QIODevice* output, int pictureRateIndex, int skipThreshold, int quantiserScale)
{
    if (width < 1 || width > 4095 || height < 1 || height > 4095 || quantiserScale < 1 || quantiserScale > 31
        || pictureRateIndex < 0 || pictureRateIndex > 7 || !output || fInitialised)
        throw EMpegError("MPEGPas initialization failed.\rCheck the input parameters.");
    fWidth = width;
    fHeight = height;
    fCurrent.SetSize(width, height);
    fReference.SetSize(width, height);
    fDecoded.SetSize(width, height);
    fStream.Attach(output);
    fFramesPerSecond = mpegdat::FramesPerSecond[pictureRateIndex];
    fStream.WriteSequenceHeader(width, height, pictureRateIndex);
    fStream.WriteGopHeader(0, fFramesPerSecond);
    fQuantiserScale = quantiserScale;
    fSkipThreshold = skipThreshold;
    fFrameCount = 0;
    fInitialised = true;
}

void TMpeg::AddFrame(const QImage& bitmap)
{
    if (!fInitialised)
        throw EMpegError("MPEGPas not initialized");
    if (bitmap.height() != fHeight || bitmap.width() != fWidth)
        throw EMpegError("MPEGPas: Bitmap has different size");
    fCurrent.LoadFromBitmap(bitmap);
    // The group of pictures starts with an I-picture; the rest are P-pictures.
    fCurrent.EncodePicture(fStream, fFrameCount == 0, fQuantiserScale, fSkipThreshold, fReference, fDecoded);
    // The picture just rebuilt becomes the next reference. The old reference buffer is reused as
    // the next target, and the next picture rewrites every one of its macroblocks.
    std::swap(fReference, fDecoded);
    ++fFrameCount;
}

void TMpeg::Finish()
{
    if (!fInitialised)
        return;
    fInitialised = false;
    fStream.WriteSequenceEnd();
    fStream.Flush();
}

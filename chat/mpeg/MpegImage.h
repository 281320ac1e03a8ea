#pragma once
// One picture of the encoder: Y, Cb and Cr planes on the macroblock grid.
// Converts a bitmap into itself and encodes itself against a reference
// picture, building the picture a decoder will hold.
#include "chat/mpeg/ImageBW.h"

class QImage;
class TMpegStream;

class TMpegImage {
public:
    TImageBW Y, Cr, Cb;

    // Sizes the planes for a width x height picture: luminance padded to
    // multiples of 16, chroma to half that grid.
    void SetSize(int width, int height);
    // Takes a 24- or 32-bit bitmap of the set size; throws EMpegError on
    // any other format.
    void LoadFromBitmap(const QImage& bitmap);

    // Writes the picture (an I-picture when intra, else a P-picture against
    // reference) and leaves in decoded what a decoder reconstructs from it.
    void EncodePicture(TMpegStream& stream, bool intra, int quantiserScale, int skipThreshold,
                       const TMpegImage& reference, TMpegImage& decoded) const;
};

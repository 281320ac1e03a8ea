/*
 * Turns a bitmap into the three padded planes and encodes them one macroblock at a time,
 * rebuilding in decoded the picture a decoder will hold. Intra blocks go through forward DCT,
 * quantising, writing, dequantising and inverse DCT. Motion-copied macroblocks are predicted from
 * the reference planes, with half-sample averaging for chroma. Because motion search runs against
 * the rebuilt reference rather than the source, encoder and decoder predict from the same samples.
 */
#include "chat/mpeg/MpegImage.h"

#include "chat/mpeg/MpegDct.h"
#include "chat/mpeg/MpegError.h"
#include "chat/mpeg/MpegStream.h"
#include "chat/mpeg/MpegTables.h"

#include <QImage>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Byte offsets of red, green and blue in a pixel, and the pixel's size.
struct TLayout {
    int R, G, B, Bytes;
};

bool LayoutOf(QImage::Format format, TLayout& layout)
{
    // 32-bit pixels are stored as native-endian words, so the byte offsets of the channels depend
    // on byte order.
    constexpr bool little = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
    switch (format) {
    case QImage::Format_RGB888:
        layout = {0, 1, 2, 3};
        return true;
    case QImage::Format_BGR888:
        layout = {2, 1, 0, 3};
        return true;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:  // 0xAARRGGBB words
        layout = little ? TLayout{2, 1, 0, 4} : TLayout{1, 2, 3, 4};
        return true;
    case QImage::Format_RGBX8888:
        layout = {0, 1, 2, 4};
        return true;
    default:
        return false;
    }
}

struct TWeights {
    double R[256], G[256], B[256];
    TWeights()
    {
        for (int v = 0; v < 256; ++v) {
            R[v] = 0.2578125 * v;
            G[v] = 0.50703125 * v;
            B[v] = 0.09453125 * v;
        }
    }
};

int RoundUp16(int v)
{
    return (v + 15) & ~15;
}

// Quantises one intra block's coefficients in place.
void Quantise(const int coefficients[64], int16_t levels[64], int q)
{
    for (int i = 0; i < 64; ++i) {
        // The DC divisor is fixed at 64, while AC divisors scale the matrix entry by q.
        const int f = i == 0 ? 64 : q * mpegdat::IntraMatrix[i];
        int g = 8 * coefficients[i];
        if (g > 0)
            g += f / 2;
        else if (g < 0)
            g -= f / 2;
        // Rounds half away from zero. For example, DC coefficient 100 gives g 800, plus 32 is 832,
        // and 832 / 64 is level 13.
        const int level = g / f;
        levels[i] = int16_t(level < -255 ? -255 : level > 255 ? 255 : level);
    }
}

// The coefficients a decoder rebuilds from an intra block's levels.
void Dequantise(const int16_t levels[64], int coefficients[64], int q)
{
    coefficients[0] = levels[0] * 8;
    for (int i = 1; i < 64; ++i) {
        // For example, level 3, q 4 and a matrix entry of 16 give 24, which the next step makes
        // 23: nonzero values are forced odd by stepping toward zero.
        int c = (2 * levels[i] * q * mpegdat::IntraMatrix[i]) / 16;
        if ((c & 1) == 0 && c != 0)
            c -= c > 0 ? 1 : -1;
        coefficients[i] = c < -2048 ? -2048 : c > 2047 ? 2047 : c;
    }
}

void EncodeBlock(TMpegStream& stream, const TImageBW& plane, TImageBW& decoded, int x, int y, int component, int q)
{
    int block[64];
    for (int r = 0; r < 8; ++r) {
        const uint8_t* row = plane.Row(y + r) + x;
        for (int c = 0; c < 8; ++c)
            block[8 * r + c] = row[c];
    }
    ForwardDCT(block);
    int16_t levels[64];
    Quantise(block, levels, q);
    // Levels are written before they are dequantised, and the decoded block is rebuilt from those
    // levels rather than from the source. The reference therefore carries the same quantising
    // error a decoder sees.
    stream.WriteBlock(levels, component);
    Dequantise(levels, block, q);
    InverseDCT(block, decoded.Row(y) + x, decoded.Stride());
}

// The prediction of an n x n block a decoder forms from a vector in half
// samples: whole part plus, on odd components, the rounded average with the
// next sample.
void Predict(const TImageBW& reference, TImageBW& decoded, int x, int y, int n, int hx, int hy, int ox, int oy)
{
    const int stride = reference.Stride();
    for (int r = 0; r < n; ++r) {
        const uint8_t* a = reference.Row(y + oy + r) + x + ox;
        const uint8_t* b = a + stride;
        uint8_t* out = decoded.Row(y + r) + x;
        // Luma always takes this branch, since CopyMotion passes no half-sample flags for it.
        if (!hx && !hy) {
            std::memcpy(out, a, size_t(n));
        } else if (hx && !hy) {
            for (int c = 0; c < n; ++c)
                out[c] = uint8_t((a[c] + a[c + 1] + 1) >> 1);
        } else if (!hx) {
            for (int c = 0; c < n; ++c)
                out[c] = uint8_t((a[c] + b[c] + 1) >> 1);
        } else {
            for (int c = 0; c < n; ++c)
                out[c] = uint8_t((a[c] + a[c + 1] + b[c] + b[c + 1] + 2) >> 2);
        }
    }
}

void CopyMotion(const TMpegImage& reference, TMpegImage& decoded, int x, int y, int dx, int dy)
{
    Predict(reference.Y, decoded.Y, x, y, 16, 0, 0, dx, dy);
    // Chroma vectors are half the luminance ones, so odd vectors land between samples.
    Predict(reference.Cb, decoded.Cb, x / 2, y / 2, 8, dx & 1, dy & 1, dx >> 1, dy >> 1);
    // For both chroma planes: dx -3 gives offset -3 >> 1 = -2 and half flag 1, a position of -1.5
    // chroma samples, which is half of -3.
    Predict(reference.Cr, decoded.Cr, x / 2, y / 2, 8, dx & 1, dy & 1, dx >> 1, dy >> 1);
}

}  // namespace

void TMpegImage::SetSize(int width, int height)
{
    const int gridWidth = RoundUp16(width), gridHeight = RoundUp16(height);
    Y.SetSize(width, height, gridWidth, gridHeight);
    // Grid sizes are multiples of 16, so the chroma grid is a multiple of 8 and holds whole 8 x 8
    // blocks. (width + 1) / 2 keeps a last odd column.
    Cb.SetSize((width + 1) / 2, (height + 1) / 2, gridWidth / 2, gridHeight / 2);
    Cr.SetSize((width + 1) / 2, (height + 1) / 2, gridWidth / 2, gridHeight / 2);
}

void TMpegImage::LoadFromBitmap(const QImage& bitmap)
{
    TLayout layout;
    if (!LayoutOf(bitmap.format(), layout))
        throw EMpegError("MPEGPas: Bitmap must be 24 or 32 bit");
    const int w = bitmap.width(), h = bitmap.height();
    // SetSize leaves the buffers as they are when the size is unchanged. Every picture sample is
    // overwritten below, and ReplicateEdges rewrites the padding.
    SetSize(w, h);
    // The products of each channel value, as the sum below would form them.
    static const TWeights weights;
    for (int y = 0; y < h; ++y) {
        const uchar* line = bitmap.constScanLine(y);
        uint8_t* luma = Y.Row(y);
        for (int x = 0; x < w; ++x) {
            const uchar* p = line + x * layout.Bytes;
            const double value = weights.R[p[layout.R]] + weights.G[p[layout.G]] + weights.B[p[layout.B]];
            luma[x] = uint8_t(int(std::nearbyint(value)) + 16);  // halves to even
        }
    }
    // Chroma from the upper row of each pair of rows and the two pixels of
    // each pair of columns; a last odd column stands alone.
    for (int cy = 0; cy < Cb.Height(); ++cy) {
        const uchar* line = bitmap.constScanLine(2 * cy);
        uint8_t* cb = Cb.Row(cy);
        uint8_t* cr = Cr.Row(cy);
        for (int cx = 0; cx < Cb.Width(); ++cx) {
            const uchar* p0 = line + 2 * cx * layout.Bytes;
            const uchar* p1 = 2 * cx + 1 < w ? p0 + layout.Bytes : p0;
            const int r = (p0[layout.R] + p1[layout.R]) >> 1;
            const int g = (p0[layout.G] + p1[layout.G]) >> 1;
            const int b = (p0[layout.B] + p1[layout.B]) >> 1;
            // Division truncates toward zero. A grey pixel, with r = g = b, gives 0 / 128 + 128 =
            // 128 for both Cb and Cr.
            cb[cx] = uint8_t((63 * b - 21 * r - 42 * g) / 128 + 128);
            cr[cx] = uint8_t((63 * r - 53 * g - 10 * b) / 128 + 128);
        }
    }
    Y.ReplicateEdges();
    Cb.ReplicateEdges();
    Cr.ReplicateEdges();
}

void TMpegImage::EncodePicture(TMpegStream& stream, bool intra, int quantiserScale, int skipThreshold,
                               const TMpegImage& reference, TMpegImage& decoded) const
{
    stream.WritePictureHeader(intra);
    stream.WriteSliceHeader(quantiserScale);
    // 64 bits keep four times a large threshold from overflowing int.
    const qint64 wideThreshold = 4 * qint64(skipThreshold);
    for (int y = 0; y < Y.PaddedHeight(); y += 16)
        for (int x = 0; x < Y.Stride(); x += 16) {
            if (!intra) {
                int cost, dx, dy;
                Y.MotionSearch(reference.Y, x, y, cost, dx, dy);
                // A macroblock is copied when its best cost is within the threshold, or within
                // four times it when the block's variance exceeds 64. Otherwise it is intra-coded,
                // as is every macroblock of an I-picture.
                if (cost <= skipThreshold || (cost <= wideThreshold && Y.BlockVariance(x, y) > 64)) {
                    stream.WriteMotionMacroblock(dx, dy);
                    CopyMotion(reference, decoded, x, y, dx, dy);
                    continue;
                }
            }
            stream.WriteIntraMacroblock(intra);
            // Four luma blocks in raster order within the macroblock, then one Cb and one Cr block
            // at half coordinates, the block order of an MPEG-1 macroblock.
            EncodeBlock(stream, Y, decoded.Y, x, y, 0, quantiserScale);
            EncodeBlock(stream, Y, decoded.Y, x + 8, y, 0, quantiserScale);
            EncodeBlock(stream, Y, decoded.Y, x, y + 8, 0, quantiserScale);
            EncodeBlock(stream, Y, decoded.Y, x + 8, y + 8, 0, quantiserScale);
            EncodeBlock(stream, Cb, decoded.Cb, x / 2, y / 2, 1, quantiserScale);
            EncodeBlock(stream, Cr, decoded.Cr, x / 2, y / 2, 2, quantiserScale);
            // MPEG-1 resets motion-vector prediction after an intra macroblock, so the stream must
            // forget the last vector here.
            stream.ResetMotionPredictors();
        }
}

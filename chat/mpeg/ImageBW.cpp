/*
 * Holds one padded 8-bit plane and runs the encoder's block comparisons on it: sums of squared
 * differences, block variance and a full-pel motion search. Bounds checks test the picture's own
 * size, not the padded grid, so only reference blocks wholly inside the real samples are compared.
 * The current block itself may lie in the padding, which is why ReplicateEdges has to run after
 * loading.
 */
#include "chat/mpeg/ImageBW.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Largest vector component tried in each direction, which gives 9 x 9 = 81 candidates.
constexpr int kRange = 4;

bool Inside(const TImageBW& plane, int x, int y)
{
    // x + 15 and y + 15 are the block's last column and row. For example, on a 20-wide picture a
    // block at x 16 is outside, since 31 >= 20, so no vector within the range reaches it.
    return x >= 0 && y >= 0 && x + 15 < plane.Width() && y + 15 < plane.Height();
}

// Squared differences of rows [row, row + count) of two 16-wide blocks.
int RowsError(const uint8_t* a, int aStride, const uint8_t* b, int bStride, int count)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i sum = _mm_setzero_si128();
    for (int r = 0; r < count; ++r) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + r * aStride));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + r * bStride));
        const __m128i lo = _mm_sub_epi16(_mm_unpacklo_epi8(va, zero), _mm_unpacklo_epi8(vb, zero));
        const __m128i hi = _mm_sub_epi16(_mm_unpackhi_epi8(va, zero), _mm_unpackhi_epi8(vb, zero));
        // madd squares the eight 16-bit differences and adds adjacent pairs into four 32-bit
        // lanes. The total is at most 256 x 255 x 255, about 16.6 million, so no lane overflows.
        sum = _mm_add_epi32(sum, _mm_madd_epi16(lo, lo));
        sum = _mm_add_epi32(sum, _mm_madd_epi16(hi, hi));
    }
    // The two shuffles fold the four lane sums so that every lane, and thus the low one read
    // below, holds the total.
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0x4E));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0xB1));
    return _mm_cvtsi128_si32(sum);
#else
    int sum = 0;
    for (int r = 0; r < count; ++r)
        for (int c = 0; c < 16; ++c) {
            const int d = int(a[r * aStride + c]) - int(b[r * bStride + c]);
            sum += d * d;
        }
    return sum;
#endif
}

}  // namespace

TImageBW::TImageBW() : fSamples(4096, 0) {}

void TImageBW::SetSize(int width, int height, int gridWidth, int gridHeight)
{
    if (width == fWidth && height == fHeight && gridWidth == fStride && gridHeight == fPaddedHeight)
        return;
    fWidth = width;
    fHeight = height;
    fStride = gridWidth;
    fPaddedHeight = gridHeight;
    fSamples.assign(size_t(gridWidth) * size_t(gridHeight), 0);
}

uint8_t TImageBW::Sample(int x, int y) const
{
    x = std::clamp(x, 0, fWidth - 1);
    y = std::clamp(y, 0, fHeight - 1);
    return Row(y)[x];
}

void TImageBW::SetSample(int x, int y, uint8_t value)
{
    x = std::clamp(x, 0, fWidth - 1);
    y = std::clamp(y, 0, fHeight - 1);
    Row(y)[x] = value;
}

void TImageBW::ReplicateEdges()
{
    for (int y = 0; y < fHeight; ++y) {
        uint8_t* row = Row(y);
        std::memset(row + fWidth, row[fWidth - 1], size_t(fStride - fWidth));
    }
    // This runs after the column fill, so each copied row already carries its padded right part.
    for (int y = fHeight; y < fPaddedHeight; ++y)
        std::memcpy(Row(y), Row(fHeight - 1), size_t(fStride));
}

int TImageBW::BlockError(const TImageBW& reference, int x, int y, int dx, int dy) const
{
    if (!Inside(reference, x + dx, y + dy))
        return OutsideError;
    return RowsError(Row(y) + x, fStride, reference.Row(y + dy) + x + dx, reference.fStride, 16);
}

int TImageBW::BlockVariance(int x, int y) const
{
    if (!Inside(*this, x, y))
        return 0;
    int sum = 0;
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c)
            sum += Row(y + r)[x + c];
    // The integer mean truncates. For example, a block half 0 and half 255 gives sum 32640, mean
    // 127 and variance (128 x 127² + 128 x 128²) / 256 = 16256.
    const int mean = sum / 256;
    int squares = 0;
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
            const int d = Row(y + r)[x + c] - mean;
            squares += d * d;
        }
    return squares / 256;
}

void TImageBW::MotionSearch(const TImageBW& reference, int x, int y, int& cost, int& dx, int& dy) const
{
    // When no candidate is inside, cost stays OutsideError and the vector stays (0, 0).
    cost = OutsideError;
    dx = dy = 0;
    // The zero vector's cost first bounds every other candidate; a candidate
    // stops adding rows once it can no longer win. The winner is the same as
    // a plain scan's: the first strictly smaller cost in (dy, dx) order.
    const int zeroCost = BlockError(reference, x, y, 0, 0);
    const uint8_t* block = Row(y) + x;
    for (int vy = -kRange; vy <= kRange; ++vy)
        for (int vx = -kRange; vx <= kRange; ++vx) {
            if (!Inside(reference, x + vx, y + vy))
                continue;
            const bool beforeZero = vy < 0 || (vy == 0 && vx < 0);
            int candidate;
            if (vx == 0 && vy == 0) {
                candidate = zeroCost;
            } else {
                // Beats the best so far only below it; before the zero vector
                // it must also not exceed the zero vector's cost to stay.
                const int bound = beforeZero ? std::min(cost, zeroCost + 1) : cost;
                // The length penalty is charged before any rows are read, so a far vector can be
                // dropped without reading a sample.
                candidate = (std::abs(vx) + std::abs(vy)) * 16;
                const uint8_t* ref = reference.Row(y + vy) + x + vx;
                // Rows are added four at a time, so a candidate is only abandoned at a group
                // boundary. For example, with zeroCost 500, vector (-4, -4) starts at 128 and
                // stops after eight rows if its sum reaches 520, since 520 >= 501.
                for (int r = 0; r < 16 && candidate < bound; r += 4)
                    candidate += RowsError(block + r * fStride, fStride, ref + r * reference.fStride, reference.fStride, 4);
                if (candidate >= bound)
                    continue;
            }
            if (candidate < cost) {
                cost = candidate;
                dx = vx;
                dy = vy;
            }
        }
}

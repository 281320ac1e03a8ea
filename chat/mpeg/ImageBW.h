#pragma once
// One plane of 8-bit samples, sized to the macroblock grid: the picture's
// own samples and, around them up to the grid, copies of the edge samples,
// so every block the encoder reads is defined.
#include <cstddef>
#include <cstdint>
#include <vector>

class TImageBW {
public:
    // Cost of a candidate block that leaves the picture.
    static constexpr int OutsideError = 999888777;

    TImageBW();  // 64 x 64

    // The picture's size and the grid it is padded to (gridWidth >= width,
    // gridHeight >= height). A new size gives a buffer of zeros.
    void SetSize(int width, int height, int gridWidth, int gridHeight);
    int Width() const { return fWidth; }
    int Height() const { return fHeight; }
    int Stride() const { return fStride; }
    int PaddedHeight() const { return fPaddedHeight; }

    uint8_t* Row(int y) { return fSamples.data() + size_t(y) * size_t(fStride); }
    const uint8_t* Row(int y) const { return fSamples.data() + size_t(y) * size_t(fStride); }
    // Coordinates are clamped into the picture.
    uint8_t Sample(int x, int y) const;
    void SetSample(int x, int y, uint8_t value);

    // Fills the grid beyond the picture with copies of the last column and row.
    void ReplicateEdges();

    // Sum of squared differences of the 16 x 16 block at (x, y) against the
    // reference's block at (x + dx, y + dy), or OutsideError when that block
    // is not wholly inside the reference picture.
    int BlockError(const TImageBW& reference, int x, int y, int dx, int dy) const;
    // Variance of the 16 x 16 block at (x, y); 0 when it is not wholly inside.
    int BlockVariance(int x, int y) const;
    // Full search of vectors within +-4: the cheapest of error plus
    // (|dx| + |dy|) x 16, the first one in raster order of (dy, dx) on a tie.
    void MotionSearch(const TImageBW& reference, int x, int y, int& cost, int& dx, int& dy) const;

private:
    int fWidth = 64, fHeight = 64, fStride = 64, fPaddedHeight = 64;
    std::vector<uint8_t> fSamples;
};

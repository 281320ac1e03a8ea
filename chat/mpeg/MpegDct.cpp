/*
 * Provides the two 8 x 8 transforms: a separable integer forward DCT done in two passes, and a
 * floating-point inverse built from a cosine table computed once at start-up.
 */
#include "chat/mpeg/MpegDct.h"

#include <cmath>

namespace {

// One 8-point pass over 8 rows of source, transposing into target.
void ForwardPass(const int* source, int* target)
{
    // Each row is split into sums and differences of mirrored samples. Results go to column r of
    // target, so the second pass over target's rows works on the first pass's columns.
    for (int r = 0; r < 8; ++r) {
        const int* s = source + 8 * r;
        const int a0 = s[0] + s[7], a1 = s[1] + s[6], a2 = s[2] + s[5], a3 = s[3] + s[4];
        const int d0 = s[0] - s[7], d1 = s[1] - s[6], d2 = s[2] - s[5], d3 = s[3] - s[4];
        const int t0 = a0 + a3, t1 = a1 + a2, t2 = a1 - a2, t3 = a0 - a3;
        // Integer division truncates toward zero at every step.
        target[0 * 8 + r] = (t0 + t1) * 2896 / 8192;
        target[4 * 8 + r] = (t0 - t1) * 2896 / 8192;
        target[2 * 8 + r] = (t3 * 3784 + t2 * 1567) / 8192;
        target[6 * 8 + r] = (t3 * 1567 - t2 * 3784) / 8192;
        const int e = (d1 + d2) * 2896 / 4096;
        const int f = (d1 - d2) * 2896 / 4096;
        const int w = d0 + e, v = d0 - e, z = d3 + f, u = d3 - f;
        target[1 * 8 + r] = (w * 4017 + z * 799) / 8192;
        target[7 * 8 + r] = (w * 799 - z * 4017) / 8192;
        target[5 * 8 + r] = (v * 2276 + u * 3406) / 8192;
        target[3 * 8 + r] = (v * 3406 - u * 2276) / 8192;
    }
}

// Basis of the inverse: kBasis[x][u] = C(u) / 2 * cos((2x + 1) u pi / 16).
struct TBasis {
    float Value[8][8];
    TBasis()
    {
        for (int x = 0; x < 8; ++x)
            for (int u = 0; u < 8; ++u)
                Value[x][u] = float((u == 0 ? std::sqrt(0.5) : 1.0) / 2 * std::cos((2 * x + 1) * u * M_PI / 16));
    }
};

const TBasis kBasis;

// Nearest sample value, halves away from zero, clamped to 0..255.
uint8_t ToSample(float v)
{
    // For example, 2.5 gives 3, -2.5 gives -3 and then 0, and 255.6 gives 256 and then 255.
    const int i = int(v + (v < 0 ? -0.5f : 0.5f));
    return uint8_t(i < 0 ? 0 : i > 255 ? 255 : i);
}

}  // namespace

void ForwardDCT(int block[64])
{
    int temp[64];
    // Two passes, each transposing, leave coefficient 8 v + u back in its own place.
    ForwardPass(block, temp);
    ForwardPass(temp, block);
}

void InverseDCT(const int coefficients[64], uint8_t* out, int stride)
{
    bool acZero = true;
    for (int i = 1; i < 64 && acZero; ++i)
        acZero = coefficients[i] == 0;
    if (acZero) {
        // A flat block: every sample is DC / 8.
        const uint8_t value = ToSample(float(coefficients[0]) / 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                out[y * stride + x] = value;
        return;
    }
    // Rows (over u), skipping rows without coefficients, then columns (over v).
    float rows[8][8] = {};
    for (int v = 0; v < 8; ++v) {
        const int* in = coefficients + 8 * v;
        // Zero rows and zero coefficients add nothing to the sums, so skipping them saves work
        // without changing rows.
        if (!(in[0] | in[1] | in[2] | in[3] | in[4] | in[5] | in[6] | in[7]))
            continue;
        for (int u = 0; u < 8; ++u) {
            if (!in[u])
                continue;
            const float c = float(in[u]);
            for (int x = 0; x < 8; ++x)
                rows[v][x] += kBasis.Value[x][u] * c;
        }
    }
    // Second stage: sample (x, y) is the sum over v of kBasis[y][v] times rows[v][x].
    for (int y = 0; y < 8; ++y) {
        float sum[8] = {};
        for (int v = 0; v < 8; ++v) {
            const float k = kBasis.Value[y][v];
            for (int x = 0; x < 8; ++x)
                sum[x] += k * rows[v][x];
        }
        for (int x = 0; x < 8; ++x)
            out[y * stride + x] = ToSample(sum[x]);
    }
}

#pragma once
// The standard's tables the encoder writes with (ISO/IEC 11172-2): scan
// order, default intra matrix and the variable-length codes.
#include <cstdint>

namespace mpegdat {

struct TVlc {
    uint16_t Code;  // right-aligned
    uint8_t Bits;   // 0: no code of its own (escape)
};

// Raster index of each zig-zag scan position.
extern const uint8_t ZigZag[64];
// Default intra quantiser matrix in raster order.
extern const uint8_t IntraMatrix[64];
// dct_dc_size_luminance and dct_dc_size_chrominance codes for sizes 0..8.
extern const TVlc DcSizeLuminance[9];
extern const TVlc DcSizeChrominance[9];
// motion_code codes for |code| 0..16, without the sign bit.
extern const TVlc MotionCode[17];

// dct_coeff_next code of (run, |level|) without the sign bit, or Bits == 0
// when the pair goes out as an escape. Only codes of at most 14 bits are used.
TVlc RunLevel(int run, int level);

constexpr uint16_t EndOfBlock = 0b10;  // 2 bits
constexpr uint16_t Escape = 0b000001;  // 6 bits

// Pictures per second by 0-based picture-rate index.
extern const int FramesPerSecond[8];

}  // namespace mpegdat

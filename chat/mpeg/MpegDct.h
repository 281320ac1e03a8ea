#pragma once
// The 8 x 8 transforms of intra blocks: the encoder's fixed-point forward DCT
// and the inverse a decoder applies, for the reference picture.
#include <cstdint>

// In place; coefficient 8 v + u (v vertical, u horizontal frequency).
void ForwardDCT(int block[64]);

// Dequantised coefficients to samples clamped to 0..255, written as 8 rows
// of 8 at out with the given stride.
void InverseDCT(const int coefficients[64], uint8_t* out, int stride);

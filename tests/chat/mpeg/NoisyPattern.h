#pragma once
// The camera's moving test pattern with mild noise on top (+-4 per channel),
// as a real camera gives it: the frames the encoder's tests and its
// benchmark feed in.
#include "engine/media/TestMediaDevices.h"

#include <QImage>
#include <algorithm>
#include <random>

namespace mpegtest {

inline QImage NoisyPattern(int n, int width, int height)
{
    QImage img = TTestMediaDevices::Pattern(n, width, height, false);
    std::mt19937 rng(uint32_t(n) * 7919u + 3);
    std::uniform_int_distribution<int> noise(-4, 4);
    for (int y = 0; y < height; ++y) {
        uchar* line = img.scanLine(y);
        for (int x = 0; x < width * 3; ++x)
            line[x] = uchar(std::clamp(line[x] + noise(rng), 0, 255));
    }
    return img;
}

}  // namespace mpegtest

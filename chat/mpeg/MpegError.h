#pragma once
// Failures of the MPEG-1 encoder: bad parameters, bitmaps it cannot take,
// internal checks and output that cannot be written.
#include <stdexcept>
#include <string>

class EMpegError : public std::runtime_error {
public:
    explicit EMpegError(const std::string& message) : std::runtime_error(message) {}
};

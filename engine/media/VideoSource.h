#pragma once
// A camera: delivers pictures as they come, on a thread of its own choosing.
#include <QImage>
#include <functional>

class IVideoSource {
public:
    virtual ~IVideoSource() = default;
    virtual bool Start(std::function<void(const QImage&)> onFrame) = 0;
    virtual void Stop() = 0;
};

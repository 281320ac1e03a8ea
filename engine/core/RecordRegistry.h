#pragma once
// A registry of live records (pending or received messages, channels, file
// requests): entries in order of arrival under a text key, compared without
// regard to letter case. Records are shared: a failed message handed to a
// window stays alive after the registry lets it go.
#include "engine/model/KeyedList.h"
#include "platform/TickCount.h"

#include <QThread>
#include <cstdint>

template <class T>
class TRecordRegistry : public TKeyedList<T> {
public:
    // The current tick count, taken again after retryDelayMs while the
    // registry already holds it as a key: ids stay unique among the records.
    uint32_t NewMessageID(uint32_t retryDelayMs) const
    {
        uint32_t id = TickCount();
        while (this->Contains(QString::number(id))) {
            QThread::msleep(retryDelayMs);
            id = TickCount();
        }
        return id;
    }
};

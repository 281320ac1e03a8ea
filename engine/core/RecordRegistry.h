#pragma once
// A registry of live records (pending or received messages, channels, file
// requests): entries in order of arrival under a text key, compared without
// regard to letter case. Records are shared: a failed message handed to a
// window stays alive after the registry lets it go.
#include "engine/model/KeyedList.h"
#include "platform/TickCount.h"

#include <QThread>
#include <cstdint>
#include <memory>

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

// Removes the records that pick() chooses, from the last to the first, and
// hands each to failed(). A handler may shorten the registry meanwhile.
template <class T, class Pick, class Failed>
void FailRecords(TRecordRegistry<T>& registry, Pick pick, Failed failed)
{
    for (int i = registry.Count() - 1; i >= 0; --i) {
        if (i >= registry.Count())
            continue;
        const std::shared_ptr<T> record = registry.At(i);
        if (!pick(*record))
            continue;
        registry.Delete(i);
        failed(record);
    }
}

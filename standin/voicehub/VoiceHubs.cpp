/*
 * Keeps one TVoiceHub per open port, owned by the map. Closing a port destroys its hub, which
 * aborts that hub's links.
 */
#include "VoiceHubs.h"

#include <QRandomGenerator>

uint16_t TVoiceHubs::Open(uint16_t first, uint16_t last)
{
    // Example: with first 40000, last is clamped below first, so nothing opens.
    last = qMin<uint16_t>(last, 32767);
    if (first == 0 || first > last)
        return 0;
    const uint32_t span = uint32_t(last - first) + 1;
    // Start at a random place so that servers running side by side rarely meet.
    if (fRandom == 0)
        fRandom = QRandomGenerator::global()->generate() | 1;
    // At most 500 random picks, repeats possible, so a wide range can yield 0 while a port is
    // still free.
    const uint32_t tries = qMin<uint32_t>(span, 500);
    for (uint32_t i = 0; i < tries; ++i) {
        fRandom = fRandom * 1103515245u + 12345u;
        const auto port = uint16_t(first + (fRandom >> 8) % span);
        if (fHubs.count(port))
            continue;
        auto hub = std::make_unique<TVoiceHub>();
        if (!hub->Listen(port, fAddress))
            continue;
        fHubs.emplace(port, std::move(hub));
        return port;
    }
    return 0;
}

void TVoiceHubs::Close(uint16_t port) { fHubs.erase(port); }

TVoiceHub* TVoiceHubs::Hub(uint16_t port) const
{
    const auto it = fHubs.find(port);
    return it == fHubs.end() ? nullptr : it->second.get();
}

#pragma once
// A pop-up notice pushed by the server (0x91): its window geometry, an HTML
// body and a link. One record per notice, owned by the event's handler.
#include <QString>
#include <cstdint>

class TQuorvixSystemMessage {
public:
    int32_t MessageID = 0;
    uint8_t ShowUrl = 0;        // 1: show the page at Url instead of Content
    bool ShowAtOnce = false;    // false: queue as unread and flash the tray icon
    uint8_t DisplayMode = 0;    // 0 centred, 1 slide-in at the bottom right, 2 at Left/Top
    int16_t Left = 0;
    int16_t Top = 0;
    int16_t Width = 0;
    int16_t Height = 0;
    int16_t Delay = 0;          // seconds before it is shown or queued
    int16_t AutoClose = 0;      // > 0: closes this many seconds after its page loaded
    uint8_t MaxShowCount = 0;   // 0: no limit
    QString Title;
    QString Content;
    QString Url;
};

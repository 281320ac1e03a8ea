#pragma once
// Hands an engine's call events to the chat windows of one host, by the
// contact's login: a request opens the contact's window, every other event,
// picture and level goes to the open window of that login or nowhere. The
// host makes one and keeps it while its engine lives; going, it takes its
// handlers off the engine.
#include <QPointer>

class ITalkingHost;
class TQuorvixClient;

class TTalkingCallEvents {
public:
    explicit TTalkingCallEvents(ITalkingHost* host);
    ~TTalkingCallEvents();
    TTalkingCallEvents(const TTalkingCallEvents&) = delete;
    TTalkingCallEvents& operator=(const TTalkingCallEvents&) = delete;

private:
    ITalkingHost* fHost;
    QPointer<TQuorvixClient> fClient;
};

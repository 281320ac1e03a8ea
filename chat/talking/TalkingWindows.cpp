/*
 * Adapts the main window's chat-window interface to the registry functions by passing the stored
 * host to each of them.
 */
#include "chat/talking/TalkingWindows.h"

#include "chat/talking/TalkingForms.h"

TTalkingWindows::TTalkingWindows(ITalkingHost* host, std::function<TMeetingRoomsWindow*()> rooms)
    : fHost(host), fRooms(std::move(rooms))
{
}

int TTalkingWindows::TalkingFormCount() const { return ::TalkingFormCount(fHost); }

void TTalkingWindows::FreeAllTalkingForms() { ::FreeAllTalkingForms(fHost); }

void TTalkingWindows::OpenTalkingFormById(const QString& login, bool toFront, bool inBrowser)
{
    ::OpenTalkingFormById(fHost, login, toFront, inBrowser);
}

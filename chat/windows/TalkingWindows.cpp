#include "chat/windows/TalkingWindows.h"

#include "chat/talking/TalkingForms.h"
#include "chat/windows/TalkingFormWindow.h"

TTalkingWindows::TTalkingWindows(ITalkingHost* host, std::function<TMeetingRoomsWindow*()> rooms)
    : fHost(host), fRooms(std::move(rooms))
{
}

int TTalkingWindows::TalkingFormCount() const { return fHost ? ::TalkingFormCount(fHost) : 0; }

void TTalkingWindows::FreeAllTalkingForms()
{
    if (fHost)
        ::FreeAllTalkingForms(fHost);
}

TTalkingWindow* TTalkingWindows::FindTalkingForm(const QString& login)
{
    return fHost ? TTalkingFormWindow::Of(::FindTalkingForm(fHost, login)) : nullptr;
}

TTalkingWindow* TTalkingWindows::FindTeamTalkingForm(int teamId)
{
    return fHost ? TTalkingFormWindow::Of(::FindTeamTalkingForm(fHost, teamId)) : nullptr;
}

TTalkingWindow* TTalkingWindows::OpenTalkingForm(const QString& login, bool inFront)
{
    return fHost ? TTalkingFormWindow::Of(::OpenTalkingFormById(fHost, login, inFront)) : nullptr;
}

TTalkingWindow* TTalkingWindows::OpenTeamTalkingForm(int teamId, bool inFront)
{
    return fHost ? TTalkingFormWindow::Of(::OpenTeamTalkingForm(fHost, teamId, inFront)) : nullptr;
}

void TTalkingWindows::OpenTalkingFormById(const QString& login, bool toFront, bool inBrowser)
{
    if (fHost)
        ::OpenTalkingFormById(fHost, login, toFront, inBrowser);
}

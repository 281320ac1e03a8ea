#include "chat/windows/TalkingWindows.h"

#include "chat/talking/TalkingForms.h"
#include "chat/windows/TalkingFormWindow.h"

TTalkingWindows::TTalkingWindows(ITalkingHost* host, std::function<TMeetingRoomsWindow*()> rooms)
    : fHost(host), fRooms(std::move(rooms))
{
}

int TTalkingWindows::TalkingFormCount() const { return ::TalkingFormCount(fHost); }

void TTalkingWindows::FreeAllTalkingForms() { ::FreeAllTalkingForms(fHost); }

TTalkingWindow* TTalkingWindows::FindTalkingForm(const QString& login)
{
    return TTalkingFormWindow::Of(::FindTalkingForm(fHost, login));
}

TTalkingWindow* TTalkingWindows::FindTeamTalkingForm(int teamId)
{
    return TTalkingFormWindow::Of(::FindTeamTalkingForm(fHost, teamId));
}

TTalkingWindow* TTalkingWindows::OpenTalkingForm(const QString& login, bool inFront)
{
    return TTalkingFormWindow::Of(::OpenTalkingFormById(fHost, login, inFront));
}

TTalkingWindow* TTalkingWindows::OpenTeamTalkingForm(int teamId, bool inFront)
{
    return TTalkingFormWindow::Of(::OpenTeamTalkingForm(fHost, teamId, inFront));
}

void TTalkingWindows::OpenTalkingFormById(const QString& login, bool toFront, bool inBrowser)
{
    ::OpenTalkingFormById(fHost, login, toFront, inBrowser);
}

#include "chat/windows/QXChatWindows.h"

#include "chat/dialogs/ContactDialogs.h"
#include "chat/manager/MessagesManagerForm.h"
#include "chat/manager/NoticeWindows.h"
#include "chat/rooms/MeetingRooms.h"
#include "chat/talking/TalkingForms.h"
#include "chat/windows/TalkingFormWindow.h"

TQXChatWindows::TQXChatWindows() = default;

TQXChatWindows::~TQXChatWindows() { Detach(); }

void TQXChatWindows::Attach(const TChatHosts& hosts)
{
    Detach();
    fHosts = hosts;
    fRooms = std::make_unique<TMeetingRooms>(hosts.Rooms);
    fNotices = std::make_unique<TNoticeWindows>(hosts.Notices);
    fDialogs = std::make_unique<TContactDialogs>(*hosts.Dialogs);
}

void TQXChatWindows::Detach()
{
    if (!fHosts.Talking)
        return;
    // The windows hold the hosts: they go before the hosts do.
    ::FreeAllTalkingForms(fHosts.Talking);
    if (fRooms)
        fRooms->LogOut();
    fDialogs.reset();
    if (fNotices)
        fNotices->FreeAll();
    fNotices.reset();
    fRooms.reset();
    fHosts = TChatHosts();
}

int TQXChatWindows::TalkingFormCount() const { return fHosts.Talking ? ::TalkingFormCount(fHosts.Talking) : 0; }

void TQXChatWindows::FreeAllTalkingForms()
{
    if (fHosts.Talking)
        ::FreeAllTalkingForms(fHosts.Talking);
}

TTalkingWindow* TQXChatWindows::FindTalkingForm(const QString& login)
{
    return fHosts.Talking ? TTalkingFormWindow::Of(::FindTalkingForm(fHosts.Talking, login)) : nullptr;
}

TTalkingWindow* TQXChatWindows::FindTeamTalkingForm(int teamId)
{
    return fHosts.Talking ? TTalkingFormWindow::Of(::FindTeamTalkingForm(fHosts.Talking, teamId)) : nullptr;
}

TTalkingWindow* TQXChatWindows::OpenTalkingForm(const QString& login, bool inFront)
{
    return fHosts.Talking ? TTalkingFormWindow::Of(::OpenTalkingFormById(fHosts.Talking, login, inFront)) : nullptr;
}

TTalkingWindow* TQXChatWindows::OpenTeamTalkingForm(int teamId, bool inFront)
{
    return fHosts.Talking ? TTalkingFormWindow::Of(::OpenTeamTalkingForm(fHosts.Talking, teamId, inFront)) : nullptr;
}

TMeetingRoomsWindow* TQXChatWindows::MeetingRoomsWindow() { return fRooms ? fRooms->MeetingRoomsWindow() : nullptr; }

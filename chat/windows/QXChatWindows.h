#pragma once
// The messenger's chat windows: the chat windows of the registry, the one
// room window, the notice windows and the contact dialogs, all over the
// hosts the main window attaches. Before Attach (and after Detach) nothing
// is open and nothing opens.
#include "chat/ChatWindows.h"

#include <memory>

class TQXChatWindows : public TChatWindows {
public:
    TQXChatWindows();
    ~TQXChatWindows() override;

    void Attach(const TChatHosts& hosts) override;
    void Detach() override;

    int TalkingFormCount() const override;
    void FreeAllTalkingForms() override;
    TTalkingWindow* FindTalkingForm(const QString& login) override;
    TTalkingWindow* FindTeamTalkingForm(int teamId) override;
    TTalkingWindow* OpenTalkingForm(const QString& login, bool inFront) override;
    TTalkingWindow* OpenTeamTalkingForm(int teamId, bool inFront) override;
    TMeetingRoomsWindow* MeetingRoomsWindow() override;
    TMeetingRooms* MeetingRooms() override { return fRooms.get(); }
    TNoticeWindows* NoticeWindows() override { return fNotices.get(); }
    TContactDialogs* ContactDialogs() override { return fDialogs.get(); }

private:
    TChatHosts fHosts;
    std::unique_ptr<TMeetingRooms> fRooms;
    std::unique_ptr<TNoticeWindows> fNotices;
    std::unique_ptr<TContactDialogs> fDialogs;
};

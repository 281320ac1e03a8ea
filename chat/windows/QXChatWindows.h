#pragma once
// The messenger's chat windows: the chat windows of the registry, the one
// room window, the notice windows and the contact dialogs, all over the
// hosts the main window attaches. Before Attach (and after Detach) nothing
// is open and nothing opens.
#include "chat/windows/TalkingWindows.h"

#include <QPointer>
#include <memory>

class TQuorvixClient;
class TUserCardForm;

class TQXChatWindows : public TTalkingWindows {
public:
    TQXChatWindows();
    ~TQXChatWindows() override;

    void Attach(const TChatHosts& hosts) override;
    void Detach() override;

    // The chat windows themselves are the registry's (TTalkingWindows), over
    // the attached chat host.
    TMeetingRoomsWindow* MeetingRoomsWindow() override;
    TMeetingRooms* MeetingRooms() override { return fRooms.get(); }
    TNoticeWindows* NoticeWindows() override { return fNotices.get(); }
    TContactDialogs* ContactDialogs() override { return fDialogs.get(); }

    void OpenTalkingFormForAudio(const QString& login, bool toFront) override;
    void ShowOnlineOfflineAlert(const std::shared_ptr<TQuorvixUser>& user) override;
    void ShowUserInformation(const QString& login) override;
    void ShowMessagesManager(const QString& login) override;
    void ShowAddFriendForm(const QString& login, const QString& name, int kind, const QString& groupId) override;
    void AddFriendRequest(const QString& login, const QString& tag) override;
    void MyInputBox(const QString& caption, const QString& prompt, const QString& defaultText, int maxLength,
                    std::function<void(const QString&)> done) override;
    void StartAddGroup() override;
    void ShowGroupManager() override;
    void GroupAdded(const QString& groupId, const QString& name) override;
    void GroupRenamed(const QString& groupId, const QString& name) override;
    void GroupDeleted(const QString& groupId) override;
    void RefreshUserWindows(const std::shared_ptr<TQuorvixUser>& user) override;
    void RefreshTalkingFormHeadImages() override;
    void ShowUserCard(const QString& login, const QPoint& at) override;
    void OpenScreenCapture() override;
    void EnableTalkingForms(bool enable) override;
    void FreeLoginWindows() override;
    void RefreshTalkingFormAdverts() override;
    void ApplySkinAndColor(const QString& skinName, std::uint32_t color) override;

    // The main window's pushed events (QXChatWindowsEvents.cpp).
    bool ShowNotifyAlert(const QString& text) override;
    bool ShowSystemMessage(const TQuorvixSystemMessage& message) override;
    void RefreshTeamTalkingForms(const std::shared_ptr<TQuorvixTeam>& team) override;
    void ChooseUsers(const std::function<void(const QStringList&)>& done) override;
    void ShowTeamOptions(const std::shared_ptr<TQuorvixTeam>& team) override;
    void ShowTeamHistory(int teamId) override;
    void ShowCreateTeamWindow() override;
    void JoinTeamRequest(const std::shared_ptr<TQuorvixTeam>& team, const QString& login, const QString& tag) override;
    void TeamInfoReady(const std::shared_ptr<TQuorvixTeam>& team) override;
    void TeamGone(int teamId) override;
    void LogOutRooms() override;

private:
    TChatHosts fHosts;
    TQuorvixClient* fRoomClient = nullptr;  // whose room events fRooms takes
    std::unique_ptr<TMeetingRooms> fRooms;
    std::unique_ptr<TNoticeWindows> fNotices;
    std::unique_ptr<TContactDialogs> fDialogs;
    QPointer<TUserCardForm> fCard;
};

#pragma once
// The hosts of chat/ over the main window: each answers its windows from the
// main window's engine, settings and windows. Private to TMainFormChatHost.
#include "chat/dialogs/common/DialogHost.h"
#include "chat/manager/ManagerHost.h"
#include "chat/rooms/RoomHost.h"
#include "chat/talking/TalkingHost.h"
#include "shell/main/MainFormChatHost.h"

class TMainFormChatHost::TTalking : public ITalkingHost {
public:
    explicit TTalking(TMainFormChatHost& host) : fHost(host) {}
    TQuorvixClient* Client() override;
    QWidget* HostWindow() override;
    QString ProgramFolder() override;
    QString SkinName() override;
    TColor UIColor() override;
    TTalkingSettings& Settings() override { return fHost.fTalkingSettings; }
    void SetCtrlEnterSendMessage(bool value) override;
    void SetMessageFont(const QString& fontText) override;
    void SetTalkingFormAlwaysOnTop(bool value) override;
    void SaveDefaultConfig() override;
    TFaceLists& Faces() override { return fHost.fFaces; }
    int UnreadCount(const QString& key) override { return fHost.fUnread.Count(key); }
    std::vector<TUnreadMessage> TakeUnread(const QString& key) override { return fHost.fUnread.Take(key); }
    void StopUserItemFlash(const QString& login) override { fHost.StopUserItemFlash(login); }
    void StopTeamItemFlash(int teamId) override { fHost.StopTeamItemFlash(teamId); }
    bool IsTeamStopped(int teamId) override;
    void SetTeamStopped(int teamId, bool stopped) override;
    TQuorvixDBHistory* History() override;
    void FillContactItem(TQuorvixContacterListItem* item, const std::shared_ptr<TQuorvixUser>& user,
                         bool keepDisplayName) override;
    void ChooseUsers(QWidget* window, const std::function<void(const QStringList&)>& done) override;
    void ChooseUsersChecked(QWidget* window, const QStringList& checked,
                            const std::function<void(const QStringList&)>& done) override;
    void ShowUserInformation(const QString& login) override;
    void ShowAddFriendForm(const QString& login) override;
    void ShowTeamOptions(int teamId) override;
    void ShowMessagesManager(const QString& login, int teamId) override;
    bool ShowGIFInTalkingForm() override;
    void PlaySoundFile(const QString& fileName) override
    {
        if (fHost.PlaySoundFile)
            fHost.PlaySoundFile(fileName);
    }
    void FlashWindow(QWidget* window) override { fHost.AlertWindow(window); }
    QString ScreenHotKeyText() override;
    TSelFaceForm* FacePicker() override;
    void AddPictureAsCustomFace(QWidget* window, const QString& fileName) override;
    QWebEngineProfile* WebProfile() override;
    void StyleAdvertDocument(QWebEnginePage* page) override;

private:
    TMainFormChatHost& fHost;
};

class TMainFormChatHost::TDialogs : public IDialogHost {
public:
    explicit TDialogs(TMainFormChatHost& host) : fHost(host) {}
    TQuorvixClient& Client() override;
    QWidget* HostWindow() override;
    QString ProgramFolder() override;
    QString SkinName() override;
    TColor UIColor() override;
    QStringList ReservedGroupNames() override;
    bool ShowGroups() override;
    QString StrangersCaption() override;
    void ShowUserInformation(const QString& login) override;
    // The options dialog's settings (MainFormOptions.cpp).
    TUserSettings* UserSettings() override;
    void UserSettingsChanged() override;
    bool ShowMainFormOnStart() override;
    void SetShowMainFormOnStart(bool value) override;
    TQXHotKey* ViewMsgHotKey() override;
    TQXHotKey* ScreenHotKey() override;
    void ClearCacheFolder(const QString& folder) override;
    void PlaySoundFile(const QString& fileName) override;

private:
    TMainFormChatHost& fHost;
};

class TMainFormChatHost::TNotices : public IManagerHost {
public:
    explicit TNotices(TMainFormChatHost& host) : fHost(host) {}
    TQuorvixClient* Client() override;
    QString ProgramFolder() override;
    QString SkinName() override;
    TColor UIColor() override;
    QWidget* HostWindow() override;
    bool ShowGIFInMailForm() override;
    bool FriendListBuilt() override;
    void ShowHintOptions() override;
    bool ShowGroup() override;
    QString FriendsCaption() override;
    void OpenTalkingForm(const QString& login) override { fHost.OpenTalkingForm(login); }
    TQuorvixDBHistory* History() override;
    TFacesConfig* FacesConfig() override { return fHost.FacesConfig(); }
    const TFaceLists* ChatFaces() override { return &fHost.fFaces; }
    bool AllowURL() override { return fHost.fTalkingSettings.AllowURL; }
    QString StrangersCaption() override;
    QString BlacklistCaption() override;
    QString TeamsCaption() override;
    QString SystemMessagesCaption() override;

private:
    TMainFormChatHost& fHost;
};

class TMainFormChatHost::TRooms : public IRoomHost {
public:
    explicit TRooms(TMainFormChatHost& host) : fHost(host) {}
    TQuorvixClient* Client() override;
    QString ProgramFolder() override;
    QString SkinName() override;
    TColor UIColor() override;
    TFaceLists& Faces() override { return fHost.fFaces; }
    QString MessageFont() override { return fHost.fTalkingSettings.MessageFont; }
    void SetMessageFont(const QString& fontText) override { fHost.fTalking->SetMessageFont(fontText); }
    bool AllowURL() override { return fHost.fTalkingSettings.AllowURL; }
    QString FriendShowName(const QString& login) override;
    void ChooseUsers(QWidget* window, const std::function<void(const QStringList&)>& done) override;
    void ChooseFace(QWidget* button, const std::function<void(int faceIndex)>& done) override;
    void OpenTalkingForm(const QString& login) override { fHost.OpenTalkingForm(login); }
    void AVSetExecute() override;

private:
    TMainFormChatHost& fHost;
};

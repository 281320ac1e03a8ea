#include "shell/main/MainFormChatHostAdapters.h"

#include "chat/dialogs/ContactDialogs.h"
#include "chat/dialogs/pickers/AddUserForm.h"
#include "chat/faces/AddFaceForm.h"
#include "chat/faces/CustomFacesManagerForm.h"
#include "chat/faces/SelFaceForm.h"
#include "chat/manager/MessagesManagerForm.h"
#include "chat/manager/NoticeWindows.h"
#include "suite/text/FontText.h"
#include "engine/core/QuorvixClient.h"
#include "engine/model/ContactModel.h"
#include "engine/model/QuorvixTeam.h"
#include "engine/model/QuorvixUser.h"
#include "platform/Logs.h"
#include "shell/config/DefaultConfig.h"
#include "suite/config/QXHotKey.h"
#include "suite/config/ShortCut.h"
#include "suite/config/UserSettings.h"
#include "shell/main/CookieBrowser.h"
#include "shell/main/MainFormEvents.h"
#include "shell/main/MainForm.h"
#include "shell/main/MainFormAdvert.h"

// ---- chat windows ----

TQuorvixClient* TMainFormChatHost::TTalking::Client() { return fHost.fForm.QuorvixClient; }
QWidget* TMainFormChatHost::TTalking::HostWindow() { return &fHost.fForm; }
QString TMainFormChatHost::TTalking::ProgramFolder() { return fHost.fForm.ProgramFolder(); }
QString TMainFormChatHost::TTalking::ScreenHotKeyText()
{
    const TQXHotKey* key = fHost.fForm.ScreenHotKey;
    return key && key->Key() != 0 ? ShortCutToText(key->Key()) : QString();
}
QString TMainFormChatHost::TTalking::SkinName() { return fHost.fForm.SkinName(); }
TColor TMainFormChatHost::TTalking::UIColor() { return fHost.fForm.UIMainColor; }

bool TMainFormChatHost::TTalking::ShowGIFInTalkingForm()
{
    const TUserSettings* s = fHost.UserSettings();
    return s && s->Style.ShowGIFInTalkingForm;
}

void TMainFormChatHost::TTalking::SetCtrlEnterSendMessage(bool value)
{
    fHost.fTalkingSettings.CtrlEnterSendMessage = value;
    if (TUserSettings* s = fHost.UserSettings()) {
        s->Style.CtrlEnterSendMessage = value;
        try {
            s->Style.SaveStyleConfig();
        } catch (const std::exception& e) {
            AppendLog(QStringLiteral("send key not saved: %1").arg(QString::fromUtf8(e.what())), ProgramFolder());
        }
    }
}

void TMainFormChatHost::TTalking::SetMessageFont(const QString& fontText)
{
    fHost.fTalkingSettings.MessageFont = fontText;
    if (TFacesConfig* faces = fHost.FacesConfig()) {
        TFontRec font = faces->MessageFont;
        StringToFont(fontText, font);
        try {
            faces->SetMessageFont(font);
        } catch (const std::exception& e) {
            AppendLog(QStringLiteral("chat font not saved: %1").arg(QString::fromUtf8(e.what())), ProgramFolder());
        }
    }
}

void TMainFormChatHost::TTalking::SetTalkingFormAlwaysOnTop(bool value)
{
    fHost.fTalkingSettings.TalkingFormAlwaysOnTop = value;
    if (TUserSettings* s = fHost.UserSettings()) {
        s->Style.TalkingFormAlwaysOnTop = value;
        try {
            s->Style.SaveStyleConfig();
        } catch (const std::exception& e) {
            AppendLog(QStringLiteral("chat window flag not saved: %1").arg(QString::fromUtf8(e.what())), ProgramFolder());
        }
    }
}

void TMainFormChatHost::TTalking::SaveDefaultConfig()
{
    const TTalkingSettings& s = fHost.fTalkingSettings;
    TDefaultConfig& config = fHost.fForm.DefaultConfig();
    config.TalkingFormLeft = s.TalkingFormLeft;
    config.TalkingFormTop = s.TalkingFormTop;
    config.TalkingFormWidth = s.TalkingFormWidth;
    config.TalkingFormHeight = s.TalkingFormHeight;
    QString error;
    if (!fHost.fForm.SaveDefaultConfig(&error))
        AppendLog(error, ProgramFolder());
}

bool TMainFormChatHost::TTalking::IsTeamStopped(int teamId)
{
    return fHost.fForm.Events() && fHost.fForm.Events()->IsTeamStopped(teamId);
}

void TMainFormChatHost::TTalking::SetTeamStopped(int teamId, bool stopped)
{
    // The window's button takes the teams menu's road: the flag lasts past this login.
    if (TMainFormEvents* events = fHost.fForm.Events())
        events->SetTeamStopped(teamId, stopped);
}

TQuorvixDBHistory* TMainFormChatHost::TTalking::History() { return fHost.fForm.History.get(); }

void TMainFormChatHost::TTalking::FillContactItem(TQuorvixContacterListItem* item,
                                                  const std::shared_ptr<TQuorvixUser>& user, bool keepDisplayName)
{
    fHost.fForm.FillContactItem(item, user, keepDisplayName, false);
}

void TMainFormChatHost::TTalking::ChooseUsers(QWidget* window, const std::function<void(const QStringList&)>& done)
{
    ::ChooseUsers(*fHost.fDialogs, window, done);
}

void TMainFormChatHost::TTalking::ChooseUsersChecked(QWidget* window, const QStringList& checked,
                                                     const std::function<void(const QStringList&)>& done)
{
    ::ChooseUsers(*fHost.fDialogs, window, done, checked);
}

void TMainFormChatHost::TTalking::ShowUserInformation(const QString& login)
{
    if (TContactDialogs* dialogs = fHost.fWindows.ContactDialogs())
        dialogs->ShowUserInformation(login);
}

void TMainFormChatHost::TTalking::ShowAddFriendForm(const QString& login)
{
    TContactDialogs* dialogs = fHost.fWindows.ContactDialogs();
    if (!dialogs)
        return;
    const auto user = fHost.fForm.QuorvixClient->FindUser(login);
    dialogs->ShowAddFriend(login, user ? user->GetShowName() : login, QString(), false);
}

void TMainFormChatHost::TTalking::ShowTeamOptions(int teamId)
{
    TContactDialogs* dialogs = fHost.fWindows.ContactDialogs();
    if (const auto team = fHost.fForm.QuorvixClient->FindTeam(teamId); dialogs && team)
        dialogs->ShowTeamOptions(team);
}

void TMainFormChatHost::TTalking::ShowMessagesManager(const QString& login, int teamId)
{
    TNoticeWindows* notices = fHost.fWindows.NoticeWindows();
    if (!notices)
        return;
    if (teamId > 0)
        notices->SelectHistoryTeam(teamId);
    else
        notices->SelectHistoryUser(login);
}

TSelFaceForm* TMainFormChatHost::TTalking::FacePicker()
{
    TFacesConfig* config = fHost.FacesConfig();
    if (!config)
        return nullptr;
    if (!fHost.fFacePicker) {
        fHost.fFacePicker = new TSelFaceForm(fHost.fNotices.get(), *config, &fHost.fForm);
        TMainFormChatHost& host = fHost;
        fHost.fFacePicker->OnManageFaces = [&host] { host.ShowCustomFacesManager(); };
    }
    return fHost.fFacePicker;
}

void TMainFormChatHost::TTalking::AddPictureAsCustomFace(QWidget* window, const QString& fileName)
{
    TFacesConfig* config = fHost.FacesConfig();
    if (!config || fHost.fAddFace)
        return;
    fHost.fAddFace = ShowAddFaceForPicture(fHost.fNotices.get(), *config, window, fileName);
}

QWebEngineProfile* TMainFormChatHost::TTalking::WebProfile() { return TCookieBrowser::Profile(); }

void TMainFormChatHost::TTalking::StyleAdvertDocument(QWebEnginePage* page)
{
    TMainForm& form = fHost.fForm;
    TMainFormAdvert::StyleAdvertDocument(page, TMainFormAdvert::AdvertBackground(form.FormColor(), form.UIMainColor));
}

// ---- contact dialogs ----

TQuorvixClient& TMainFormChatHost::TDialogs::Client() { return *fHost.fForm.QuorvixClient; }
QWidget* TMainFormChatHost::TDialogs::HostWindow() { return &fHost.fForm; }
QString TMainFormChatHost::TDialogs::ProgramFolder() { return fHost.fForm.ProgramFolder(); }
QString TMainFormChatHost::TDialogs::SkinName() { return fHost.fForm.SkinName(); }
TColor TMainFormChatHost::TDialogs::UIColor() { return fHost.fForm.UIMainColor; }

QStringList TMainFormChatHost::TDialogs::ReservedGroupNames()
{
    return {TMainForm::LVFriends, TMainForm::LVStrangers, TMainForm::LVBlacklists, TMainForm::LVLatests,
            TMainForm::LVTeams,   TMainForm::LVSearch};
}

QString TMainFormChatHost::TDialogs::StrangersCaption() { return TMainForm::LVStrangers; }

bool TMainFormChatHost::TDialogs::ShowGroups() { return fHost.ShowGroup(); }

void TMainFormChatHost::TDialogs::ShowUserInformation(const QString& login)
{
    if (TContactDialogs* dialogs = fHost.fWindows.ContactDialogs())
        dialogs->ShowUserInformation(login);
}

// ---- notices and the message manager ----

TQuorvixClient* TMainFormChatHost::TNotices::Client() { return fHost.fForm.QuorvixClient; }
QString TMainFormChatHost::TNotices::ProgramFolder() { return fHost.fForm.ProgramFolder(); }
QString TMainFormChatHost::TNotices::SkinName() { return fHost.fForm.SkinName(); }
TColor TMainFormChatHost::TNotices::UIColor() { return fHost.fForm.UIMainColor; }
QWidget* TMainFormChatHost::TNotices::HostWindow() { return &fHost.fForm; }

bool TMainFormChatHost::TNotices::ShowGIFInMailForm()
{
    const TUserSettings* s = fHost.UserSettings();
    return s && s->Style.ShowGIFInMailForm;
}

TQuorvixDBHistory* TMainFormChatHost::TNotices::History() { return fHost.fForm.History.get(); }
bool TMainFormChatHost::TNotices::FriendListBuilt() { return fHost.fForm.FriendListReady; }
bool TMainFormChatHost::TNotices::ShowGroup() { return fHost.ShowGroup(); }
QString TMainFormChatHost::TNotices::FriendsCaption() { return TMainForm::LVFriends; }

void TMainFormChatHost::TNotices::ShowHintOptions()
{
    // The hints-and-sounds page.
    if (TContactDialogs* dialogs = fHost.fWindows.ContactDialogs())
        dialogs->ShowOptionsForm(2);
}
QString TMainFormChatHost::TNotices::StrangersCaption() { return TMainForm::LVStrangers; }
QString TMainFormChatHost::TNotices::BlacklistCaption() { return TMainForm::LVBlacklists; }
QString TMainFormChatHost::TNotices::TeamsCaption() { return TMainForm::LVTeams; }
QString TMainFormChatHost::TNotices::SystemMessagesCaption() { return TMainForm::LVSystemMessage; }

// ---- the room window ----

TQuorvixClient* TMainFormChatHost::TRooms::Client() { return fHost.fForm.QuorvixClient; }
void TMainFormChatHost::TRooms::AVSetExecute() { fHost.fForm.actAVSetExecute(); }
QString TMainFormChatHost::TRooms::ProgramFolder() { return fHost.fForm.ProgramFolder(); }
QString TMainFormChatHost::TRooms::SkinName() { return fHost.fForm.SkinName(); }
TColor TMainFormChatHost::TRooms::UIColor() { return fHost.fForm.UIMainColor; }

QString TMainFormChatHost::TRooms::FriendShowName(const QString& login)
{
    const auto friendRecord = fHost.fForm.FindFriend(login);
    return friendRecord ? friendRecord->GetShowName() : QString();
}

void TMainFormChatHost::TRooms::ChooseUsers(QWidget* window, const std::function<void(const QStringList&)>& done)
{
    ::ChooseUsers(*fHost.fDialogs, window, done);
}

void TMainFormChatHost::TRooms::ChooseFace(QWidget* button, const std::function<void(int faceIndex)>& done)
{
    TFacesConfig* config = fHost.FacesConfig();
    if (!config || !button)
        return;
    // One picker per room window, made at the first click and kept by it.
    QWidget* room = button->window();
    auto* picker = room->findChild<TRoomFaceForm*>(QString(), Qt::FindDirectChildrenOnly);
    if (!picker)
        picker = new TRoomFaceForm(fHost.fNotices.get(), *config, room);
    else
        picker->ResetPages();  // the face list may have changed since
    picker->SetTarget([done](const TFace&, int position) { done(position); });
    picker->PlaceAt(button);
    picker->show();
}

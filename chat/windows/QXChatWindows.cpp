/*
 * Owns the chat-side windows of one main window and routes that main window's requests to them.
 * Attach stores the hosts and points the window registry at the chat host. It then creates the
 * room manager, binds its room events, and creates the notice windows and the contact dialogs.
 * Detach closes every window before the hosts are dropped. Most calls forward to one of these
 * parts and do nothing while it is absent, so calls made before Attach or after Detach are
 * ignored. The hover card is created on first use and held by a guarded pointer.
 */
#include "chat/windows/QXChatWindows.h"

#include "chat/calls/VideoForm.h"
#include "chat/capture/CopyScreenForm.h"
#include "chat/dialogs/search/SearchForm.h"
#include "chat/dialogs/search/SearchTeamForm.h"
#include "chat/dialogs/teams/CreateTeamForm.h"
#include "chat/dialogs/ContactDialogs.h"
#include "chat/manager/MessagesManagerForm.h"
#include "chat/manager/NoticeWindows.h"
#include "chat/rooms/MeetingRooms.h"
#include "chat/talking/TalkingForm.h"
#include "chat/talking/TalkingForms.h"
#include "chat/talking/TalkingHost.h"
#include "chat/dialogs/MyInputBox.h"
#include "chat/notices/NoticeHost.h"
#include "chat/notices/UserCardForm.h"
#include "engine/model/QuorvixUser.h"

TQXChatWindows::TQXChatWindows() : TTalkingWindows(nullptr) {}

TQXChatWindows::~TQXChatWindows() { Detach(); }

void TQXChatWindows::Attach(const TChatHosts& hosts)
{
    // Detaching first means a second Attach frees the windows of the previous hosts before the new
    // parts are built.
    Detach();
    fHosts = hosts;
    SetHost(hosts.Talking);
    fRooms = std::make_unique<TMeetingRooms>(hosts.Rooms);
    // hosts.Rooms is dereferenced, so it must be set. The room client it returns may be null, and
    // then no room events are bound.
    fRoomClient = hosts.Rooms->Client();
    if (fRoomClient)
        BindRoomEvents(*fRoomClient, *fRooms);
    fNotices = std::make_unique<TNoticeWindows>(hosts.Notices);
    fDialogs = std::make_unique<TContactDialogs>(*hosts.Dialogs);
}

void TQXChatWindows::Detach()
{
    // A null chat host means nothing is attached, which also makes a repeated Detach, such as the
    // destructor's, do nothing.
    if (!fHosts.Talking)
        return;
    // The windows hold the hosts: they go before the hosts do.
    ::FreeAllTalkingForms(fHosts.Talking);
    if (fRooms)
        fRooms->LogOut();
    fDialogs.reset();
    // Deleting through the guarded pointer clears fCard, and deleting a null card does nothing.
    delete fCard.data();
    if (fNotices)
        fNotices->FreeAll();
    fNotices.reset();
    // Events are unbound from the client captured at Attach, before the rooms object they feed is
    // freed.
    if (fRoomClient)
        UnbindRoomEvents(*fRoomClient);
    fRoomClient = nullptr;
    fRooms.reset();
    fHosts = TChatHosts();
    // The registry's host is cleared last, after every window over it is gone.
    SetHost(nullptr);
}

TMeetingRoomsWindow* TQXChatWindows::MeetingRoomsWindow() { return fRooms ? fRooms->MeetingRoomsWindow() : nullptr; }

void TQXChatWindows::OpenTalkingFormForAudio(const QString& login, bool toFront)
{
    if (fHosts.Talking)
        ::OpenTalkingFormForAudio(fHosts.Talking, login, toFront);
}

void TQXChatWindows::ShowOnlineOfflineAlert(const std::shared_ptr<TQuorvixUser>& user)
{
    if (fNotices && user)
        fNotices->ShowOnlineOfflineAlert(user);
}

void TQXChatWindows::ShowUserInformation(const QString& login)
{
    if (fDialogs)
        fDialogs->ShowUserInformation(login);
}

void TQXChatWindows::ShowMessagesManager(const QString& login)
{
    if (fNotices)
        fNotices->SelectHistoryUser(login);
}

void TQXChatWindows::ShowAddFriendForm(const QString& login, const QString& name, int kind, const QString& groupId)
{
    (void)kind;  // the window asks in every case
    if (fDialogs)
        fDialogs->ShowAddFriend(login, name, groupId, false);
}

void TQXChatWindows::MyInputBox(const QString& caption, const QString& prompt, const QString& defaultText,
                                int maxLength, std::function<void(const QString&)> done)
{
    ::MyInputBox(caption, prompt, defaultText, maxLength, std::move(done),
                 fHosts.Talking ? fHosts.Talking->HostWindow() : nullptr);
}

void TQXChatWindows::StartAddGroup()
{
    if (fDialogs)
        fDialogs->StartAddGroup();
}

void TQXChatWindows::ShowGroupManager()
{
    if (fDialogs)
        fDialogs->ShowGroupManager();
}

void TQXChatWindows::GroupAdded(const QString& groupId, const QString& name)
{
    if (fDialogs)
        fDialogs->GroupAdded(groupId, name);
}

void TQXChatWindows::GroupRenamed(const QString& groupId, const QString& name)
{
    if (fDialogs)
        fDialogs->GroupRenamed(groupId, name);
}

void TQXChatWindows::GroupDeleted(const QString& groupId)
{
    if (fDialogs)
        fDialogs->GroupDeleted(groupId);
}

void TQXChatWindows::RefreshUserWindows(const std::shared_ptr<TQuorvixUser>& user)
{
    // Refreshes every view of one person: the chat windows, the hover card, the dialogs and the
    // room window.
    if (!user || !fHosts.Talking)
        return;
    RefreshTalkingFormsForUser(fHosts.Talking, *user);
    // The hover card of that person shows what has just arrived.
    if (fCard && fCard->Login().compare(user->LoginName, Qt::CaseInsensitive) == 0)
        fCard->SetUser(fCard->Login());
    fDialogs->UserInformationReady(user);
    fRooms->UserInformationReady(*user);
}

void TQXChatWindows::RefreshTalkingFormHeadImages()
{
    if (fHosts.Talking)
        ::RefreshTalkingFormHeadImages(fHosts.Talking);
}

void TQXChatWindows::ShowUserCard(const QString& login, const QPoint& at)
{
    (void)at;  // the card places itself beside the main window
    if (!fHosts.Notices)
        return;
    // One card is made on first use and reused for every login after that.
    if (!fCard)
        fCard = new TUserCardForm(fHosts.Notices);
    fCard->SetUser(login);
    fCard->StartShowTimer();
}

void TQXChatWindows::OpenScreenCapture()
{
    if (!fHosts.Talking)
        return;
    // A chat window of another main window (tests hold several) is no target.
    TTalkingForm* target = ActiveTalkingForm();
    // Only a chat window of this host takes the capture, through its own button handler. Otherwise
    // a free-standing capture window opens with the host's client and colour.
    if (target && target->Host() == fHosts.Talking)
        target->spbCopyScreenClick();
    else
        TCopyScreenForm::Open(fHosts.Talking->Client(), nullptr, {}, fHosts.Talking->UIColor());
}

void TQXChatWindows::EnableTalkingForms(bool enable)
{
    if (fHosts.Talking)
        ::EnableTalkingForms(fHosts.Talking, enable);
}

void TQXChatWindows::FreeLoginWindows()
{
    if (!fHosts.Dialogs)
        return;
    // Each window is held by a guarded pointer: deleting it clears its holder.
    delete TVideoForm::Instance();
    // Closes the video, team-creation and search windows, then the notice and dialog windows. The
    // registry's chat windows and the rooms stay open.
    delete CreateTeamWindow(*fHosts.Dialogs);
    delete SearchWindow(*fHosts.Dialogs);
    delete SearchTeamWindow(*fHosts.Dialogs);
    if (fNotices)
        fNotices->FreeAll();
    if (fDialogs)
        fDialogs->FreeAll();
}

void TQXChatWindows::RefreshTalkingFormAdverts()
{
    if (fHosts.Talking)
        ::RefreshTalkingFormAdverts(fHosts.Talking);
}

void TQXChatWindows::ApplySkinAndColor(const QString& skinName, std::uint32_t color)
{
    if (!fHosts.Talking)
        return;
    // The video window and the three dialog windows take the derived child skin. The chat windows,
    // notices and dialogs are given the main skin name.
    const QString childSkin = ChildSkinName(skinName);
    // An exception from SetSkin on one window is swallowed, so the remaining windows are still
    // reskinned.
    auto reskin = [&childSkin](TQuorvixSkinForm* form) {
        if (!form)
            return;
        try {
            form->SetSkin(childSkin);
        } catch (...) {
            // SetSkin keeps the previous skin whole.
        }
    };
    // The video window takes its chat window's colour when that window recolours.
    reskin(TVideoForm::Instance());
    ApplySkinToTalkingForms(fHosts.Talking, skinName);
    if (fNotices)
        fNotices->ApplySkin(skinName, color);
    if (fDialogs)
        fDialogs->ApplySkin(skinName);
    // Each of the three dialog windows is taken from the dialog host. A null one is skipped, and
    // each one present also takes the colour.
    if (fHosts.Dialogs)
        for (TQuorvixSkinForm* form : std::initializer_list<TQuorvixSkinForm*>{
                 CreateTeamWindow(*fHosts.Dialogs), SearchWindow(*fHosts.Dialogs), SearchTeamWindow(*fHosts.Dialogs)}) {
            reskin(form);
            if (form)
                form->ChangeColor(color);
        }
}

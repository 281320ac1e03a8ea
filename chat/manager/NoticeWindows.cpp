/*
 * Routes the main window's requests to the system-message windows, the toasts and a single history
 * manager, all built over the same host. The manager is held by a QPointer, so once the form is
 * destroyed, here or elsewhere, the pointer reads null and the next ShowMessagesManager builds a
 * fresh one.
 */
#include "chat/manager/NoticeWindows.h"

#include "chat/manager/MessagesManagerForm.h"
#include "chat/notices/AlertForm.h"
#include "engine/core/QuorvixSystemMessage.h"

TNoticeWindows::~TNoticeWindows()
{
    // After FreeAll the QPointer was nulled when the form went, so this delete then acts on null
    // and does nothing.
    delete fManager.data();
}

TSystemMessageData TNoticeWindows::DataOf(const TQuorvixSystemMessage& message)
{
    TSystemMessageData d;
    d.MessageID = QString::number(message.MessageID);
    d.MessageType = message.ShowUrl;
    d.PositionType = message.DisplayMode;
    d.Left = message.Left;
    d.Top = message.Top;
    d.Width = message.Width;
    d.Height = message.Height;
    d.Title = message.Title;
    d.Content = message.Content;
    d.Url = message.Url;
    d.AutoCloseTime = message.AutoClose;
    return d;
}

TSystemMessageForm* TNoticeWindows::ShowSystemMessage(const TQuorvixSystemMessage& message)
{
    return ::ShowSystemMessage(fHost, DataOf(message));
}

TAlertForm* TNoticeWindows::ShowNotifyAlert(const QString& text)
{
    return ::ShowNotifyAlert(fHost, text);
}

TAlertForm* TNoticeWindows::ShowOnlineOfflineAlert(const std::shared_ptr<TQuorvixUser>& user)
{
    return ::ShowOnlineOfflineAlert(fHost, user);
}

TMessagesManagerForm* TNoticeWindows::ShowMessagesManager()
{
    if (!fManager)
        fManager = new TMessagesManagerForm(fHost);
    fManager->show();
    fManager->raise();
    fManager->activateWindow();
    return fManager;
}

void TNoticeWindows::SelectHistoryUser(const QString& login)
{
    // Showing first makes sure the form exists before the node is selected.
    ShowMessagesManager()->SelectUserNode(login);
}

void TNoticeWindows::SelectHistoryTeam(int teamId)
{
    ShowMessagesManager()->SelectTeamNode(teamId);
}

void TNoticeWindows::ApplySkin(const QString& skinName, TColor color)
{
    ApplySkinToSystemMessageForms(skinName, color);
    for (TAlertForm* alert : TAlertForm::Alerts())
        alert->ChangeColor(color);
    if (fManager) {
        try {
            // A failing skin is swallowed so that the colour below is still applied.
            fManager->SetSkin(ChildSkinName(skinName));
        } catch (...) {
            // The previous skin stays.
        }
        fManager->ChangeColor(color);
    }
}

void TNoticeWindows::FreeAll()
{
    FreeAllSystemMessageForms();
    TAlertForm::FreeAll();
    delete fManager.data();
}

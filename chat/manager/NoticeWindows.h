#pragma once
// The main window's road to the history browser, the system-message windows
// and the toasts: one object over the main window's host.
#include "chat/manager/ManagerHost.h"

#include <QPointer>
#include <memory>

class TAlertForm;
class TMessagesManagerForm;
class TQuorvixSystemMessage;
class TQuorvixUser;

class TNoticeWindows {
public:
    explicit TNoticeWindows(IManagerHost* host) : fHost(host) {}
    ~TNoticeWindows();

    // The engine's record as the window's data: the page at Url for
    // ShowUrl 1, the placement of DisplayMode, AutoClose seconds.
    static TSystemMessageData DataOf(const TQuorvixSystemMessage& message);
    // Shows a pushed system message, or raises its open window.
    TSystemMessageForm* ShowSystemMessage(const TQuorvixSystemMessage& message);
    // A one-line notice toast; a friend's online or offline toast.
    TAlertForm* ShowNotifyAlert(const QString& text);
    TAlertForm* ShowOnlineOfflineAlert(const std::shared_ptr<TQuorvixUser>& user);

    // Raises the one message manager, creating it when there is none.
    TMessagesManagerForm* ShowMessagesManager();
    // Opens the manager on a contact's or a team's history.
    void SelectHistoryUser(const QString& login);
    void SelectHistoryTeam(int teamId);
    TMessagesManagerForm* MessagesManager() const { return fManager; }

    void ApplySkin(const QString& skinName, TColor color);
    // At log-out: every toast, system-message window and the manager go.
    void FreeAll();

private:
    IManagerHost* fHost;
    QPointer<TMessagesManagerForm> fManager;
};

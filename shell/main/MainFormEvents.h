#pragma once
// The main window's side of the engine's pushed events: teams (the teams
// page, its notices, actions and the block file), the rooms' end at logout,
// system messages with their delays and tray flashing, the share senders of
// the browser, and the cache folder check after login. Calls, transfers, face
// requests and room events are bound by the chat windows' own code. The main
// window owns one and calls its hooks.
#include "chat/dialogs/ContactDialogEvents.h"
#include "shell/app/ShellTiming.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

class QAction;
class QMenu;
class TChatWindows;
class TMainForm;
class TQuorvixClient;
class TQuorvixContacterListView;
class TQuorvixSystemMessage;
class TQuorvixTeam;
class TQuorvixUser;
class TShareSenders;
class TSystemMessageQueue;
class TUserSettings;

class TMainFormEvents : public QObject, public IContactDialogEvents {
    Q_OBJECT
public:
    TMainFormEvents(TMainForm& form, TChatWindows& windows, const TShellTiming& timing);
    ~TMainFormEvents() override;

    // Assigns the engine's events handled here.
    void BindEngineEvents();
    // After the friend list: the per-user settings read here, the team
    // blocks, the cache check.
    void FriendListArrived();
    // The options dialog saved the login's settings: the copies read here follow.
    void UserSettingsChanged(const TUserSettings& settings);
    // Before the engine logs out or the program quits while connected.
    void BeforeLogout();
    // The logged-out state: what belongs to the login goes.
    void LoggedOut();
    // Copy-data 9032 and 9029 of the browser.
    void CommentShare(const QString& text);
    void IntroduceToFriend(const QString& text);

    // ---- Teams ----
    TQuorvixContacterListView* TeamListView();
    QMenu* ppTeamListView = nullptr;
    QAction* actSendTeamMessage = nullptr;
    QAction* actSeeTeamInformation = nullptr;
    QAction* acStopTeamMsg = nullptr;
    QAction* actShowTeamHistory = nullptr;
    QAction* actQuitTeam = nullptr;
    QAction* actDisbandTeam = nullptr;
    QAction* actQuitOrDisbandTeams = nullptr;
    QAction* actCreateTeam = nullptr;

    // The contact dialogs' events: the pages follow, then the chat windows.
    void UserInformationReady(const std::shared_ptr<TQuorvixUser>& user) override;
    void TeamInfoReady(const std::shared_ptr<TQuorvixTeam>& team) override { QuorvixClientTeamInfoReady(team); }
    void JoinTeamRequest(const std::shared_ptr<TQuorvixTeam>& team, const QString& login, const QString& tag) override
    {
        QuorvixClientJoinTeamRequest(team, login, tag);
    }
    void QuorvixClientTeamInfoReady(const std::shared_ptr<TQuorvixTeam>& team);
    void QuorvixClientJoinedTeam(const std::shared_ptr<TQuorvixTeam>& team);
    void QuorvixClientJoinTeamRequest(const std::shared_ptr<TQuorvixTeam>& team, const QString& login, const QString& tag);
    void QuorvixClientJoinTeamResponse(int teamId, const QString& login, const QString& tag, bool accepted);
    void QuorvixClientTeamDisbanded(const std::shared_ptr<TQuorvixTeam>& team);
    void QuorvixClientTeamQuitted(const std::shared_ptr<TQuorvixTeam>& team);
    void QuorvixClientModifyRemarkTeamNameResult(int teamId, const QString& login, const QString& card, uint8_t result);
    void QuorvixClientCanCreateTeams(const QString& caption);
    void ppTeamListViewPopup();
    void actSendTeamMessageExecute();
    void actSeeTeamInformationExecute();
    void acStopTeamMsgExecute();
    void actShowTeamHistoryExecute();
    void actQuitTeamExecute();
    void actDisbandTeamExecute();
    void actQuitOrDisbandTeamsExecute();
    void actCreateTeamExecute();
    bool IsTeamStopped(int teamId) const;
    // Records the block flag in TeamConfig.xml (and on the engine's team).
    void SetTeamStopped(int teamId, bool stopped);
    // Text shown by the last team message box, for the user (and tests).
    QString LastTeamBoxText() const { return fLastBoxText; }

    // ---- System messages ----
    TSystemMessageQueue* SystemMessages() const { return fSystemMessages; }
    // "Today" for the per-day show limit (tests set it).
    std::function<QDate()> Today;

    // ---- Shares and the cache ----
    TShareSenders* ShareSenders() const { return fShareSenders; }
    // Deletes old cache files and warns about a full cache, as the user's
    // settings ask; the warning's OK opens the folder.
    void CheckCacheFolder();

private:
    void BindTeamEvents();
    // The teams page (built after us) takes the menu and double click once.
    void BindTeamListView();
    void Alert(const QString& text);
    void TeamGone(const std::shared_ptr<TQuorvixTeam>& team, const QString& text);
    std::shared_ptr<TQuorvixTeam> SelectedTeam() const;
    QList<std::shared_ptr<TQuorvixTeam>> SelectedTeams() const;
    QString CreatorName(const TQuorvixTeam& team) const;
    void AskThen(const QString& text, std::function<void()> onOk);

    TMainForm& fForm;
    TChatWindows& fWindows;
    TQuorvixClient& fClient;
    TShellTiming fTiming;
    TSystemMessageQueue* fSystemMessages;
    TShareSenders* fShareSenders;
    std::unique_ptr<TUserSettings> fSettings;  // the login's, read at the friend list
    TQuorvixContacterListView* fBoundTeamView = nullptr;  // the teams page given our menu
    QString fLastBoxText;
};

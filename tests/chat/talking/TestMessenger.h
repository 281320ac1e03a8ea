#pragma once
// Plays the main window's part for the chat windows of one engine: it answers
// the window's questions and records what the main window would show (item
// flashes, nudges brought to the front). The engine's messages, typing
// notices and nudges reach the windows by the program's own arrival road.
// Windows that follow contact and team changes are tested through the main window.
#include "chat/talking/CallEvents.h"
#include "chat/talking/TalkingForm.h"
#include "chat/talking/TalkingFiles.h"
#include "chat/talking/TalkingForms.h"
#include "chat/history/QuorvixDBHistory.h"
#include "chat/windows/MessageArrival.h"
#include "chat/windows/TalkingWindows.h"
#include "chat/windows/UnreadMessages.h"
#include "engine/settings/ClientSettings.h"
#include "engine/core/QuorvixClient.h"
#include "engine/model/ContactModel.h"
#include "engine/model/QuorvixTeam.h"
#include "engine/model/QuorvixUser.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringList>

class TTestMessenger : public ITalkingHost, public IArrivalSignals {
public:
    TTestMessenger(TQuorvixClient& client, const QString& programFolder)
        : fClient(client), fProgramFolder(programFolder)
    {
        fSettings.MessageFont = QStringLiteral("\"宋体\", 9, [], [clBlack]");
        // The history store of the user, as the main window opens it after login.
        const QString file = client.Settings().Folders().GetUserFolder() + QStringLiteral("MessageHistory.DAT");
        if (!QFile::exists(file))
            QFile::copy(QStringLiteral(QX_HISTORY_TEMPLATE), file);
        fHistory = std::make_unique<TQuorvixDBHistory>(client);
        fHistory->Open(file);
        // Messages, typing notices and nudges take the program's road to the windows.
        fArrival.Settings.AutoSaveMessage = fSettings.AutoSaveMessage;
        fArrival.History = [this] { return fHistory.get(); };
        fArrival.BindEngineEvents();
        CallEvents = std::make_unique<TTalkingCallEvents>(this);
        InstallTalkingFileHandlers(this);
    }
    ~TTestMessenger() override { FreeAllTalkingForms(this); }

    TQuorvixClient* Client() override { return &fClient; }
    QWidget* HostWindow() override { return nullptr; }
    QString ProgramFolder() override { return fProgramFolder; }
    QString SkinName() override { return QStringLiteral("qxMainForm"); }
    TColor UIColor() override { return 0xC08040; }
    TTalkingSettings& Settings() override { return fSettings; }
    void SetCtrlEnterSendMessage(bool value) override { fSettings.CtrlEnterSendMessage = value; }
    void SetMessageFont(const QString& fontText) override { fSettings.MessageFont = fontText; }
    void SetTalkingFormAlwaysOnTop(bool value) override { fSettings.TalkingFormAlwaysOnTop = value; }
    void SaveDefaultConfig() override { ++ConfigSaves; }
    TFaceLists& Faces() override { return fFaces; }
    int UnreadCount(const QString& key) override { return fUnread.Count(key); }
    std::vector<TUnreadMessage> TakeUnread(const QString& key) override { return fUnread.Take(key); }
    void StopUserItemFlash(const QString& login) override { Flashes << login; }
    void StopTeamItemFlash(int teamId) override { Flashes << QString::number(teamId); }
    bool IsTeamStopped(int teamId) override { return Stopped.contains(teamId); }
    void SetTeamStopped(int teamId, bool stopped) override
    {
        if (stopped)
            Stopped.insert(teamId);
        else
            Stopped.remove(teamId);
    }
    TQuorvixDBHistory* History() override { return fHistory.get(); }
    void ChooseUsers(QWidget*, const std::function<void(const QStringList&)>& done) override { done(Chosen); }
    void ShowUserInformation(const QString& login) override { Profiles << login; }
    void ShowAddFriendForm(const QString& login) override { FriendRequests << login; }
    void ShowTeamOptions(int teamId) override { Profiles << QString::number(teamId); }
    void ShowMessagesManager(const QString& login, int teamId) override
    {
        HistoryAsked << (teamId > 0 ? QString::number(teamId) : login);
    }
    void PlaySoundFile(const QString& fileName) override { Sounds << fileName; }
    TSelFaceForm* FacePicker() override { return Picker; }
    void AddPictureAsCustomFace(QWidget* window, const QString& fileName) override
    {
        if (AddFace)
            AddFace(window, fileName);
    }
    QDate Today() override { return TodayValue.isValid() ? TodayValue : QDate::currentDate(); }

    // Makes this messenger the plain other side of a chat: the messages and
    // typing notices its engine gets are recorded below instead of taking the
    // road to its windows.
    void PlayOtherSide()
    {
        fClient.OnReceivedMessage = [this](QObject*, const std::shared_ptr<TQuorvixMessage>& m) { PeerMessages.push_back(m); };
        fClient.OnInputting = [this](QObject*, const QString&, bool) { ++PeerTypingNotices; };
    }

    // ---- What the main window shows of an arrival ----
    void StartUserItemFlash(const QString&) override {}
    void StartTeamItemFlash(int) override {}
    void PlayMessageSound() override {}
    void StartTrayFlash() override {}
    void AlertWindow(QWidget*) override {}
    // Only a nudge brings a window to the front.
    void BringToFront(QWidget*) override { ++Shakes; }
    void LatestContact(const QString&) override {}

    TQuorvixClient& fClient;
    QString fProgramFolder;
    TTalkingSettings fSettings;
    TFaceLists fFaces;
    std::unique_ptr<TQuorvixDBHistory> fHistory;
    TUnreadMessages fUnread;
    TTalkingWindows fWindows{this};
    TMessageArrival fArrival{fClient, fWindows, fUnread, *this};
    std::unique_ptr<TTalkingCallEvents> CallEvents;  // the call events go to the windows
    QStringList Profiles, Flashes, FriendRequests, Sounds, HistoryAsked;
    QStringList Chosen;  // what the user picker answers
    QDate TodayValue;
    TSelFaceForm* Picker = nullptr;  // the program's face picker, when a test has one
    std::function<void(QWidget*, const QString&)> AddFace;
    QSet<int> Stopped;
    int Shakes = 0;  // nudges shown
    // What reached the other side (PlayOtherSide), oldest first.
    std::vector<std::shared_ptr<TQuorvixMessage>> PeerMessages;
    int PeerTypingNotices = 0;
    int ConfigSaves = 0;
};

#pragma once
// Plays the main window's part for the chat windows of one engine: it hands
// the engine's messages, typing notices and nudges to the open windows or
// queues them as unread, and answers the window's questions. Windows that
// follow contact and team changes are tested through the main window.
#include "chat/talking/CallEvents.h"
#include "chat/talking/TalkingForm.h"
#include "chat/talking/TalkingFiles.h"
#include "chat/talking/TalkingForms.h"
#include "chat/history/QuorvixDBHistory.h"
#include "engine/settings/ClientSettings.h"
#include "engine/core/QuorvixClient.h"
#include "engine/model/ContactModel.h"
#include "engine/model/QuorvixTeam.h"
#include "engine/model/QuorvixUser.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <map>

class TTestMessenger : public ITalkingHost {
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
        auto oneToOne = [this](const std::shared_ptr<TQuorvixMessage>& m, bool sent, bool timedOut) {
            if (fSettings.AutoSaveMessage && !timedOut)
                fHistory->AddMessage(-1, m->FromLoginName, m->ToLoginName, m->SendTime, m->Font, m->Text);
            const QString partner = sent ? m->ToLoginName : m->FromLoginName;
            if (TTalkingForm* f = FindTalkingForm(this, partner))
                f->AddMessage(*m, timedOut);
            else
                fUnread[partner.toLower()].push_back({m, nullptr, timedOut});
        };
        client.OnReceivedMessage = [oneToOne](QObject*, const auto& m) { oneToOne(m, false, false); };
        client.OnSendedMessage = [oneToOne](QObject*, const auto& m) { oneToOne(m, true, false); };
        client.OnSendMessageFailed = [oneToOne](QObject*, const auto& m) { oneToOne(m, true, true); };
        auto team = [this](const std::shared_ptr<TQuorvixTeamMessage>& m, bool timedOut) {
            if (fSettings.AutoSaveMessage && !timedOut)
                fHistory->AddMessage(m->TeamID, m->FromLoginName, fClient.LoginName(), m->SendTime, m->Font, m->Text);
            if (TTalkingForm* f = FindTeamTalkingForm(this, m->TeamID))
                f->AddTeamMessage(*m, timedOut);
            else
                fUnread[TeamUnreadKey(m->TeamID).toLower()].push_back({nullptr, m, timedOut});
        };
        client.OnReceivedTeamMessage = [team](QObject*, const auto& m) { team(m, false); };
        client.OnSendedTeamMessage = [team](QObject*, const auto& m) { team(m, false); };
        client.OnSendTeamMessageFailed = [team](QObject*, const auto& m) { team(m, true); };
        client.OnInputting = [this](QObject*, const QString& login, bool inputting) {
            if (TTalkingForm* f = FindTalkingForm(this, login))
                f->ShowInputting(inputting);
        };
        client.OnShakeWindow = [this](QObject*, const QString& login) {
            ++Shakes;
            if (TTalkingForm* f = OpenTalkingFormById(this, login, true))
                f->ShakeWindow(false);
        };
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
    int UnreadCount(const QString& key) override { return int(fUnread[key.toLower()].size()); }
    std::vector<TUnreadMessage> TakeUnread(const QString& key) override
    {
        auto found = fUnread.find(key.toLower());
        if (found == fUnread.end())
            return {};
        std::vector<TUnreadMessage> queue = std::move(found->second);
        fUnread.erase(found);
        return queue;
    }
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
    void ShowMessagesManager(const QString&, int) override {}
    void PlaySoundFile(const QString& fileName) override { Sounds << fileName; }
    TSelFaceForm* FacePicker() override { return Picker; }
    void AddPictureAsCustomFace(QWidget* window, const QString& fileName) override
    {
        if (AddFace)
            AddFace(window, fileName);
    }
    QDate Today() override { return TodayValue.isValid() ? TodayValue : QDate::currentDate(); }

    TQuorvixClient& fClient;
    QString fProgramFolder;
    TTalkingSettings fSettings;
    TFaceLists fFaces;
    std::unique_ptr<TQuorvixDBHistory> fHistory;
    std::map<QString, std::vector<TUnreadMessage>> fUnread;
    std::unique_ptr<TTalkingCallEvents> CallEvents;  // the call events go to the windows
    QStringList Profiles, Flashes, FriendRequests, Sounds;
    QStringList Chosen;  // what the user picker answers
    QDate TodayValue;
    TSelFaceForm* Picker = nullptr;  // the program's face picker, when a test has one
    std::function<void(QWidget*, const QString&)> AddFace;
    QSet<int> Stopped;
    int Shakes = 0;
    int ConfigSaves = 0;
};

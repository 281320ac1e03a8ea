#pragma once
// Five messengers alice "A", bob "B", carol "C", dave "D" and eve "E" against
// an in-process stand-in, each with its own engine, user folder and a harness
// that plays the main window for the dialogs: it opens the join-request windows
// on the engine's events. Group confirmations reach the group manager through
// the main window only (the shell's tests).
// Friend requests reach their windows through the main window only (the shell's
// tests); here a test opens a request window with what the server holds.
// Nobody is anyone's friend at start; alice owns team 5001 (joining needs a
// manager's approval) with herself as the only member.
#include "chat/dialogs/ContactDialogs.h"
#include "chat/dialogs/MyInputBox.h"
#include "chat/dialogs/common/DialogHost.h"
#include "chat/dialogs/groups/GroupManagerForm.h"
#include "chat/dialogs/requests/AddFriendRequestForm.h"
#include "chat/dialogs/teams/TeamOptionsForm.h"
#include "engine/core/QuorvixClient.h"
#include "engine/model/ContactModel.h"
#include "engine/model/QuorvixTeam.h"
#include "engine/model/QuorvixUser.h"
#include "engine/settings/ClientSettings.h"
#include "suite/config/QXHotKey.h"
#include "suite/config/UserSettings.h"
#include "standin/StandinServer.h"
#include "standin/StandinSession.h"
#include "standin/handlers/ContactService.h"
#include "standin/handlers/LoginService.h"
#include "standin/handlers/TeamService.h"
#include "standin/store/AccountStore.h"
#include "standin/store/ContactStore.h"
#include "standin/store/TeamStore.h"
#include "support/TestSupport.h"
#include "ui/controls/QuorvixButton.h"
#include "ui/skin/QuorvixSkinForm.h"
#include "tests/support/LoopbackClient.h"

#include <QGroupBox>
#include <QLineEdit>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

class TDialogMessenger : public IDialogHost {
public:
    explicit TDialogMessenger(TQuorvixClient& client) : fClient(client)
    {
        client.OnJoinTeamRequest = [this](QObject*, const std::shared_ptr<TQuorvixTeam>& team, const QString& login,
                                          const QString& tag) { Dialogs.JoinTeamRequest(team, login, tag); };
        client.OnTeamInfoReady = [this](QObject*, const std::shared_ptr<TQuorvixTeam>& team) {
            Dialogs.TeamInfoReady(team);
        };
        client.OnUserInformationReady = [this](QObject*, const std::shared_ptr<TQuorvixUser>& user) {
            Dialogs.UserInformationReady(user);
        };
        client.OnUserExInformationReady = client.OnUserInformationReady;
    }

    TQuorvixClient& Client() override { return fClient; }
    QWidget* HostWindow() override { return nullptr; }
    QString ProgramFolder() override { return QStringLiteral(QX_SOURCE_DIR "/data/GXQM/"); }
    QString SkinName() override { return QStringLiteral("qxMainForm"); }
    TColor UIColor() override { return 0xC08040; }
    QStringList ReservedGroupNames() override
    {
        return {QStringLiteral("我的好友列表"), QStringLiteral("陌生人"), QStringLiteral("黑名单"),
                QStringLiteral("最近联系人"), QStringLiteral("我的群"), QStringLiteral("查找结果")};
    }
    void ShowUserInformation(const QString& login) override { Profiles << login; }

    // The main window's settings as the options dialog sees them.
    TUserSettings* UserSettings() override { return Settings.get(); }
    void UserSettingsChanged() override { ++SettingsChanges; }
    bool ShowMainFormOnStart() override { return StartShown; }
    void SetShowMainFormOnStart(bool value) override { StartShown = value; }
    TQXHotKey* ViewMsgHotKey() override { return &ViewKey; }
    TQXHotKey* ScreenHotKey() override { return &ScreenKey; }
    void ClearCacheFolder(const QString& folder) override { ClearedFolders << folder; }
    void PlaySoundFile(const QString& fileName) override { Played << fileName; }
    // Reads the login's settings files (made from the templates) as the main window does.
    TUserSettings& LoadSettings()
    {
        Settings = std::make_unique<TUserSettings>(ProgramFolder());
        Settings->SetUserFolder(fClient.Settings().Folders().GetUserFolder());
        Settings->LoadUserSettings(false);
        return *Settings;
    }

    TQuorvixClient& fClient;
    std::unique_ptr<TUserSettings> Settings;
    int SettingsChanges = 0;
    bool StartShown = true;
    TQXHotKey ViewKey, ScreenKey;
    QStringList ClearedFolders;
    QStringList Played;
    TContactDialogs Dialogs{*this};
    QStringList Profiles;
};

class DialogTest : public ::testing::Test {
protected:
    static constexpr int kTeam = 5001;

    void SetUp() override
    {
        ASSERT_TRUE(fTemp.isValid());
        for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "HOME"})
            qputenv(var, (fTemp.path() + QLatin1Char('/') + QLatin1String(var)).toUtf8());
        const QString runtime = fTemp.path() + QStringLiteral("/runtime");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
        TQuorvixSkinForm::SetSkinsFolder(QStringLiteral(QX_SOURCE_DIR "/data/GXQM/Skins"));
        QLoggingCategory::setFilterRules(QStringLiteral("qx.standin*=false"));

        fServer = std::make_unique<TStandinServer>(fTemp.path() + QStringLiteral("/server"));
        fStore = std::make_unique<TAccountStore>();
        fLogin = std::make_unique<TLoginService>(*fServer, *fStore);
        fContacts = std::make_unique<TContactStore>(*fStore);
        fContactService = std::make_unique<TContactService>(*fServer, *fLogin, *fStore, *fContacts);
        fTeams = std::make_unique<TTeamService>(*fServer, *fStore, *fLogin);
        ASSERT_TRUE(fServer->Listen(0));
        const std::pair<const char*, const char*> people[] = {
            {"alice", "A"}, {"bob", "B"}, {"carol", "C"}, {"dave", "D"}, {"eve", "E"}};
        for (const auto& [login, name] : people) {
            TAccountStore::Account a;
            a.Login = QString::fromLatin1(login);
            a.DisplayName = QString::fromLatin1(name);
            fStore->AddAccount(a, QStringLiteral("pw"));
            fStore->AddGroup(a.Login, QStringLiteral("1"), QStringLiteral("我的好友"));
        }
        fStore->AddGroup(QStringLiteral("bob"), QStringLiteral("2"), QStringLiteral("同事"));
        fStore->AddGroup(QStringLiteral("alice"), QStringLiteral("3"), QStringLiteral("同学"));
        TAccountStore::Team team;
        team.ID = kTeam;
        team.Caption = QStringLiteral("读书会");
        team.Intro = QStringLiteral("每周一本书");
        team.Creator = QStringLiteral("alice");
        team.Validate = 1;
        team.Managers = {QStringLiteral("alice")};
        team.Members = {QStringLiteral("alice")};
        fStore->AddTeam(team);
    }

    void TearDown() override
    {
        // Windows first (they let go of their engine), owned ones with their owner.
        std::vector<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            windows.emplace_back(w);
        for (const QPointer<QWidget>& w : windows)
            delete w.data();
        fMessengers.clear();
        fClients.clear();
        qxtest::WaitFor([this] { return fServer->Sessions().empty(); }, 3000);
    }

    static Timing FastTiming()
    {
        Timing t = qxloopback::ChatTiming();
        t.PeerConnectTimeout = Timing().PeerConnectTimeout;
        return t;
    }

    // An engine for the login in its own folder; logged in unless told not to.
    TDialogMessenger& Messenger(const QString& login, bool logIn = true)
    {
        const QString folder = fTemp.path() + QStringLiteral("/%1/").arg(login);
        EXPECT_TRUE(QDir().mkpath(folder));
        for (const char* name : {"ClientConfig.XML", "LoginHost.xml", "PersonalConfig.XML", "AVSets.XML"})
            QFile::copy(qxtest::FixturePath(QStringLiteral("settings/") + QLatin1String(name)), folder + QLatin1String(name));
        auto client = std::make_unique<TQuorvixClient>(nullptr, folder, FastTiming());
        qxloopback::PointAt(*client, fServer->Port());
        if (logIn) {
            EXPECT_TRUE(qxloopback::LogIn(*client, login, QStringLiteral("pw")));
        }
        auto messenger = std::make_unique<TDialogMessenger>(*client);
        fClients.push_back(std::move(client));
        fMessengers.push_back(std::move(messenger));
        return *fMessengers.back();
    }

    // The visible top-level windows of a type, oldest first.
    template <class T>
    static std::vector<T*> Windows()
    {
        std::vector<T*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<T*>(w); t && t->isVisible())
                found.push_back(t);
        return found;
    }

    // Waits for a visible message box, returns its text and closes it.
    static QString TakeMessageBox()
    {
        QMessageBox* box = nullptr;
        qxtest::WaitFor([&] {
            const auto boxes = Windows<QMessageBox>();
            box = boxes.empty() ? nullptr : boxes.front();
            return box != nullptr;
        }, 3000);
        if (!box)
            return QString();
        const QString text = box->windowTitle() + QLatin1Char('|') + box->text();
        box->close();
        qxtest::WaitFor([&] { return Windows<QMessageBox>().empty(); }, 3000);
        return text;
    }

    // Types text as an input method commits it (the way Chinese text is typed).
    static void Type(QWidget* edit, const QString& text)
    {
        edit->setFocus();
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(edit, &event);
    }

    // Answers the open input box with text.
    static bool AnswerInputBox(const QString& text)
    {
        if (!qxtest::WaitFor([] { return !Windows<TMyInputBoxForm>().empty(); }, 3000))
            return false;
        TMyInputBoxForm* box = Windows<TMyInputBoxForm>().front();
        box->EditInput->setText(text);
        box->btOK->click();
        return true;
    }

    QTemporaryDir fTemp;
    std::unique_ptr<TStandinServer> fServer;
    std::unique_ptr<TAccountStore> fStore;
    std::unique_ptr<TLoginService> fLogin;
    std::unique_ptr<TContactStore> fContacts;
    std::unique_ptr<TContactService> fContactService;
    std::unique_ptr<TTeamService> fTeams;
    std::vector<std::unique_ptr<TQuorvixClient>> fClients;
    std::vector<std::unique_ptr<TDialogMessenger>> fMessengers;
};

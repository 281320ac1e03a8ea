#pragma once
// What every main-window test needs before its own setup: its own runtime,
// config, data and home folders, a program folder laid from the installation
// data, the in-process stand-in (messaging server, account store, login
// service, web host query written into HostConfig), bare engines for the
// other people, and a tear-down that leaves no window, session or variable
// behind.
#include "engine/core/QuorvixClient.h"
#include "shell/app/ShellTiming.h"
#include "shell/main/MainForm.h"
#include "standin/StandinServer.h"
#include "standin/handlers/LoginService.h"
#include "standin/store/AccountStore.h"
#include "standin/web/StandinWebService.h"
#include "support/TestSupport.h"
#include "support/UserFolders.h"
#include "tests/support/LoopbackClient.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

class TChatWindows;

class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Copies a file or a folder below from to to.
    static void CopyTree(const QString& from, const QString& to);
    // Quick logins and reconnects, but the server's silence is given the
    // program's own patience: a window test's main thread stalls while web
    // views start, and frames it has not yet read are no silent server.
    static Timing FastTiming()
    {
        Timing t = qxloopback::FastTiming();
        t.ReceiveTimeout = Timing().ReceiveTimeout;
        return t;
    }

    // Copies a file or folder of the installation data into the program folder.
    void CopyData(const QString& relative);
    // The whole installation data plus the empty history; skins read from the
    // copy (or from the sources when fromCopy is false).
    void LayInstalledTree(bool skinsFromCopy = true);
    // Makes the server, the account store and the login service (not listening yet).
    void MakeStandin();
    // Starts listening, starts the web service and points HostConfig's query at it.
    void StartStandin();
    void SetHostQueryUrl(const QString& url);

    // The main window on the program folder (made once), never listening for
    // direct peers, no automatic reconnect.
    TMainForm& MakeForm(TChatWindows& chatWindows, const TShellTiming& timing = TShellTiming());
    // A bare engine logged in as login, its settings files copied from
    // fPeerSettingsFolder; prepare runs before the login.
    TQuorvixClient& LoggedInEngine(const QString& login, const QString& password = QStringLiteral("pw"),
                                   const std::function<void(TQuorvixClient&)>& prepare = {});
    // Messages go through the server, as between peers behind firewalls.
    static void CloseListeners(TQuorvixClient& c);

    QTemporaryDir fTemp;
    QString fRoot, fProgramFolder;
    Timing fEngineTiming = FastTiming();
    QString fPeerSettingsFolder;  // empty: the test fixtures' settings files
    std::unique_ptr<TStandinServer> fServer;
    std::unique_ptr<TAccountStore> fStore;
    std::unique_ptr<TLoginService> fService;
    std::unique_ptr<TStandinWebService> fWeb;
    std::unique_ptr<TMainForm> fForm;
    std::vector<std::unique_ptr<TQuorvixClient>> fPeers;

private:
    qxtest::TUserFolders fFolders;
};

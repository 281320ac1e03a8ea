#pragma once
// The main window of 10001 ("A") in-process with the recording chat-window
// double, and bare engines of 10002 ("B") and 10003 on the in-process
// stand-in (login, chat, contacts, teams, rooms, calls, file relay), all friends of each
// other; A's shell periods are shrunk.
#include "engine/core/QuorvixClient.h"
#include "shell/main/MainForm.h"
#include "shell/main/MainFormEvents.h"
#include "shell/support/RecordingChatWindows.h"
#include "standin/StandinServer.h"
#include "standin/handlers/CallService.h"
#include "standin/handlers/ChatService.h"
#include "standin/filerelay/FileRelayServer.h"
#include "standin/handlers/ContactService.h"
#include "standin/handlers/FileRelayService.h"
#include "standin/handlers/LoginService.h"
#include "standin/handlers/RoomService.h"
#include "standin/handlers/TeamService.h"
#include "standin/store/AccountStore.h"
#include "standin/store/ContactStore.h"
#include "standin/web/StandinWebService.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

class MainEventsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TMainForm& Form();
    TMainFormEvents& Events() { return *Form().Events(); }
    bool LogInA();
    // A bare engine of the login, logged in.
    TQuorvixClient& Peer(const QString& login);
    // Every text the peer's engine received, in order.
    QStringList& Received(const QString& login) { return fReceived[login]; }

    QTemporaryDir fTemp;
    QString fProgramFolder;
    QByteArray fOldEnv[4];
    std::unique_ptr<TStandinServer> fServer;
    std::unique_ptr<TAccountStore> fStore;
    std::unique_ptr<TLoginService> fService;
    std::unique_ptr<TChatService> fChatService;
    std::unique_ptr<TContactStore> fContacts;
    std::unique_ptr<TContactService> fContactService;
    std::unique_ptr<TTeamService> fTeams;
    std::unique_ptr<TRoomService> fRooms;
    std::unique_ptr<TCallService> fCalls;
    std::unique_ptr<TFileRelayServer> fRelayServer;
    std::unique_ptr<TFileRelayService> fRelayService;
    std::unique_ptr<TStandinWebService> fWeb;
    TRecordingChatWindows fChat;
    TShellTiming fTiming;
    std::unique_ptr<TMainForm> fForm;
    std::vector<std::unique_ptr<TQuorvixClient>> fPeers;
    QHash<QString, QStringList> fReceived;
};

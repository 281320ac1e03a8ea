#pragma once
// The main window of 10001 ("A") in-process with the recording chat-window
// double, and bare engines of 10002 ("B") and 10003 on the in-process
// stand-in (login, chat, contacts, teams, rooms, calls, file relay), all friends of each
// other; A's shell periods are shrunk.
#include "shell/main/MainFormEvents.h"
#include "shell/support/RecordingChatWindows.h"
#include "shell/support/ShellFixture.h"
#include "standin/handlers/CallService.h"
#include "standin/handlers/ChatService.h"
#include "standin/filerelay/FileRelayServer.h"
#include "standin/handlers/ContactService.h"
#include "standin/handlers/FileRelayService.h"
#include "standin/handlers/RoomService.h"
#include "standin/handlers/TeamService.h"
#include "standin/store/ContactStore.h"

#include <memory>
#include <vector>

class MainEventsTest : public ShellFixture {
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

    std::unique_ptr<TChatService> fChatService;
    std::unique_ptr<TContactStore> fContacts;
    std::unique_ptr<TContactService> fContactService;
    std::unique_ptr<TTeamService> fTeams;
    std::unique_ptr<TRoomService> fRooms;
    std::unique_ptr<TCallService> fCalls;
    std::unique_ptr<TFileRelayServer> fRelayServer;
    std::unique_ptr<TFileRelayService> fRelayService;
    TRecordingChatWindows fChat;
    TShellTiming fTiming;
    QHash<QString, QStringList> fReceived;
};

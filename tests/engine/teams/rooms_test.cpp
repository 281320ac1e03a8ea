#include "TeamsFixture.h"

#include "engine/media/RoomVideoTransmitter.h"
#include "engine/protocol/CommandCodes.h"
#include "engine/protocol/PacketWriter.h"

#include <QTimer>

namespace {

// What one engine saw of the room.
struct TRoomLog {
    std::vector<int> Results;
    std::vector<std::shared_ptr<TRoom>> Infos;
    std::vector<QString> Entered, Left, Queued, Dropped;
    std::vector<std::shared_ptr<TQuorvixRoomMessage>> Messages;
    std::vector<std::tuple<QString, int, QString, int>> Granted;  // login, minutes, address, port
    std::vector<int> Errors;
    std::vector<std::pair<QString, QString>> Invites, Rejects;

    void Attach(TQuorvixClient& c)
    {
        c.OnComeInRoomResult = [this](QObject*, int r) { Results.push_back(r); };
        c.OnGetRoomInfo = [this](QObject*, const std::shared_ptr<TRoom>& r) { Infos.push_back(r); };
        c.OnMyComeInRoom = [this](QObject*, const QString& l, int16_t) { Entered.push_back(l); };
        c.OnMyComeOutRoom = [this](QObject*, const QString& l, int16_t) { Left.push_back(l); };
        c.OnCanRoomTaxis = [this](QObject*, const QString& l) { Queued.push_back(l); };
        c.OnDropTaxis = [this](QObject*, const QString& l) { Dropped.push_back(l); };
        c.OnReceivedRoomMessage = [this](QObject*, const std::shared_ptr<TQuorvixRoomMessage>& m) { Messages.push_back(m); };
        c.OnCanRoomTransfer = [this](QObject*, const QString& l, int16_t t, int16_t, const QString& a, int p) {
            Granted.emplace_back(l, t, a, p);
        };
        c.OnRoomErrorCode = [this](QObject*, int16_t e) { Errors.push_back(e); };
        c.OnRoomInvite = [this](QObject*, const QString& code, const QString& l, bool) { Invites.emplace_back(code, l); };
        c.OnRoomReject = [this](QObject*, const QString& code, const QString& l, bool) { Rejects.emplace_back(code, l); };
    }
};

const QString kRoom = QStringLiteral("alice");

}  // namespace

TEST_F(TeamsTest, RoomEnterChatMicrophoneSettingsAndInvitations)
{
    LoginThree();
    TRoomLog a, b, c;
    a.Attach(*A);
    b.Attach(*B);
    c.Attach(*C);
    fRooms->MaxSpeakers = 1;

    // A opens its own room, locked with a password.
    A->ComeInRoom(kRoom, QStringLiteral("pw"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return a.Infos.size() == 1; }));
    EXPECT_EQ(a.Results, std::vector<int>{TRoomService::EnterOK});
    EXPECT_EQ(a.Infos[0]->RoomCode, kRoom);
    EXPECT_TRUE(a.Infos[0]->HasFullRights());

    // An invitation reaches C and C declines; an unknown login gives code 3.
    A->RoomInvite(kRoom, QStringLiteral("carol"));
    A->RoomInvite(kRoom, QStringLiteral("nobody"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return c.Invites.size() == 1 && a.Errors.size() == 1; }));
    EXPECT_EQ(c.Invites[0], (std::pair{kRoom, QStringLiteral("alice")}));
    EXPECT_EQ(a.Errors[0], TRoomService::ErrorNoSuchLogin);
    C->RoomReject(kRoom, QStringLiteral("alice"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return a.Rejects.size() == 1; }));
    EXPECT_EQ(a.Rejects[0], (std::pair{kRoom, QStringLiteral("carol")}));

    // B enters with the password, C fails with a wrong one.
    B->ComeInRoom(kRoom, QStringLiteral("pw"));
    C->ComeInRoom(kRoom, QStringLiteral("wrong"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return b.Infos.size() == 1 && c.Results.size() == 1 && a.Entered.size() == 1; }));
    EXPECT_EQ(b.Results, std::vector<int>{TRoomService::EnterOK});
    EXPECT_EQ(c.Results, std::vector<int>{TRoomService::EnterWrongPassword});
    EXPECT_TRUE(c.Infos.empty());
    EXPECT_EQ(a.Entered[0], QStringLiteral("bob"));
    EXPECT_EQ(b.Infos[0]->MemberLogins(), (QStringList{QStringLiteral("alice"), QStringLiteral("bob")}));
    EXPECT_FALSE(b.Infos[0]->HasFullRights());
    C->ComeInRoom(kRoom, QStringLiteral("pw"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return c.Infos.size() == 1 && b.Entered.size() == 1; }));

    // Room chat to everyone; the sender's echo clears its pending record.
    A->SendRoomMessage(kRoom, QStringLiteral("宋体"), QStringLiteral("大家好"), QString());
    EXPECT_EQ(A->PendingRoomMessages.Count(), 1);
    ASSERT_TRUE(qxtest::WaitFor([&] { return b.Messages.size() == 1 && c.Messages.size() == 1 && A->PendingRoomMessages.IsEmpty(); }));
    EXPECT_EQ(b.Messages[0]->Text, QStringLiteral("大家好"));
    EXPECT_EQ(b.Messages[0]->FromLoginName, QStringLiteral("alice"));
    EXPECT_TRUE(b.Messages[0]->ToLoginName.isEmpty());
    // ... and to one member only.
    B->SendRoomMessage(kRoom, QString(), QStringLiteral("悄悄话"), QStringLiteral("carol"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return c.Messages.size() == 2 && B->PendingRoomMessages.IsEmpty(); }));
    EXPECT_EQ(c.Messages[1]->ToLoginName, QStringLiteral("carol"));
    EXPECT_EQ(a.Messages.size(), 0u);

    // B queues for the microphone and is granted a voice port on the relay.
    B->RequestRoomTaxis();
    ASSERT_TRUE(qxtest::WaitFor([&] { return a.Granted.size() == 1 && c.Granted.size() == 1 && b.Granted.size() == 1; }));
    EXPECT_EQ(a.Queued, std::vector<QString>{QStringLiteral("bob")});
    const auto granted = a.Granted[0];
    const auto& who = std::get<0>(granted);
    const auto& minutes = std::get<1>(granted);
    const auto& address = std::get<2>(granted);
    const auto& port = std::get<3>(granted);
    EXPECT_EQ(who, QStringLiteral("bob"));
    EXPECT_EQ(minutes, 5);
    EXPECT_EQ(address, fRooms->RelayAddress);
    EXPECT_GT(port, 0);
    EXPECT_LT(port, 32768);
    // The queue changes no room information; entering again shows B's port and slot.
    const size_t infosC = c.Infos.size();
    C->ComeInRoom(kRoom, QStringLiteral("pw"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return c.Infos.size() == infosC + 1; }));
    EXPECT_EQ(c.Infos.back()->VoicePortOf(QStringLiteral("BOB")), port);
    EXPECT_EQ(c.Infos.back()->VoicePortOf(QStringLiteral("alice")), 0);
    EXPECT_TRUE(c.Infos.back()->TaxisList.startsWith(QStringLiteral("bob,")));
    EXPECT_TRUE(c.Infos.back()->TaxisList.endsWith(QStringLiteral(",1")));
    EXPECT_EQ(b.Infos.size(), 1u);
    // C queues behind B, then B gives the microphone back and C gets it.
    C->RequestRoomTaxis();
    C->SendRoomCheck();
    ASSERT_TRUE(qxtest::WaitFor([&] { return a.Queued.size() == 2; }));
    B->DropRoomTaxis();
    ASSERT_TRUE(qxtest::WaitFor([&] { return a.Granted.size() == 2 && a.Dropped.size() == 1; }));
    EXPECT_EQ(a.Dropped[0], QStringLiteral("bob"));
    EXPECT_EQ(std::get<0>(a.Granted[1]), QStringLiteral("carol"));
    EXPECT_EQ(fRooms->Speaker(kRoom), QStringLiteral("carol"));

    // A settings change sends no room information; the next entering shows it.
    const size_t infosB = b.Infos.size();
    A->ModifyRoomSetting(kRoom, QStringLiteral("新公告"), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("2"),
                         QStringLiteral("说明"), QStringLiteral("周会"), 20, 3, QStringLiteral("pw2"));
    B->ComeInRoom(kRoom, QString());
    ASSERT_TRUE(qxtest::WaitFor([&] { return b.Infos.size() == infosB + 1; }));
    EXPECT_EQ(b.Infos.back()->Affice, QStringLiteral("新公告"));
    EXPECT_EQ(b.Infos.back()->Name, QStringLiteral("周会"));
    EXPECT_EQ(b.Infos.back()->Note, QStringLiteral("说明"));
    // Private chat is now forbidden to members: not delivered, so it stays pending.
    B->SendRoomMessage(kRoom, QString(), QStringLiteral("私聊"), QStringLiteral("carol"));
    A->SendRoomMessage(kRoom, QString(), QStringLiteral("管理员私聊"), QStringLiteral("carol"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return c.Messages.size() == 3; }));
    EXPECT_EQ(c.Messages[2]->Text, QStringLiteral("管理员私聊"));
    EXPECT_EQ(B->PendingRoomMessages.Count(), 1);

    // The control text that removes a member is delivered, then acted on.
    A->SendRoomMessage(kRoom, QString(), QStringLiteral("[RemoveUser],carol"), QString());
    ASSERT_TRUE(qxtest::WaitFor([&] { return c.Messages.size() == 4 && b.Left.size() == 1; }));
    EXPECT_EQ(c.Messages[3]->Text, QStringLiteral("[RemoveUser],carol"));
    EXPECT_EQ(b.Left[0], QStringLiteral("carol"));
    EXPECT_EQ(fRooms->Members(kRoom), (QStringList{QStringLiteral("alice"), QStringLiteral("bob")}));
    EXPECT_TRUE(fRooms->Speaker(kRoom).isEmpty());  // carol's turn ended with her
    // A member cannot give either, also not with more behind a comma.
    B->SendRoomMessage(kRoom, QString(), QStringLiteral("[RemoveUser],alice"), QString());
    B->SendRoomMessage(kRoom, QString(), QStringLiteral("[RemoveRoom],x"), QString());
    B->SendRoomMessage(kRoom, QString(), QStringLiteral("普通"), QString());
    ASSERT_TRUE(qxtest::WaitFor([&] { return a.Messages.size() == 1; }));
    EXPECT_EQ(a.Messages[0]->Text, QStringLiteral("普通"));
    EXPECT_TRUE(fRooms->HasRoom(kRoom));

    // B leaves; the owner's closing text ends the room.
    B->ComeOutRoom(kRoom);
    ASSERT_TRUE(qxtest::WaitFor([&] { return a.Left.size() == 2; }));
    EXPECT_EQ(a.Left[1], QStringLiteral("bob"));
    A->SendRoomMessage(kRoom, QString(), QStringLiteral("[RemoveRoom]"), QString());
    ASSERT_TRUE(qxtest::WaitFor([&] { return !fRooms->HasRoom(kRoom); }));
}

TEST_F(TeamsTest, RoomFramesReadTheirFieldsAndPortsUnsigned)
{
    TQuorvixClient& c = NewClient();
    TRoomLog log;
    log.Attach(c);
    TPacketWriter grant(QxCmd::RoomTransferPermission, 32);
    grant.WriteShortText(QStringLiteral("bob"), "login").WriteByte(5).WriteByte(7);
    grant.WriteShortText(QStringLiteral("127.0.0.1"), "address").WriteWord(40000);
    c.Dispatcher().Feed(grant.Frame());
    ASSERT_EQ(log.Granted.size(), 1u);
    EXPECT_EQ(std::get<3>(log.Granted[0]), 40000);

    // Rooms carry no video: a 0xD5 from the server is skipped like any
    // unknown command, and the frame behind it is still read.
    std::vector<uint8_t> unknown;
    c.Dispatcher().OnUnknownCommand = [&](uint8_t code, int) { unknown.push_back(code); };
    c.Dispatcher().Feed(TPacketWriter(0xD5, 4).WriteInteger(1, "video").Frame() + grant.Frame());
    EXPECT_EQ(unknown, std::vector<uint8_t>{0xD5});
    EXPECT_EQ(log.Granted.size(), 2u);

    // Two room information packets give two records.
    TPacketWriter info(QxCmd::RoomInformation, 64);
    for (const char* f : {"name", "code", "note", "info", "rights"})
        info.WriteShortText(QString::fromLatin1(f), f);
    info.WriteLongText(QStringLiteral("alice\nAlice\n0\nbob\nBob\n40001"), "members");
    info.WriteLongText(QStringLiteral("alice"), "managers").WriteLongText(QString(), "queue");
    info.WriteShortText(QStringLiteral("公告"), "affice");
    c.Dispatcher().Feed(info.Frame() + info.Frame());
    ASSERT_EQ(log.Infos.size(), 2u);
    EXPECT_NE(log.Infos[0], log.Infos[1]);
    EXPECT_EQ(log.Infos[0]->Affice, QStringLiteral("公告"));
    EXPECT_EQ(log.Infos[0]->Rights, QStringLiteral("rights"));
    EXPECT_EQ(log.Infos[0]->VoicePortOf(QStringLiteral("bob")), 40001);
    EXPECT_EQ(log.Infos[0]->VoicePortOf(QStringLiteral("carol")), 0);

    // An echo of an own message that is not pending raises nothing.
    TPacketWriter echo(QxCmd::RoomMessage, 64);
    echo.WriteShortText(QStringLiteral("r"), "code").WriteShortText(c.LoginName(), "sender").WriteShortText(QString(), "to");
    echo.WriteCardinal(12345).WriteTime(0).WriteShortText(QString(), "font").WriteLongText(QStringLiteral("x"), "text");
    c.Dispatcher().Feed(echo.Frame());
    EXPECT_TRUE(log.Messages.empty());

    // Room video: releasing any member's video leaves nothing behind.
    TRoomVideoTransmitter::Create(QStringLiteral("bob"));
    EXPECT_EQ(TRoomVideoTransmitter::RegisteredCount(), 0);
    TRoomVideoTransmitter::StopSendThread(nullptr);
    TRoomVideoTransmitter idle;
    TRoomVideoTransmitter::StopSendThread(&idle);
}

TEST_F(TeamsTest, UnechoedTeamAndRoomMessagesFail)
{
    LoginThree();
    const int32_t id = fTeams->Store().Create(QStringLiteral("静默"), 0, false, {}, {}, QStringLiteral("alice"), {});
    A->RequestTeamInfo(id);
    ASSERT_TRUE(qxtest::WaitFor([&] { return Listed(*A, id); }));
    A->ComeInRoom(kRoom, QString());
    ASSERT_TRUE(qxtest::WaitFor([&] { return fRooms->HasRoom(kRoom); }));
    // The server takes both messages and never echoes them.
    fServer->SetHandler(QxCmd::TeamMessage, [](TStandinSession&, TPacketReader&) {});
    fServer->SetHandler(QxCmd::SendRoomMessage, [](TStandinSession&, TPacketReader&) {});
    A->Times().MessageFailAge = 300;
    std::vector<QString> failedTeam, failedRoom;
    A->OnSendTeamMessageFailed = [&](QObject*, const std::shared_ptr<TQuorvixTeamMessage>& m) { failedTeam.push_back(m->Text); };
    A->OnSendRoomMessageFailed = [&](QObject*, const std::shared_ptr<TQuorvixRoomMessage>& m) { failedRoom.push_back(m->Text); };
    A->SendTeamMessage(id, QString(), QStringLiteral("队"));
    A->SendRoomMessage(kRoom, QString(), QStringLiteral("房"), QString());
    ASSERT_TRUE(qxtest::WaitFor([&] { return failedTeam.size() == 1 && failedRoom.size() == 1; }));
    EXPECT_TRUE(A->PendingTeamMessages.IsEmpty());
    EXPECT_TRUE(A->PendingRoomMessages.IsEmpty());
}

TEST_F(TeamsTest, PendingRoomMessagesFailWithTheirSession)
{
    LoginThree();
    A->ComeInRoom(kRoom, QString());
    ASSERT_TRUE(qxtest::WaitFor([&] { return fRooms->HasRoom(kRoom); }));
    fServer->SetHandler(QxCmd::SendRoomMessage, [](TStandinSession&, TPacketReader&) {});
    std::vector<QString> failed;
    A->OnSendRoomMessageFailed = [&](QObject*, const std::shared_ptr<TQuorvixRoomMessage>& m) { failed.push_back(m->Text); };
    A->SendRoomMessage(kRoom, QString(), QStringLiteral("断线前"), QString());
    ASSERT_EQ(A->PendingRoomMessages.Count(), 1);
    bool disconnected = false;
    A->OnDisconnected = [&](QObject*) { disconnected = true; };
    ASSERT_TRUE(fService->DropUser(QStringLiteral("alice")));
    // The age limit is a minute: only the end of the session can fail it now.
    ASSERT_TRUE(qxtest::WaitFor([&] { return disconnected; }));
    EXPECT_EQ(failed, std::vector<QString>{QStringLiteral("断线前")});
    EXPECT_TRUE(A->PendingRoomMessages.IsEmpty());
    EXPECT_FALSE(fRooms->HasRoom(kRoom));  // the server took A out of its room
    // Sent without a connection: it fails at once instead of waiting for a later session.
    A->SendRoomMessage(kRoom, QString(), QStringLiteral("断线后"), QString());
    EXPECT_EQ(failed.size(), 2u);
    EXPECT_TRUE(A->PendingRoomMessages.IsEmpty());
}

TEST_F(TeamsTest, QueueWithoutKeepAliveIsDroppedAndATurnEnds)
{
    LoginThree();
    TRoomLog a;
    a.Attach(*A);
    fRooms->QueueTimeoutMs = 1000;
    fRooms->MaxSpeakers = 1;
    fRooms->SetSweepInterval(50);
    A->ComeInRoom(kRoom, QString());
    ASSERT_TRUE(qxtest::WaitFor([&] { return fRooms->HasRoom(kRoom); }));
    B->ComeInRoom(kRoom, QString());
    C->ComeInRoom(kRoom, QString());
    ASSERT_TRUE(qxtest::WaitFor([&] { return fRooms->Members(kRoom).size() == 3; }));

    // B speaks; C waits without the keep-alive and loses its place.
    B->RequestRoomTaxis();
    ASSERT_TRUE(qxtest::WaitFor([&] { return fRooms->Speaker(kRoom) == QStringLiteral("bob"); }));
    C->RequestRoomTaxis();
    ASSERT_TRUE(qxtest::WaitFor([&] { return a.Dropped.size() == 1; }));
    EXPECT_EQ(a.Dropped[0], QStringLiteral("carol"));
    EXPECT_EQ(fRooms->Speaker(kRoom), QStringLiteral("bob"));  // a speaker needs no keep-alive

    // C queues again and keeps its place the way the room window does; B's
    // turn of five "minutes" then ends and C is granted the microphone.
    // Nothing answers the keep-alive: C stays connected on its heartbeats.
    QTimer keepAlive;
    QObject::connect(&keepAlive, &QTimer::timeout, [&] { C->SendRoomCheck(); });
    keepAlive.start(100);
    C->RequestRoomTaxis();
    ASSERT_TRUE(qxtest::WaitFor([&] { return a.Queued.size() == 3; }));
    fRooms->MinuteMs = 400;
    ASSERT_TRUE(qxtest::WaitFor([&] { return a.Granted.size() == 2; }));
    EXPECT_EQ(std::get<0>(a.Granted[1]), QStringLiteral("carol"));
    EXPECT_EQ(a.Dropped, (std::vector<QString>{QStringLiteral("carol"), QStringLiteral("bob")}));
    EXPECT_EQ(fRooms->Speaker(kRoom), QStringLiteral("carol"));
}

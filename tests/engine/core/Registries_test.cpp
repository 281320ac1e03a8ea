#include "engine/model/ContactModel.h"
#include "engine/model/QuorvixTeam.h"
#include "EngineFixture.h"

#include "engine/core/QuorvixMessage.h"
#include "engine/core/QuorvixRoomMessage.h"
#include "platform/TickCount.h"
#include "standin/StandinServer.h"

using RegistriesTest = EngineTest;

TEST_F(RegistriesTest, MessageIdsStayUniqueAmongPendingMessages)
{
    auto client = NewClient();
    auto first = std::make_shared<TQuorvixMessage>(QStringLiteral("me"), QStringLiteral("bob"), QString(), QStringLiteral("1"));
    first->MessageID = client->NewMessageID(client->PendingMessages);
    client->PendingMessages.Add(QString::number(first->MessageID), first);
    // Taken right away the tick count is usually the same: the id must differ anyway,
    // and come from a later tick (the pause between tries).
    const uint32_t second = client->NewMessageID(client->PendingMessages);
    EXPECT_NE(second, first->MessageID);
    EXPECT_LT(second - first->MessageID, 60000u);  // a later tick, not a wrapped one
    EXPECT_EQ(first->FromLoginName, QStringLiteral("me"));
    EXPECT_EQ(first->ToLoginName, QStringLiteral("bob"));
}

TEST_F(RegistriesTest, ConnectionEndFailsEveryPendingMessageAndFreesTheRest)
{
    TStandinServer server;
    ASSERT_TRUE(server.Listen(0));
    auto client = NewClient();
    ConnectAndGreet(*client, server.Port());

    auto pending = std::make_shared<TQuorvixMessage>(QStringLiteral("me"), QStringLiteral("bob"), QString(), QStringLiteral("a"));
    client->PendingMessages.Add(QStringLiteral("1"), pending);
    client->ReceivedMessages.Add(QStringLiteral("bob45000.5"), std::make_shared<TQuorvixMessage>(QStringLiteral("bob"), QStringLiteral("me"), QString(), QStringLiteral("b")));
    auto team = std::make_shared<TQuorvixTeam>();
    team->TeamID = 7;
    client->Model().Teams.Add(QStringLiteral("7"), team);
    client->PendingTeamMessages.Add(QStringLiteral("2"), std::make_shared<TQuorvixTeamMessage>(7, QStringLiteral("me"), QString(), QStringLiteral("c")));
    client->PendingRoomMessages.Add(QStringLiteral("3"), std::make_shared<TQuorvixRoomMessage>(QStringLiteral("room"), QString(), QStringLiteral("me"), QString(), QStringLiteral("d")));
    int stateChanges = 0;
    client->OnLoginStateChanged = [&](QObject*) { ++stateChanges; };
    // Nothing that waited for its acknowledgement is dropped without a word:
    // each kind fails with the connection that sent it.
    QStringList failed;
    client->OnSendMessageFailed = [&](QObject*, const std::shared_ptr<TQuorvixMessage>& m) { failed << m->Text; };
    client->OnSendTeamMessageFailed = [&](QObject*, const std::shared_ptr<TQuorvixTeamMessage>& m) { failed << m->Text; };
    client->OnSendRoomMessageFailed = [&](QObject*, const std::shared_ptr<TQuorvixRoomMessage>& m) { failed << m->Text; };

    client->DisconnectServer();
    ASSERT_TRUE(qxtest::WaitFor([&] { return stateChanges == 1; }));
    EXPECT_EQ(client->PendingMessages.Count(), 0);
    EXPECT_EQ(client->ReceivedMessages.Count(), 0);
    EXPECT_EQ(client->PendingTeamMessages.Count(), 0);
    EXPECT_EQ(client->PendingRoomMessages.Count(), 0);
    failed.sort();
    EXPECT_EQ(failed, (QStringList{QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("d")}));
    // A window that still holds a record keeps a valid one.
    EXPECT_EQ(pending->Text, QStringLiteral("a"));
    EXPECT_EQ(pending.use_count(), 1);
}

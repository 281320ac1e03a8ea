// A relayed chat message names its sender twice: the server's word in the
// first field and the client's own claim in the second. Only the server's
// word counts.
#include "ChatFixture.h"

#include "engine/p2p/PeerPacketCodes.h"
#include "engine/protocol/PacketWriter.h"
#include "platform/DayTime.h"

TEST_F(ChatTest, RelayedMessageCannotClaimAnotherSender)
{
    TQuorvixClient& m = NewClient();
    TQuorvixClient& b = NewClient();
    ASSERT_TRUE(LoginAndWait(m, QStringLiteral("mallory")));
    ASSERT_TRUE(LoginAndWait(b, QStringLiteral("bob")));
    CloseListeners(m, false);
    CloseListeners(b, false);
    std::vector<std::shared_ptr<TQuorvixMessage>> got;
    b.OnReceivedMessage = [&](QObject*, const std::shared_ptr<TQuorvixMessage>& msg) { got.push_back(msg); };

    TPacketWriter w(QxPeer::ChatMessage);
    w.WriteShortText(QStringLiteral("bob"), "receiver").WriteShortText(QStringLiteral("alice"), "sender");
    w.WriteCardinal(77).WriteTime(NowDays()).WriteShortText(QString(), "font");
    w.WriteLongText(QStringLiteral("我是 alice"), "text");
    m.SendFrame(w);

    ASSERT_TRUE(qxtest::WaitFor([&] { return !got.empty(); }));
    EXPECT_EQ(got[0]->FromLoginName, QStringLiteral("mallory"));
    EXPECT_EQ(got[0]->ToLoginName.compare(QStringLiteral("bob"), Qt::CaseInsensitive), 0);
    EXPECT_EQ(got[0]->Text, QStringLiteral("我是 alice"));
}

// An acknowledgement clears only a message to the user it came from: a third
// user who guesses the id cannot make the message look delivered.
TEST_F(ChatTest, AcknowledgementFromAnotherUserLeavesTheMessagePending)
{
    auto [pa, pb] = AliceAndBobOnRelay();
    TQuorvixClient& a = *pa;
    TQuorvixClient& b = *pb;
    TQuorvixClient& m = NewClient();
    ASSERT_TRUE(LoginAndWait(m, QStringLiteral("mallory")));
    fChat->Relay().SetFault(QxPeer::ChatMessage, TRelayFault::Drop);
    BoxFor(a, QStringLiteral("bob"))->SendChatMessage(QString(), QStringLiteral("只给 bob"));
    ASSERT_EQ(a.PendingMessages.Count(), 1);
    const uint32_t id = a.PendingMessages.At(0)->MessageID;
    auto ack = [id](TQuorvixClient& from) {
        TPacketWriter w(QxPeer::ChatAck);
        w.WriteShortText(QStringLiteral("alice"), "login").WriteShortText(QStringLiteral("alice"), "login").WriteCardinal(id);
        from.SendFrame(w);
    };

    // Mallory's acknowledgement, then a typing notice behind it on the same
    // connection: once Alice sees the notice, she has handled the acknowledgement.
    ack(m);
    bool typing = false;
    a.OnInputting = [&](QObject*, const QString& login, bool) { typing = login == QStringLiteral("mallory"); };
    TPacketWriter notice(QxPeer::Inputting);
    notice.WriteShortText(QStringLiteral("alice"), "receiver").WriteShortText(QStringLiteral("mallory"), "sender").WriteFlag(true);
    m.SendFrame(notice);
    ASSERT_TRUE(qxtest::WaitFor([&] { return typing; }));
    EXPECT_EQ(a.PendingMessages.Count(), 1);

    ack(b);
    EXPECT_TRUE(qxtest::WaitFor([&] { return a.PendingMessages.Count() == 0; }));
}

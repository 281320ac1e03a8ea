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

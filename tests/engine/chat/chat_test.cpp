// One-to-one chat between two engines through the stand-in server and over
// each kind of direct link, with the retries of unacknowledged messages.
#include "ChatFixture.h"

#include "engine/net/BlockingTCPClient.h"
#include "engine/net/BlockingUDPSocket.h"
#include "engine/p2p/PeerPacketCodes.h"
#include "engine/protocol/PacketReader.h"
#include "engine/protocol/PacketWriter.h"
#include "platform/DayTime.h"
#include "platform/TickCount.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <functional>

namespace {

using Box = TQuorvixPtoPBox;

struct Inbox {
    std::vector<std::shared_ptr<TQuorvixMessage>> Messages;
    void Attach(TQuorvixClient& c)
    {
        c.OnReceivedMessage = [this](QObject*, const std::shared_ptr<TQuorvixMessage>& m) { Messages.push_back(m); };
    }
};

enum class Mode { Relay, OutgoingTCP, AcceptedTCP, UDP };

std::string ModeName(const ::testing::TestParamInfo<Mode>& info)
{
    static const char* const names[] = {"Relay", "OutgoingTCP", "AcceptedTCP", "UDP"};
    return names[int(info.param)];
}

// The test timing with a resend test's resend and give-up ages, in ms.
Timing ResendTiming(int resendAge, int relayResendAge, int failAge)
{
    Timing t = qxloopback::ChatTiming();
    t.ResendAge = resendAge;
    t.RelayResendAge = relayResendAge;
    t.MessageFailAge = failAge;
    return t;
}

}  // namespace

class ChatLinkModeTest : public ChatTest, public ::testing::WithParamInterface<Mode> {};

// Alice sends Bob a message over the link the mode gives; Bob sees it once and
// acknowledges it, Alice's pending record clears, and both agree on the link.
TEST_P(ChatLinkModeTest, MessageArrivesOnceAndIsAcknowledged)
{
    TQuorvixClient& a = NewClient();
    TQuorvixClient& b = NewClient();
    ASSERT_TRUE(LoginAndWait(a, QStringLiteral("alice")));
    ASSERT_TRUE(LoginAndWait(b, QStringLiteral("bob")));
    Inbox inbox;
    inbox.Attach(b);

    uint8_t wantA = Box::lmRelay, wantB = Box::lmRelay;
    std::shared_ptr<Box> boxA;
    switch (GetParam()) {
    case Mode::Relay:
        CloseListeners(a, false);
        CloseListeners(b, false);
        boxA = BoxFor(a, QStringLiteral("bob"));
        break;
    case Mode::OutgoingTCP:
        // Alice has no listener: Bob's request makes Alice connect to him.
        CloseListeners(a, false);
        BoxFor(b, QStringLiteral("alice"));
        wantA = Box::lmOutgoingTCP;
        wantB = Box::lmAcceptedTCP;
        break;
    case Mode::AcceptedTCP:
        CloseListeners(b, false);
        boxA = BoxFor(a, QStringLiteral("bob"));
        wantA = Box::lmAcceptedTCP;
        wantB = Box::lmOutgoingTCP;
        break;
    case Mode::UDP:
        // Both offer listeners that nobody can reach: only UDP gets through.
        CloseListeners(a, true);
        CloseListeners(b, true);
        boxA = BoxFor(a, QStringLiteral("bob"));
        wantA = wantB = Box::lmUDP;
        break;
    }
    auto modeOf = [](TQuorvixClient& c, const QString& peer) {
        const auto user = c.GetUser(peer, false);
        return user->PtoPBox ? int(user->PtoPBox->GetLinkMode()) : -1;
    };
    // On the relay Bob's channel appears only with his acknowledgement.
    const int wantBefore = GetParam() == Mode::Relay ? -1 : wantB;
    ASSERT_TRUE(qxtest::WaitFor([&] {
        return modeOf(a, QStringLiteral("bob")) == wantA && modeOf(b, QStringLiteral("alice")) == wantBefore;
    })) << modeOf(a, QStringLiteral("bob")) << " " << modeOf(b, QStringLiteral("alice"));
    boxA = BoxFor(a, QStringLiteral("bob"));

    std::shared_ptr<TQuorvixMessage> sent;
    a.OnSendedMessage = [&](QObject*, const std::shared_ptr<TQuorvixMessage>& m) { sent = m; };
    boxA->SendChatMessage(QStringLiteral("宋体,9"), QStringLiteral("你好 Bob"));
    ASSERT_TRUE(sent);
    EXPECT_EQ(a.PendingMessages.Count(), 1);
    ASSERT_TRUE(qxtest::WaitFor([&] { return !inbox.Messages.empty() && a.PendingMessages.Count() == 0; }));
    ASSERT_EQ(inbox.Messages.size(), 1u);
    EXPECT_EQ(inbox.Messages[0]->Text, QStringLiteral("你好 Bob"));
    EXPECT_EQ(inbox.Messages[0]->Font, QStringLiteral("宋体,9"));
    EXPECT_EQ(inbox.Messages[0]->FromLoginName, QStringLiteral("alice"));
    EXPECT_DOUBLE_EQ(inbox.Messages[0]->SendTime, sent->SendTime);
    // Only the relay mode puts the message on the server.
    EXPECT_EQ(fChat->Relay().Seen(QxPeer::ChatMessage), GetParam() == Mode::Relay ? 1 : 0);
    EXPECT_EQ(modeOf(a, QStringLiteral("bob")), wantA);
    EXPECT_EQ(modeOf(b, QStringLiteral("alice")), wantB);
}

INSTANTIATE_TEST_SUITE_P(AllLinks, ChatLinkModeTest,
                         ::testing::Values(Mode::Relay, Mode::OutgoingTCP, Mode::AcceptedTCP, Mode::UDP),
                         ModeName);

// Relayed messages dropped: sent at once, sent again from the resend age on,
// given up at the fail age. How often the engine looks at its pending
// messages follows the machine's load, so each step waits for what it
// checks with the next age held back until then.
TEST_F(ChatTest, DroppedMessageIsResentThenFails)
{
    const Timing t = ResendTiming(600000, 900, 600000);
    auto [pa, pb] = AliceAndBobOnRelay(t);
    TQuorvixClient& a = *pa;
    TQuorvixClient& b = *pb;
    Inbox inbox;
    inbox.Attach(b);
    fChat->Relay().SetFault(QxPeer::ChatMessage, TRelayFault::Drop);

    QElapsedTimer clock;
    std::vector<qint64> arrivals;
    auto previous = fServer->OnFrameHandled;
    fServer->OnFrameHandled = [&](TStandinSession& s, uint8_t code) {
        if (previous)
            previous(s, code);
        if (code == QxPeer::ChatMessage)
            arrivals.push_back(clock.elapsed());
    };
    std::shared_ptr<TQuorvixMessage> failed;
    qint64 failedAt = 0;
    a.OnSendMessageFailed = [&](QObject*, const std::shared_ptr<TQuorvixMessage>& m) {
        failed = m;
        failedAt = clock.elapsed();
    };
    clock.start();
    BoxFor(a, QStringLiteral("bob"))->SendChatMessage(QString(), QStringLiteral("lost"));
    // No resend is due yet, so this arrival is the first send.
    ASSERT_TRUE(qxtest::WaitFor([&] { return !arrivals.empty(); }));
    a.Times().ResendAge = 300;
    ASSERT_TRUE(qxtest::WaitFor([&] { return arrivals.size() >= 3; }));
    EXPECT_FALSE(failed);
    EXPECT_GE(arrivals[1], 285);  // Qt's coarse timers may fire up to 5 % early
    a.Times().MessageFailAge = 1800;
    ASSERT_TRUE(qxtest::WaitFor([&] { return bool(failed); }));
    fServer->OnFrameHandled = previous;
    EXPECT_EQ(failed->Text, QStringLiteral("lost"));
    EXPECT_EQ(a.PendingMessages.Count(), 0);
    EXPECT_GE(failedAt, 1800);
    EXPECT_TRUE(inbox.Messages.empty());
}

// A message that a direct link did not get acknowledged goes through the
// server once it is old enough; the direct link stays open.
TEST_F(ChatTest, OldPendingMessageForcesTheRelay)
{
    const Timing t = ResendTiming(300, 900, 60000);
    TQuorvixClient& a = NewClient(t);
    TQuorvixClient& b = NewClient();
    ASSERT_TRUE(LoginAndWait(a, QStringLiteral("alice")));
    ASSERT_TRUE(LoginAndWait(b, QStringLiteral("bob")));
    Inbox inbox;
    inbox.Attach(b);
    CloseListeners(a, false);
    BoxFor(b, QStringLiteral("alice"));
    ASSERT_TRUE(qxtest::WaitFor([&] {
        const auto box = a.GetUser(QStringLiteral("bob"), false)->PtoPBox;
        return box && box->GetLinkMode() == Box::lmOutgoingTCP;
    }));
    const auto box = BoxFor(a, QStringLiteral("bob"));
    // A message written a while ago and never answered on the direct link.
    auto m = std::make_shared<TQuorvixMessage>(QStringLiteral("alice"), QStringLiteral("bob"), QString(),
                                               QStringLiteral("late"));
    m->MessageID = TickCount() - 1000;
    m->SendTime = NowDays();
    a.PendingMessages.Add(QString::number(m->MessageID), m);
    ASSERT_TRUE(qxtest::WaitFor([&] { return a.PendingMessages.Count() == 0; }));
    EXPECT_EQ(box->GetLinkMode(), Box::lmRelay);
    ASSERT_TRUE(box->TCPLink);
    EXPECT_TRUE(box->TCPLink->Connected());
    EXPECT_GE(fChat->Relay().Seen(QxPeer::ChatMessage), 1);
    ASSERT_EQ(inbox.Messages.size(), 1u);
    EXPECT_EQ(inbox.Messages[0]->Text, QStringLiteral("late"));
}

// Frames the server duplicates are shown once and acknowledged each time.
TEST_F(ChatTest, DuplicatedFrameIsShownOnce)
{
    auto [pa, pb] = AliceAndBobOnRelay();
    TQuorvixClient& a = *pa;
    TQuorvixClient& b = *pb;
    Inbox inbox;
    inbox.Attach(b);
    fChat->Relay().SetFault(QxPeer::ChatMessage, TRelayFault::Duplicate);
    BoxFor(a, QStringLiteral("bob"))->SendChatMessage(QString(), QStringLiteral("twice"));
    ASSERT_TRUE(qxtest::WaitFor(
        [&] { return fChat->Relay().Seen(QxPeer::ChatAck) == 2 && a.PendingMessages.Count() == 0; }));
    EXPECT_EQ(fChat->Relay().Delivered(QxPeer::ChatMessage), 2);
    EXPECT_EQ(inbox.Messages.size(), 1u);
}

// A message the receiver could not keep (history and its queue both refused
// it) is not acknowledged; the sender's resend is a new arrival, and only the
// kept copy is acknowledged.
TEST_F(ChatTest, MessageNotKeptIsNotAcknowledgedAndComesAgain)
{
    const Timing t = ResendTiming(300, 300, 600000);
    auto [pa, pb] = AliceAndBobOnRelay(t);
    TQuorvixClient& a = *pa;
    TQuorvixClient& b = *pb;
    std::vector<std::shared_ptr<TQuorvixMessage>> arrived;
    int acksWhenKept = -1;
    b.OnReceivedMessage = [&](QObject*, const std::shared_ptr<TQuorvixMessage>& m) {
        arrived.push_back(m);
        if (arrived.size() == 1)
            m->Unkept = true;
        else
            acksWhenKept = fChat->Relay().Seen(QxPeer::ChatAck);
    };
    BoxFor(a, QStringLiteral("bob"))->SendChatMessage(QString(), QStringLiteral("keep me"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return a.PendingMessages.Count() == 0; }));
    ASSERT_EQ(arrived.size(), 2u);
    EXPECT_EQ(arrived[1]->Text, QStringLiteral("keep me"));
    EXPECT_EQ(acksWhenKept, 0);
    EXPECT_TRUE(qxtest::WaitFor([&] { return fChat->Relay().Seen(QxPeer::ChatAck) == 1; }));
}

// Two messages whose times print alike are two messages when their ids differ.
TEST_F(ChatTest, SameTimeDifferentIdsAreTwoMessages)
{
    TQuorvixClient& a = NewClient();
    TQuorvixClient& b = NewClient();
    ASSERT_TRUE(LoginAndWait(a, QStringLiteral("alice")));
    ASSERT_TRUE(LoginAndWait(b, QStringLiteral("bob")));
    Inbox inbox;
    inbox.Attach(b);
    const double when = NowDays();
    for (uint32_t id : {7u, 8u, 8u}) {
        TPacketWriter w(QxPeer::ChatMessage);
        w.WriteShortText(QStringLiteral("bob"), "receiver").WriteShortText(QStringLiteral("alice"), "sender");
        w.WriteCardinal(id).WriteTime(when).WriteShortText(QString(), "font").WriteLongText(QStringLiteral("x"), "text");
        a.SendFrame(w);
    }
    ASSERT_TRUE(qxtest::WaitFor([&] { return fChat->Relay().Seen(QxPeer::ChatAck) == 3; }));
    EXPECT_EQ(inbox.Messages.size(), 2u);
}

// Each message acknowledged before the next is sent: many fall in one
// millisecond, and none may take the id of one already acknowledged.
TEST_F(ChatTest, BackToBackMessagesAreAllShown)
{
    auto [pa, pb] = AliceAndBobOnRelay();
    TQuorvixClient& a = *pa;
    Inbox inbox;
    inbox.Attach(*pb);
    const auto box = BoxFor(a, QStringLiteral("bob"));
    constexpr int kCount = 300;
    std::vector<uint32_t> ids;
    a.OnSendedMessage = [&](QObject*, const std::shared_ptr<TQuorvixMessage>& m) { ids.push_back(m->MessageID); };
    for (int i = 0; i < kCount; ++i) {
        box->SendChatMessage(QString(), QString::number(i));
        ASSERT_TRUE(qxtest::WaitFor([&] { return a.PendingMessages.Count() == 0; })) << i;
    }
    ASSERT_TRUE(qxtest::WaitFor([&] { return inbox.Messages.size() == size_t(kCount); }))
        << inbox.Messages.size() << " of " << kCount;
    ASSERT_EQ(ids.size(), size_t(kCount));
    EXPECT_TRUE(std::adjacent_find(ids.begin(), ids.end(), std::greater_equal<uint32_t>()) == ids.end());
    EXPECT_EQ(inbox.Messages.back()->Text, QString::number(kCount - 1));
}

TEST_F(ChatTest, TypingNudgeAndFaceRequestReachThePeer)
{
    TQuorvixClient& a = NewClient();
    TQuorvixClient& b = NewClient();
    ASSERT_TRUE(LoginAndWait(a, QStringLiteral("alice")));
    ASSERT_TRUE(LoginAndWait(b, QStringLiteral("bob")));
    QString typingFrom, shakeFrom, faceFrom, faceMd5;
    bool typing = false;
    b.OnInputting = [&](QObject*, const QString& login, bool on) {
        typingFrom = login;
        typing = on;
    };
    b.OnShakeWindow = [&](QObject*, const QString& login) { shakeFrom = login; };
    b.OnPleaseSendFaceToMe = [&](QObject*, const QString& login, const QString& md5) {
        faceFrom = login;
        faceMd5 = md5;
    };
    const auto box = BoxFor(a, QStringLiteral("bob"));
    box->SendInputting(true);
    box->SendShakeWindow();
    const QString md5 = QStringLiteral("0123456789abcdef0123456789abcdef");
    a.RequestFace(QStringLiteral("bob"), md5);
    ASSERT_TRUE(qxtest::WaitFor([&] { return !typingFrom.isEmpty() && !shakeFrom.isEmpty() && !faceFrom.isEmpty(); }));
    EXPECT_EQ(typingFrom, QStringLiteral("alice"));
    EXPECT_TRUE(typing);
    EXPECT_EQ(shakeFrom, QStringLiteral("alice"));
    EXPECT_EQ(faceFrom, QStringLiteral("alice"));
    EXPECT_EQ(faceMd5, md5);
    EXPECT_THROW(a.RequestFace(QStringLiteral("bob"), QStringLiteral("short")), std::exception);
}

// 10,000 messages under ever new sender names: Bob keeps a bounded number of
// keys, makes no records or channels for them; a blacklisted sender never
// reaches an event and leaves nothing behind.
TEST_F(ChatTest, FloodStaysBoundedAndBlacklistIsSilent)
{
    Timing t = FastTiming();
    t.ReceivedMessagesLimit = 500;
    TQuorvixClient& m = NewClient();
    TQuorvixClient& b = NewClient(t);
    ASSERT_TRUE(LoginAndWait(m, QStringLiteral("mallory")));
    ASSERT_TRUE(LoginAndWait(b, QStringLiteral("bob")));
    CloseListeners(m, false);
    CloseListeners(b, false);
    Inbox inbox;
    inbox.Attach(b);
    const int kFlood = 10000;
    const double when = NowDays();
    for (int i = 0; i < kFlood; ++i) {
        TPacketWriter w(QxPeer::ChatMessage);
        w.WriteShortText(QStringLiteral("bob"), "receiver").WriteShortText(QStringLiteral("x%1").arg(i), "sender");
        w.WriteCardinal(uint32_t(i + 1)).WriteTime(when).WriteShortText(QString(), "font");
        w.WriteLongText(QStringLiteral("flood"), "text");
        m.SendFrame(w);
        // The server runs on this thread too: let it read before the socket fills.
        if ((i + 1) % 500 == 0) {
            ASSERT_TRUE(qxtest::WaitFor([&] { return fChat->Relay().Seen(QxPeer::ChatMessage) >= i + 1; }));
        }
    }
    ASSERT_TRUE(qxtest::WaitFor([&] { return int(inbox.Messages.size()) == kFlood; }, 60000));
    EXPECT_LE(b.ReceivedMessages.Count(), 500);
    EXPECT_EQ(b.Model().OtherUsers.Count(), 0);
    EXPECT_EQ(b.PtoPBoxes.Count(), 0);

    b.Model().Blacklist.Add(QStringLiteral("mallory"), std::make_shared<TQuorvixUser>(QStringLiteral("mallory"), &b));
    inbox.Messages.clear();
    const int before = b.ReceivedMessages.Count();
    bool shaken = false;
    b.OnShakeWindow = [&](QObject*, const QString&) { shaken = true; };
    const auto box = BoxFor(m, QStringLiteral("bob"));
    box->SendShakeWindow();
    box->SendChatMessage(QString(), QStringLiteral("from the blacklist"));
    // Still acknowledged, so the sender stops retrying; never shown, never kept.
    ASSERT_TRUE(qxtest::WaitFor([&] { return m.PendingMessages.Count() == 0; }));
    EXPECT_TRUE(inbox.Messages.empty());
    EXPECT_FALSE(shaken);
    EXPECT_EQ(b.ReceivedMessages.Count(), before);
}

// A message to a user who is offline is delivered at his next login.
TEST_F(ChatTest, OfflineMessageArrivesAtNextLogin)
{
    TQuorvixClient& a = NewClient();
    ASSERT_TRUE(LoginAndWait(a, QStringLiteral("alice")));
    CloseListeners(a, false);
    BoxFor(a, QStringLiteral("bob"))->SendChatMessage(QString(), QStringLiteral("while you were out"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return fChat->OfflineMessages().Count(QStringLiteral("bob")) == 1; }));
    TQuorvixClient& b = NewClient();
    Inbox inbox;
    inbox.Attach(b);
    ASSERT_TRUE(LoginAndWait(b, QStringLiteral("bob")));
    ASSERT_TRUE(qxtest::WaitFor([&] { return inbox.Messages.size() == 1 && a.PendingMessages.Count() == 0; }));
    EXPECT_EQ(inbox.Messages[0]->Text, QStringLiteral("while you were out"));
    EXPECT_EQ(inbox.Messages[0]->FromLoginName, QStringLiteral("alice"));
    EXPECT_EQ(fChat->OfflineMessages().Count(QStringLiteral("bob")), 0);
}

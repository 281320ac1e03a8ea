// Chat messages for an offline user survive a restart of the stand-in and
// reach the user once, in order, at the next login.
#include "ChatFixture.h"

#include "engine/protocol/CommandCodes.h"
#include "standin/store/OfflineMessageStore.h"

namespace {

class OfflineStoreTest : public ChatTest {
protected:
    // Stops the stand-in, if running, and starts it on the same data folder
    // with its database on disk, as qxstandin keeps it.
    void StartStandin(bool seed)
    {
        DropServer();
        const QString data = fTemp.path() + QStringLiteral("/server");
        ASSERT_TRUE(QDir().mkpath(data));
        fServer = std::make_unique<TStandinServer>(data);
        fStore = std::make_unique<TAccountStore>(QDir(data).filePath(QStringLiteral("accounts.sqlite")));
        MakeServices();
        ASSERT_TRUE(fServer->Listen(0));
        if (!seed)
            return;
        for (const char* login : {"alice", "bob"}) {
            TAccountStore::Account a;
            a.Login = a.DisplayName = QString::fromLatin1(login);
            fStore->AddAccount(a, QStringLiteral("pw"));
            fStore->AddGroup(a.Login, QStringLiteral("1"), QStringLiteral("我的好友"));
        }
        fStore->AddFriend(QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("1"));
        fStore->AddFriend(QStringLiteral("bob"), QStringLiteral("alice"), QStringLiteral("1"));
    }
};

TEST_F(OfflineStoreTest, WaitingMessagesSurviveRestartAndArriveOnceInOrder)
{
    StartStandin(true);
    TQuorvixClient& a = NewClient();
    ASSERT_TRUE(LoginAndWait(a, QStringLiteral("alice")));
    CloseListeners(a, false);
    const auto box = BoxFor(a, QStringLiteral("bob"));
    box->SendChatMessage(QString(), QStringLiteral("first"));
    box->SendChatMessage(QString(), QStringLiteral("第二条"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return fChat->OfflineMessages().Count(QStringLiteral("bob")) == 2; }));

    fClients.clear();
    StartStandin(false);
    EXPECT_EQ(fChat->OfflineMessages().Count(QStringLiteral("Bob")), 2);
    // Tests replace this callback freely; delivery must not hang on it.
    int frames = 0;
    fServer->OnFrameHandled = [&](TStandinSession&, uint8_t) { ++frames; };

    TQuorvixClient& b = NewClient();
    std::vector<std::shared_ptr<TQuorvixMessage>> inbox;
    b.OnReceivedMessage = [&](QObject*, const std::shared_ptr<TQuorvixMessage>& m) { inbox.push_back(m); };
    ASSERT_TRUE(LoginAndWait(b, QStringLiteral("bob")));
    ASSERT_TRUE(qxtest::WaitFor([&] { return inbox.size() >= 2; }));
    EXPECT_GT(frames, 0);
    EXPECT_EQ(fChat->OfflineMessages().Count(QStringLiteral("bob")), 0);

    // A live message after them: a repeat of either would have come first.
    TQuorvixClient& a2 = NewClient();
    ASSERT_TRUE(LoginAndWait(a2, QStringLiteral("alice")));
    CloseListeners(a2, false);
    CloseListeners(b, false);
    BoxFor(a2, QStringLiteral("bob"))->SendChatMessage(QString(), QStringLiteral("live"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return inbox.size() >= 3; }));
    ASSERT_EQ(inbox.size(), 3u);
    EXPECT_EQ(inbox[0]->Text, QStringLiteral("first"));
    EXPECT_EQ(inbox[1]->Text, QStringLiteral("第二条"));
    EXPECT_EQ(inbox[2]->Text, QStringLiteral("live"));
    for (const auto& m : inbox)
        EXPECT_EQ(m->FromLoginName, QStringLiteral("alice"));
}

// The store keeps a message until it is removed, and keeps the order and
// the bytes of each one across a reopening of the database.
TEST(OfflineMessageStoreTest, KeepsOrderAndBytesUntilRemoved)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("accounts.sqlite"));
    const QByteArray binary("\x00\x01\xff\x7f", 4);
    {
        TAccountStore accounts(file);
        TOfflineMessageStore store(accounts);
        store.Add(QStringLiteral("Bob"), {QxCmd::ChatMessage, QStringLiteral("alice"), binary});
        store.Add(QStringLiteral("carol"), {QxCmd::ChatMessage, QStringLiteral("alice"), "other"});
        store.Add(QStringLiteral("bob"), {QxCmd::ChatMessage, QStringLiteral("卡尔"), "second"});
    }
    TAccountStore accounts(file);
    TOfflineMessageStore store(accounts);
    auto waiting = store.WaitingFor(QStringLiteral("BOB"));
    ASSERT_EQ(waiting.size(), 2u);
    EXPECT_EQ(waiting[0].Packet.Code, QxCmd::ChatMessage);
    EXPECT_EQ(waiting[0].Packet.Sender, QStringLiteral("alice"));
    EXPECT_EQ(waiting[0].Packet.Rest, binary);
    EXPECT_EQ(waiting[1].Packet.Sender, QStringLiteral("卡尔"));
    EXPECT_EQ(waiting[1].Packet.Rest, QByteArray("second"));
    // Reading them takes nothing away; removing one leaves the other.
    EXPECT_EQ(store.Count(QStringLiteral("bob")), 2);
    store.Remove(waiting[0].Seq);
    waiting = store.WaitingFor(QStringLiteral("bob"));
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].Packet.Rest, QByteArray("second"));
    EXPECT_EQ(store.Count(QStringLiteral("carol")), 1);
}

}  // namespace

// Two engines exchange a message through the stand-in; each side writes it
// to its own history as the main window does, and reads it back intact.
#include "engine/chat/ChatFixture.h"

#include "chat/history/QuorvixDBHistory.h"
#include "suite/text/FontText.h"

#include "engine/core/QuorvixMessage.h"

// Alice's store records a message when she sends it, and Bob's when he receives it. Both stores
// must then return the same row with sender alice and receiver bob.
TEST_F(ChatTest, BothSidesStoreTheMessageAndReadItBack)
{
    // pa and pb own the two clients for the whole test; the references below are only shorthand
    // for them.
    auto [pa, pb] = AliceAndBobOnRelay();
    TQuorvixClient& alice = *pa;
    TQuorvixClient& bob = *pb;

    auto openStore = [this](TQuorvixClient& client, const QString& user) {
        const QString file = fTemp.filePath(user + QStringLiteral("/MessageHistory.DAT"));
        EXPECT_TRUE(QDir().mkpath(fTemp.filePath(user)));
        EXPECT_TRUE(QFile::copy(QStringLiteral(QX_HISTORY_TEMPLATE), file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        auto store = std::make_unique<TQuorvixDBHistory>(client);
        store->SetLogFolder(fTemp.path());
        store->Open(file);
        return store;
    };
    auto aliceStore = openStore(alice, QStringLiteral("alice"));
    auto bobStore = openStore(bob, QStringLiteral("bob"));
    EXPECT_NE(aliceStore->HistoryKey(), bobStore->HistoryKey());

    alice.OnSendedMessage = [&](QObject*, const std::shared_ptr<TQuorvixMessage>& m) {
        aliceStore->AddMessage(-1, m->FromLoginName, m->ToLoginName, m->SendTime, m->Font, m->Text);
    };
    int received = 0;
    bob.OnReceivedMessage = [&](QObject*, const std::shared_ptr<TQuorvixMessage>& m) {
        // Bob stores his own login as the receiver, not m->ToLoginName.
        bobStore->AddMessage(-1, m->FromLoginName, bob.LoginedUserName(), m->SendTime, m->Font, m->Text);
        ++received;
    };

    // The font name and the text hold non-ASCII characters, quotes and SQL-like words, so the test
    // covers both the font line and how values are stored.
    TFontRec font;
    font.Name = QStringLiteral("微软雅黑");
    font.Size = 11;
    font.Style = fsBold | fsUnderline;
    font.Color = 0x00FF8000;
    const QString text = QStringLiteral("你好 Bob, it's 'me' -- SELECT 1;");
    BoxFor(alice, QStringLiteral("bob"))->SendChatMessage(FontToString(font), text);
    // The wait ends only when Bob has received exactly once and Alice has nothing left pending.
    ASSERT_TRUE(qxtest::WaitFor([&] { return received == 1 && alice.PendingMessages.Count() == 0; }));

    for (TQuorvixDBHistory* store : {aliceStore.get(), bobStore.get()}) {
        SCOPED_TRACE(store->DatabaseFile().toStdString());
        // A nonzero fifth argument reads that many of the newest rows, so 10 fetches everything
        // here.
        const auto latest = store->GetMessagesPage(-1, QStringLiteral("alice"), QStringLiteral("bob"), 0, 10, 0, 0);
        ASSERT_EQ(latest.List.size(), 1u);
        const TMessageSearchResult& m = latest.List[0];
        EXPECT_EQ(m.Message, text);
        EXPECT_EQ(m.Sender, QStringLiteral("alice"));
        EXPECT_EQ(m.Receiver, QStringLiteral("bob"));
        TFontRec read;
        StringToFont(m.Font, read);
        EXPECT_EQ(read, font);
        EXPECT_GT(m.SendDateTime, 40000.0);
        // For each owner, the list of recent contacts is just the other party.
        EXPECT_EQ(store->GetRecentContacts(store == aliceStore.get() ? QStringLiteral("alice") : QStringLiteral("bob")),
                  QStringList{store == aliceStore.get() ? QStringLiteral("bob") : QStringLiteral("alice")});
    }
    // The callbacks capture the stores and the counter by reference. They are cleared before those
    // locals are destroyed, so no later event can reach them.
    alice.OnSendedMessage = nullptr;
    bob.OnReceivedMessage = nullptr;
}

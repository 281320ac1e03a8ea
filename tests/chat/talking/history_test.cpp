// A message between two messengers lands in each side's own history store
// by the program's arrival road, and reads back intact: font, quotes, the
// sender and receiver columns, the recent contacts.
#include "TalkingFixture.h"

#include "suite/text/FontText.h"

// Sends one chat message from alice to bob through the peer box and waits until each messenger's
// own history store holds it, then reads it back from both. The text mixes Chinese, quotes and
// SQL-like text, and the font must come back equal through FontToString and StringToFont. Each
// store lists the other person as its recent contact.
TEST_F(TalkingTest, BothSidesStoreTheMessageAndReadItBack)
{
    TTestMessenger& a = Messenger(QStringLiteral("alice"));
    TTestMessenger& b = Messenger(QStringLiteral("bob"));
    ASSERT_TRUE(SeesOnline(a, {QStringLiteral("bob")}));
    EXPECT_NE(a.fHistory->HistoryKey(), b.fHistory->HistoryKey());

    TFontRec font;
    font.Name = QStringLiteral("微软雅黑");
    font.Size = 11;
    font.Style = fsBold | fsUnderline;
    font.Color = 0x00FF8000;
    const QString text = QStringLiteral("你好 Bob, it's 'me' -- SELECT 1;");
    a.fClient.FindUser(QStringLiteral("bob"))->GetPtoPBox()->SendChatMessage(FontToString(font), text);
    auto stored = [](TTestMessenger& m) {
        return m.fHistory->GetMessagesPage(-1, QStringLiteral("alice"), QStringLiteral("bob"), 0, 10, 0, 0).List;
    };
    ASSERT_TRUE(qxtest::WaitFor([&] { return stored(a).size() == 1 && stored(b).size() == 1; }));

    for (TTestMessenger* m : {&a, &b}) {
        SCOPED_TRACE(m->fHistory->DatabaseFile().toStdString());
        const auto list = stored(*m);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].Message, text);
        EXPECT_EQ(list[0].Sender, QStringLiteral("alice"));
        EXPECT_EQ(list[0].Receiver, QStringLiteral("bob"));
        TFontRec read;
        StringToFont(list[0].Font, read);
        EXPECT_EQ(read, font);
        EXPECT_GT(list[0].SendDateTime, 40000.0);
    }
    EXPECT_EQ(a.fHistory->GetRecentContacts(QStringLiteral("alice")), QStringList{QStringLiteral("bob")});
    EXPECT_EQ(b.fHistory->GetRecentContacts(QStringLiteral("bob")), QStringList{QStringLiteral("alice")});
}

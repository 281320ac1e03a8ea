// Frames damaged on the way name logins and files that no account or request
// has: they leave no message, blacklist entry, stranger or file behind.
#include "ContactsFixture.h"

#include "engine/model/PlausibleLogin.h"
#include "engine/protocol/PacketWriter.h"
#include "platform/DayTime.h"

namespace {

TEST(PlausibleLoginTest, AccountsAreLettersDigitsAndAFewMarks)
{
    const QString replacement(QChar(0xFFFD));
    const struct {
        QString Login;
        bool Plausible;
    } cases[] = {
        {QStringLiteral("alice"), true},
        {QStringLiteral("10001"), true},
        {QStringLiteral("张三"), true},
        {QStringLiteral("a.b@c-d_e"), true},
        {QString(64, QLatin1Char('a')), true},
        {QString(), false},
        {QStringLiteral("a b"), false},
        {QStringLiteral("a\x01"), false},
        {QStringLiteral("ab") + replacement, false},
        {QStringLiteral("../x"), false},
        {QStringLiteral("a\"b"), false},
        {QString(65, QLatin1Char('a')), false},
        {QString(33, QChar(0x4E2D)), false},  // 66 bytes in CP936
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Login.toStdString());
        EXPECT_EQ(IsPlausibleLogin(c.Login), c.Plausible);
    }
}

TEST_F(ContactsTest, FramesNamingNoAccountLeaveNothingBehind)
{
    TQuorvixClient& a = NewClient();
    // The frames go in after the login's own blacklist and web tabs.
    bool settled = false;
    a.OnGetWebTabs = [&](QObject*, int, const std::vector<TWebTabRecord>&) { settled = true; };
    ASSERT_TRUE(LoginAndWait(a, QStringLiteral("alice"), QStringLiteral("secret")));
    ASSERT_TRUE(qxtest::WaitFor([&] { return settled; }));
    const QString garbage = QStringLiteral("\x03") + QChar(0xFFFD) + QStringLiteral("k x");
    QStringList senders;
    a.OnReceivedMessage = [&](QObject*, const std::shared_ptr<TQuorvixMessage>& m) { senders << m->FromLoginName; };
    QStringList typing;
    a.OnInputting = [&](QObject*, const QString& login, bool) { typing << login; };
    TStandinSession* session = fService->OnlineSession(QStringLiteral("alice"));
    ASSERT_TRUE(session);
    auto message = [](const QString& from) {
        return TPacketWriter(QxCmd::ChatMessage)
            .WriteShortText(from, "sender")
            .WriteShortText(from, "claim")
            .WriteCardinal(5)
            .WriteTime(NowDays())
            .WriteShortText(QString(), "font")
            .WriteLongText(QStringLiteral("hi"), "text");
    };
    session->Send(message(garbage));
    session->Send(TPacketWriter(QxCmd::TypingNotice).WriteShortText(garbage, "to").WriteShortText(garbage, "from").WriteByte(1));
    session->Send(TPacketWriter(QxCmd::Blacklist)
                      .WriteSmallInt(1)
                      .WriteWord(0)
                      .WriteWord(0)
                      .WriteTextToEnd(QStringLiteral("erin\n") + garbage, "logins"));
    session->Send(TPacketWriter(QxCmd::AddedToBlacklist).WriteShortText(garbage, "login"));
    session->Send(TPacketWriter(QxCmd::FileOffer)
                      .WriteShortText(QStringLiteral("garbage.bin"), "name")
                      .WriteInt64(4, "size")
                      .WriteInteger(9, "sender"));
    // A message from a real account behind them shows they were read.
    session->Send(message(QStringLiteral("dave")));
    ASSERT_TRUE(qxtest::WaitFor([&] { return !senders.isEmpty(); }));
    EXPECT_EQ(senders, QStringList{QStringLiteral("dave")});
    EXPECT_TRUE(typing.isEmpty());
    EXPECT_EQ(a.Model().Blacklist.Count(), 1);
    EXPECT_TRUE(a.Model().Blacklist.Contains(QStringLiteral("erin")));
    EXPECT_EQ(QDir(a.Settings().Folders().GetDownloadFilesFolder()).entryList(QDir::Files | QDir::Hidden),
              QStringList());
    // Nothing makes a record of the login afterwards either.
    EXPECT_THROW(a.GetUser(garbage, true), std::exception);
    EXPECT_EQ(a.Model().Strangers.Count(), 0);
}

TEST_F(ContactsTest, AGarbageStrangerKeptByAnEarlierSessionIsDropped)
{
    TQuorvixClient& a = LoggedIn(QStringLiteral("alice"), QStringLiteral("secret"));
    a.GetUser(QStringLiteral("dave"), true);
    const QString file = TUserFolders::ResolvePath(a.Settings().Folders().GetUserFolder(), TClientSettings::StrangersFileName);
    a.Logout();
    ASSERT_TRUE(qxtest::WaitFor([&] { return !a.Connected(); }));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray xml = f.readAll();
    f.close();
    ASSERT_TRUE(xml.contains("dave"));
    xml.replace("</Strangers>", "<StrangerMember>a b</StrangerMember><StrangerMember>x/../y</StrangerMember></Strangers>");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(xml);
    f.close();
    ASSERT_TRUE(LoginAndWait(a, QStringLiteral("alice"), QStringLiteral("secret")));
    EXPECT_EQ(a.Model().Strangers.Count(), 1);
    EXPECT_TRUE(a.Model().Strangers.Contains(QStringLiteral("dave")));
}

}  // namespace

// Frames damaged on the way name logins and files that no account or request
// has: they leave no message, blacklist entry, stranger or file behind.
#include "ContactsFixture.h"

#include "engine/model/PlausibleLogin.h"
#include "engine/protocol/PacketWriter.h"
#include "platform/AnsiText.h"
#include "platform/DayTime.h"
#include "tests/support/ServerFrames.h"

#include <QtGlobal>

namespace {

// Log lines, captured while a test runs.
class TCapturedLog {
public:
    // Keeps the handler it replaces and points the static sLines at this instance's list. A Qt
    // message handler is a plain function with no user data, so the static is how Handle finds the
    // list. A second live instance would redirect sLines, and the first one's destructor would
    // then clear it.
    TCapturedLog() { fPrevious = qInstallMessageHandler(&TCapturedLog::Handle); sLines = &fLines; }
    // Restores the earlier handler and clears sLines, so later messages are neither captured nor
    // written through a dangling pointer.
    ~TCapturedLog()
    {
        qInstallMessageHandler(fPrevious);
        sLines = nullptr;
    }
    // Returns every captured line containing part, in the order logged. Tests compare the whole
    // list, which shows that each drop is logged once.
    QStringList Containing(const QString& part) const { return fLines.filter(part); }

private:
    // Records every message type alike, and records nothing when no instance is alive.
    static void Handle(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        if (sLines)
            sLines->append(text);
    }
    static inline QStringList* sLines = nullptr;
    QStringList fLines;
    QtMessageHandler fPrevious;
};

// The table pins the login rules case by case. All-digit logins pass at 11 digits and fail at 12.
// A digit-led login holding a letter (100F2) fails where a letter-led one (K0002) passes. Names
// with . @ - _ pass, but one starting with _ fails. 64 characters pass and 65 fail. The cases with
// spaces, control characters, U+FFFD, CJK, quotes or slashes all fail.
TEST(PlausibleLoginTest, AccountNumbersOrNamesTheServerAllows)
{
    const QString replacement(QChar(0xFFFD));
    const struct {
        QString Login;
        bool Plausible;
    } cases[] = {
        {QStringLiteral("alice"), true},
        {QStringLiteral("10001"), true},
        {QStringLiteral("12345678901"), true},
        {QStringLiteral("a.b@c-d_e"), true},
        {QStringLiteral("K0002"), true},  // a well-formed name: a damaged byte can make one
        {QString(64, QLatin1Char('a')), true},
        {QStringLiteral("123456789012"), false},
        {QStringLiteral("100F2"), false},
        {QStringLiteral("1") + replacement + QStringLiteral("002"), false},
        {QStringLiteral("张三"), false},
        {QStringLiteral("_x"), false},
        {QString(), false},
        {QStringLiteral("a b"), false},
        {QStringLiteral("a\x01"), false},
        {QStringLiteral("ab") + replacement, false},
        {QStringLiteral("../x"), false},
        {QStringLiteral("a\"b"), false},
        {QString(65, QLatin1Char('a')), false},
    };
    for (const auto& c : cases) {
        // Names the failing login in the test output, since the loop would otherwise report only
        // the line.
        SCOPED_TRACE(c.Login.toStdString());
        EXPECT_EQ(IsPlausibleLogin(c.Login), c.Plausible);
    }
    // IsDecodedText accepts CJK, tab, CR and LF, but rejects 0x01 and text that FromAnsi could not
    // decode.
    EXPECT_TRUE(IsDecodedText(QStringLiteral("张三 a\tb\r\n")));
    EXPECT_FALSE(IsDecodedText(FromAnsi(QByteArray("NON\xFF\x80"))));
    EXPECT_FALSE(IsDecodedText(QStringLiteral("a\x01")));
}

// The place in the log line is the program's own Chinese, not its UTF-8
// bytes read as Latin-1.
TEST(PlausibleLoginTest, TheDropIsLoggedOnceInChinese)
{
    TCapturedLog log;
    EXPECT_FALSE(AcceptLogin(QStringLiteral("a b"), "加入黑名单"));
    EXPECT_FALSE(AcceptRecord(QStringLiteral("bob"), {QStringLiteral("ok"), FromAnsi(QByteArray("\xFF"))}, "用户资料"));
    // Exact list equality checks that each drop is logged once, and that the place passed in
    // follows the reason in the line.
    EXPECT_EQ(log.Containing(QStringLiteral("丢弃了")),
              (QStringList{QStringLiteral("丢弃了登录名无效的记录（加入黑名单）：a b"),
                           QStringLiteral("丢弃了文字无法解码的记录（用户资料）：bob")}));
}

TEST_F(ContactsTest, FramesNamingNoAccountLeaveNothingBehind)
{
    TQuorvixClient& a = NewClient();
    // The frames go in after the login's own blacklist and web tabs.
    bool settled = false;
    a.OnGetWebTabs = [&](QObject*, int, const std::vector<TWebTabRecord>&) { settled = true; };
    ASSERT_TRUE(LoginAndWait(a, QStringLiteral("alice"), QStringLiteral("secret")));
    ASSERT_TRUE(qxtest::WaitFor([&] { return settled; }));
    // One login that breaks several rules at once: a control character, U+FFFD and a space.
    const QString garbage = QStringLiteral("\x03") + QChar(0xFFFD) + QStringLiteral("k x");
    QStringList senders;
    a.OnReceivedMessage = [&](QObject*, const std::shared_ptr<TQuorvixMessage>& m) { senders << m->FromLoginName; };
    QStringList typing;
    a.OnInputting = [&](QObject*, const QString& login, bool) { typing << login; };
    TStandinSession* session = fService->OnlineSession(QStringLiteral("alice"));
    ASSERT_TRUE(session);
    auto message = [](const QString& from) { return qxtest::ChatMessageFrame(from, "hi", 5, NowDays()); };
    session->Send(message(garbage));
    // A typing notice that names the garbage login at both ends; typing must stay empty.
    session->Send(TPacketWriter(QxCmd::TypingNotice).WriteShortText(garbage, "to").WriteShortText(garbage, "from").WriteByte(1));
    // A blacklist listing one real account and the garbage login. Only erin is kept, so a bad
    // entry is dropped alone rather than the whole frame.
    session->Send(TPacketWriter(QxCmd::Blacklist)
                      .WriteSmallInt(1)
                      .WriteWord(0)
                      .WriteWord(0)
                      .WriteTextToEnd(QStringLiteral("erin\n") + garbage, "logins"));
    session->Send(TPacketWriter(QxCmd::AddedToBlacklist).WriteShortText(garbage, "login"));
    // A file offer whose sender number matches no account or request. The download folder, hidden
    // files included, must stay empty.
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
    // GetUser threw above, so the garbage login was not added as a stranger on the way.
    EXPECT_EQ(a.Model().Strangers.Count(), 0);
}

// Frames a middle damaged: a contact's name cut inside a character, a
// message whose text does not decode, senders whose login lost a digit. No
// record changes, nothing reaches a window, and each drop is logged once.
TEST_F(ContactsTest, DamagedFramesChangeNoRecordAndShowNothing)
{
    TQuorvixClient& a = NewClient();
    bool settled = false;
    a.OnGetWebTabs = [&](QObject*, int, const std::vector<TWebTabRecord>&) { settled = true; };
    ASSERT_TRUE(LoginAndWait(a, QStringLiteral("alice"), QStringLiteral("secret")));
    ASSERT_TRUE(qxtest::WaitFor([&] { return settled; }));
    // These pointers are the model's own records. Comparing their names after the frames shows the
    // same objects were left unchanged.
    const auto bob = a.Model().Friends.Find(QStringLiteral("bob"));
    const auto carol = a.Model().Friends.Find(QStringLiteral("carol"));
    ASSERT_TRUE(bob && carol);
    const QString bobName = bob->DisplayName;
    const QString carolName = carol->DisplayName;
    QStringList senders;
    a.OnReceivedMessage = [&](QObject*, const std::shared_ptr<TQuorvixMessage>& m) { senders << m->FromLoginName; };
    TStandinSession* session = fService->OnlineSession(QStringLiteral("alice"));
    ASSERT_TRUE(session);
    // The same damaged bytes serve as a display name, a profile field and a message text, so each
    // decode path must drop its record.
    const QByteArray damaged("NON\xFF\x80(10002)");
    auto message = [](const QString& from, const QByteArray& text) {
        return qxtest::ChatMessageFrame(from, text, 7, NowDays());
    };
    TCapturedLog log;
    session->Send(TPacketWriter(QxCmd::ContactDisplayName)
                      .WriteShortText(QStringLiteral("bob"), "login")
                      .WriteShortBytes(damaged, "name")
                      .WriteShortText(QString(), "watchword"));
    session->Send(qxtest::UserInformationFrame(QStringLiteral("carol"), damaged));
    // bob is a real account, so this message is dropped for its text alone.
    session->Send(message(QStringLiteral("bob"), damaged));
    session->Send(message(QStringLiteral("100F2"), "hi"));
    // 1O002 has a letter O after the leading 1, so it fails the same rule as 100F2.
    session->Send(TPacketWriter(QxCmd::AddedToBlacklist).WriteShortText(QStringLiteral("1O002"), "login"));
    // A message from a real account behind them shows they were read.
    session->Send(message(QStringLiteral("dave"), "hi"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return !senders.isEmpty(); }));
    EXPECT_EQ(senders, QStringList{QStringLiteral("dave")});
    EXPECT_EQ(bob->DisplayName, bobName);
    EXPECT_EQ(carol->DisplayName, carolName);
    EXPECT_EQ(a.Model().Blacklist.Count(), 0);
    EXPECT_EQ(a.Model().Strangers.Count(), 0);
    // The list must match in send order, one line per dropped frame; the dave message behind them
    // logs nothing.
    EXPECT_EQ(log.Containing(QStringLiteral("丢弃了")),
              (QStringList{QStringLiteral("丢弃了文字无法解码的记录（联系人昵称）：bob"),
                           QStringLiteral("丢弃了文字无法解码的记录（用户资料）：carol"),
                           QStringLiteral("丢弃了文字无法解码的记录（聊天消息）：bob"),
                           QStringLiteral("丢弃了登录名无效的记录（聊天消息）：100F2"),
                           QStringLiteral("丢弃了登录名无效的记录（加入黑名单）：1O002")}));
}

TEST_F(ContactsTest, AGarbageStrangerKeptByAnEarlierSessionIsDropped)
{
    TQuorvixClient& a = LoggedIn(QStringLiteral("alice"), QStringLiteral("secret"));
    // Makes dave a stranger, so the strangers file exists and holds one good entry.
    a.GetUser(QStringLiteral("dave"), true);
    const QString file = TUserFolders::ResolvePath(a.Settings().Folders().GetUserFolder(), TClientSettings::StrangersFileName);
    a.Logout();
    // The file is read only after the disconnect, when the client is taken to have written it.
    ASSERT_TRUE(qxtest::WaitFor([&] { return !a.Connected(); }));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray xml = f.readAll();
    f.close();
    ASSERT_TRUE(xml.contains("dave"));
    // A friend saved as a stranger while a damaged friend list left it out.
    xml.replace("</Strangers>", "<StrangerMember>a b</StrangerMember><StrangerMember>x/../y</StrangerMember>"
                                "<StrangerMember>100F2</StrangerMember><StrangerMember>bob</StrangerMember></Strangers>");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(xml);
    f.close();
    // Reloading must drop the three implausible logins and bob, who is already a friend, leaving
    // only dave.
    ASSERT_TRUE(LoginAndWait(a, QStringLiteral("alice"), QStringLiteral("secret")));
    EXPECT_EQ(a.Model().Strangers.Count(), 1);
    EXPECT_TRUE(a.Model().Strangers.Contains(QStringLiteral("dave")));
    // The file says so too.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file itself was rewritten, not just the model filtered.
    xml = f.readAll();
    EXPECT_TRUE(xml.contains("dave"));
    for (const char* gone : {"a b", "x/../y", "100F2", "bob"})
        EXPECT_FALSE(xml.contains(gone)) << gone;
}

}  // namespace

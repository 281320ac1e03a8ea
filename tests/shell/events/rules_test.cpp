// The event rules without windows: team texts and name cards, the create
// limit, the team block file, face codes, the cache folder and the system
// message counter and delays.
#include "engine/core/QuorvixSystemMessage.h"
#include "engine/model/QuorvixTeam.h"
#include "platform/FileSetAside.h"
#include "platform/XmlFile.h"
#include "shell/events/CacheFolder.h"
#include "shell/events/SystemMessages.h"
#include "shell/events/TeamConfig.h"
#include "shell/events/TeamRules.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds a team with a fixed intro, so that the watchword checks have a known value to compare
// against.
std::shared_ptr<TQuorvixTeam> Team(int id, const QString& caption, const QString& creator, bool temporary = false)
{
    auto t = std::make_shared<TQuorvixTeam>();
    t->TeamID = id;
    t->Caption = caption;
    t->Creator = creator;
    t->Temporary = temporary;
    t->Intro = QStringLiteral("介绍");
    return t;
}

QByteArray ReadAll(const QString& file)
{
    QFile f(file);
    // A file that cannot be opened reads as an empty array, so a missing file compares equal to
    // empty content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteAll(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    // The file is truncated first. The result is true only when every byte was written.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

}  // namespace

TEST(TeamRulesTest, TextsOfPermanentAndTemporaryTeams)
{
    const auto team = Team(7, QStringLiteral("X"), QStringLiteral("bob"));
    // The members are one login per line. The whitespace-only line and the empty line are not
    // counted, which leaves 3.
    team->Members = QStringLiteral("bob\n  \nalice\n\ncarol");
    // For a temporary team the caption is never used: its display name and texts use a fixed
    // wording instead.
    const auto talk = Team(8, QStringLiteral("ignored"), QStringLiteral("bob"), true);
    EXPECT_EQ(TeamRules::MemberCountText(*team), QStringLiteral("3个成员"));  // blank lines do not count
    EXPECT_EQ(TeamRules::TeamDisplayName(*team), QStringLiteral("X"));
    EXPECT_EQ(TeamRules::TeamWatchword(*team), QStringLiteral("介绍"));
    EXPECT_EQ(TeamRules::TeamDisplayName(*talk), QStringLiteral("多人对话"));
    // A temporary team has no watchword, even though Team() gave it an intro.
    EXPECT_EQ(TeamRules::TeamWatchword(*talk), QString());
    EXPECT_EQ(TeamRules::JoinedText(*team, QStringLiteral("B")), QStringLiteral("B 将您添加进了群: X"));
    EXPECT_EQ(TeamRules::JoinedText(*talk, QStringLiteral("B")), QStringLiteral("B 将您添加进了 监时多人会话"));
    EXPECT_EQ(TeamRules::DisbandedText(*team, QStringLiteral("您")), QStringLiteral("您 解散了群: X"));
    EXPECT_EQ(TeamRules::DisbandedText(*talk, QStringLiteral("B")), QStringLiteral("B 解散了 多人对话"));
    EXPECT_EQ(TeamRules::QuittedText(*team), QStringLiteral("您 退出了群: X"));
    EXPECT_EQ(TeamRules::QuittedText(*talk), QStringLiteral("您 退出了 多人对话"));
    EXPECT_EQ(TeamRules::JoinRequestNotice(QStringLiteral("carol"), *team), QStringLiteral("carol 请求加入群 X<7>。"));
    EXPECT_EQ(TeamRules::JoinAcceptedNotice(QStringLiteral("bob"), 7), QStringLiteral("bob 接受了您加入群 7 的请求"));
    // An empty reason is replaced by a fixed word after the reason label. A given reason appears
    // as it is, after CRLF.
    EXPECT_EQ(TeamRules::JoinRefusedAlert(QStringLiteral("bob"), 7, QString()),
              QStringLiteral("bob 拒绝您加入群 7\r\n理由：无"));
    EXPECT_EQ(TeamRules::JoinRefusedAlert(QStringLiteral("bob"), 7, QStringLiteral("满了")),
              QStringLiteral("bob 拒绝您加入群 7\r\n理由：满了"));
}

TEST(TeamRulesTest, NameCardEdits)
{
    struct Case {
        const char* records;
        const char* login;
        const char* expected;
    };
    // Each member line is a login, optionally followed by "@" and a card. Only the line whose
    // login matches exactly gets the new card, whether it already had one or not, and wherever it
    // stands in the list.
    const Case cases[] = {
        {"bob\nalice\ncarol", "alice", "bob\nalice@小A\ncarol"},     // no card yet
        {"bob\nalice@旧\ncarol", "alice", "bob\nalice@小A\ncarol"},  // card replaced
        {"alice@旧", "alice", "alice@小A"},                          // only line
        {"bob\nalice", "alice", "bob\nalice@小A"},                   // last line
        {"bob\nalicex\ncarol", "alice", "bob\nalicex\ncarol"},       // a longer login is not the member
        {"bob\ncarol", "alice", "bob\ncarol"},                       // not a member: unchanged
    };
    for (const Case& c : cases)
        EXPECT_EQ(TeamRules::ApplyNameCard(QString::fromUtf8(c.records), QLatin1String(c.login), QStringLiteral("小A")),
                  QString::fromUtf8(c.expected))
            << c.records;
}

TEST(TeamRulesTest, CreateLimitAndPopup)
{
    std::vector<std::shared_ptr<TQuorvixTeam>> teams = {Team(1, QStringLiteral("a"), QStringLiteral("Alice")),
                                                        Team(2, QStringLiteral("b"), QStringLiteral("alice"), true),
                                                        Team(3, QStringLiteral("c"), QStringLiteral("bob"))};
    // Ownership is matched without regard to case, so "Alice" counts for alice. Team 2 is
    // temporary and team 3 is bob's, which gives a count of 1.
    EXPECT_EQ(TeamRules::OwnedTeamCount(teams, QStringLiteral("alice")), 1);  // temporary ones never count
    // An empty or damaged member type (profile not yet here) reads as 0: one team.
    for (const char* type : {"", "abc", "0", " 0 ", "-3"})
        EXPECT_EQ(TeamRules::AllowedTeamCount(QLatin1String(type)), 1) << type;
    // Member type 2 allows 3 teams. Every damaged or non-positive type allows 1. Both results fit
    // type plus one, with a bad type read as 0.
    EXPECT_EQ(TeamRules::AllowedTeamCount(QStringLiteral("2")), 3);
    EXPECT_EQ(TeamRules::CreateLimitText(1), QStringLiteral("对不起，您目前只有创建1个群的权限！"));

    // The creator "ALICE" still makes alice the owner. BlockMessages being set turns the block
    // item into its unblock caption.
    const auto own = Team(1, QStringLiteral("a"), QStringLiteral("ALICE"));
    own->BlockMessages = true;
    // With one selected team of her own, alice may disband it but not quit, and the information
    // item offers editing.
    TeamRules::TTeamPopup p = TeamRules::PopupFor(1, own.get(), QStringLiteral("alice"));
    EXPECT_TRUE(p.Single && p.Disband && !p.Quit && !p.QuitOrDisbandSelected);
    EXPECT_EQ(p.InformationCaption, QStringLiteral("修改群详细资料(&D)..."));
    EXPECT_EQ(p.BlockCaption, QStringLiteral("取消屏蔽群消息"));
    // For bob's team she may quit but not disband, the information item only offers viewing, and
    // the block item blocks.
    p = TeamRules::PopupFor(1, teams[2].get(), QStringLiteral("alice"));
    EXPECT_TRUE(p.Single && !p.Disband && p.Quit);
    EXPECT_EQ(p.InformationCaption, QStringLiteral("查看群详细资料(&D)..."));
    EXPECT_EQ(p.BlockCaption, QStringLiteral("屏蔽群消息"));
    // With two teams selected and no team given, only the combined quit-or-disband item is
    // offered.
    p = TeamRules::PopupFor(2, nullptr, QStringLiteral("alice"));
    EXPECT_TRUE(!p.Single && !p.Disband && !p.Quit && p.QuitOrDisbandSelected);
}

TEST(TeamConfigTest, NewFileTogglesOneItemPerTeam)
{
    QTemporaryDir dir;
    // FileName takes the folder with its trailing slash.
    const QString file = TeamConfig::FileName(dir.path() + QLatin1Char('/'));
    bool stopped = true;
    // A missing file is not an error: the read succeeds and reports the team as not blocked.
    ASSERT_TRUE(TeamConfig::ReadTeamStopped(file, 5, stopped));
    EXPECT_FALSE(stopped);  // no file: not blocked

    ASSERT_TRUE(TeamConfig::SetTeamStopped(file, 5, true));
    ASSERT_TRUE(TeamConfig::SetTeamStopped(file, 9, true));
    // Unblocking team 5 keeps its item with a false flag instead of removing it, so each team
    // still has exactly one item.
    ASSERT_TRUE(TeamConfig::SetTeamStopped(file, 5, false));
    const QByteArray bytes = ReadAll(file);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>")) << bytes.constData();

    QDomDocument doc;
    // The file has to be loaded namespace-aware, because the team number is stored as each item's
    // namespace.
    ASSERT_TRUE(LoadXmlFileNS(file, doc));
    const QDomElement root = doc.documentElement();
    EXPECT_EQ(root.localName(), QStringLiteral("StopTeams"));
    EXPECT_EQ(root.namespaceURI(), QStringLiteral("QXStopteams"));
    QStringList items;
    // Each item is printed as local name, namespace and the Stoped attribute, e.g. "Item 5 false"
    // for team 5 after unblocking.
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        items << e.localName() + QLatin1Char(' ') + e.namespaceURI() + QLatin1Char(' ') + e.attribute(QStringLiteral("Stoped"));
    EXPECT_EQ(items, (QStringList{QStringLiteral("Item 5 false"), QStringLiteral("Item 9 true")}));

    ASSERT_TRUE(TeamConfig::ReadTeamStopped(file, 9, stopped));
    EXPECT_TRUE(stopped);
    ASSERT_TRUE(TeamConfig::ReadTeamStopped(file, 5, stopped));
    EXPECT_FALSE(stopped);
    // stopped is preset to true, so the false read for team 77 proves the read wrote the value and
    // did not just leave it.
    stopped = true;
    ASSERT_TRUE(TeamConfig::ReadTeamStopped(file, 77, stopped));
    EXPECT_FALSE(stopped);  // no item: not blocked
}

TEST(TeamConfigTest, DamagedFileIsKeptBesideAndRecordingGoesOn)
{
    QTemporaryDir dir;
    const QString file = TeamConfig::FileName(dir.path() + QLatin1Char('/'));
    // A foreign item in the team's namespace with a flag that is no Boolean, then damage.
    ASSERT_TRUE(WriteAll(file, "<?xml version=\"1.0\" encoding=\"utf-8\"?><StopTeams xmlns=\"QXStopteams\">"
                               "<Item xmlns=\"4\" Stoped=\"maybe\"/></StopTeams>"));
    bool stopped = true;
    // The item for team 4 exists but its flag is no Boolean. The read fails and stopped keeps its
    // previous true.
    EXPECT_FALSE(TeamConfig::ReadTeamStopped(file, 4, stopped));
    EXPECT_TRUE(stopped);  // unreadable flag: unchanged

    ASSERT_TRUE(WriteAll(file, "<StopTeams xmlns=\"QXStopteams\"><Item"));
    // A truncated file also fails to read.
    EXPECT_FALSE(TeamConfig::ReadTeamStopped(file, 4, stopped));
    // Writing over the damaged file first keeps its exact bytes beside it with ".bak" appended,
    // then records the block in a new file.
    ASSERT_TRUE(TeamConfig::SetTeamStopped(file, 4, true));
    EXPECT_EQ(ReadAll(file + QStringLiteral(".bak")), QByteArray("<StopTeams xmlns=\"QXStopteams\"><Item"));
    // stopped is reset inside the call, so the true that follows can only come from the file.
    ASSERT_TRUE(TeamConfig::ReadTeamStopped(file, 4, stopped = false));
    EXPECT_TRUE(stopped);
    ASSERT_TRUE(TeamConfig::SetTeamStopped(file, 6, true));  // later blocks are kept too
    ASSERT_TRUE(TeamConfig::ReadTeamStopped(file, 6, stopped = false));
    EXPECT_TRUE(stopped);
}

TEST(CacheFolderTest, EachStepOnlyWhileItsBoxIsOn)
{
    QTemporaryDir dir;
    const QString cache = dir.path() + QStringLiteral("/cache/");
    QDir().mkpath(cache + QStringLiteral("sub"));
    const QDateTime now(QDate(2026, 6, 15), QTime(9, 30));
    struct FileCase {
        const char* name;
        // Every file is given a modification time of today's start, minus this many days, minus
        // one more hour.
        int daysBefore;  // last write this many days before today's start, at 23:00
        bool goes;
    };
    // With a 30-day limit, the 31 and 40 day files go. The one 29 days and one hour old stays, as
    // does today's. Only the DATA and rsum extensions are considered at all.
    const FileCase files[] = {
        {"old.DATA", 31, true}, {"old.rsum", 40, true}, {"edge.DATA", 29, false}, {"new.DATA", 0, false},
        {"old.txt", 90, false},  // other extensions stay
    };
    // Each file gets one byte and then its backdated modification time. A failed write or time
    // change ends the test.
    auto make = [&] {
        for (const FileCase& f : files) {
            const QString path = cache + QLatin1String(f.name);
            ASSERT_TRUE(WriteAll(path, "x"));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            const QDateTime when = now.date().startOfDay().addDays(-f.daysBefore).addSecs(-3600);
            ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
        }
    };
    make();
    qint64 asked = 0;
    // The size callback counts its calls and reports 3 GiB for any folder, so the size limit can
    // be crossed without writing that much.
    const auto size = [&](const QString&) { ++asked; return qint64(3) * 1024 * 1024 * 1024; };  // 3 GiB, sparse on paper

    // Days and MaxSizeMB take effect only once their boxes below are turned on.
    TCacheRules rules;
    rules.CacheDir = cache;
    rules.Days = 30;
    rules.MaxSizeMB = 2048;
    // Both boxes off: nothing deleted, no warning, the size is not even read.
    EXPECT_FALSE(CleanCacheFolder(rules, now, size));
    // With both boxes off, nothing is deleted, false is returned and the folder size is never
    // asked for.
    EXPECT_EQ(asked, 0);
    for (const FileCase& f : files)
        EXPECT_TRUE(QFile::exists(cache + QLatin1String(f.name))) << f.name;

    rules.AutoDelete = true;
    // Deletion alone never warns, so the result is false while the old cache files are removed.
    EXPECT_FALSE(CleanCacheFolder(rules, now, size));
    for (const FileCase& f : files)
        EXPECT_EQ(QFile::exists(cache + QLatin1String(f.name)), !f.goes) << f.name;

    rules.LimitSize = true;
    // 3 GiB is 3072 MB, which is over the 2048 MB limit, so the call returns true to ask for the
    // warning.
    EXPECT_TRUE(CleanCacheFolder(rules, now, size));  // 3 GiB over 2048 MB
    EXPECT_EQ(CacheWarningText(2048), QStringLiteral("Cache目录的大小已经超过 2048MB，是否打开Cache目录进行管理？"));
    // 1 GiB is 1024 MB, which is under the limit, so there is no warning.
    EXPECT_FALSE(CleanCacheFolder(rules, now, [](const QString&) { return qint64(1) << 30; }));  // 1 GiB: fine

    // No folder name: nothing is scanned, not even the working folder.
    rules.CacheDir.clear();
    // An empty folder name must not fall back to the current folder: no size is asked for and the
    // working folder stays as it was.
    const QString before = QDir::currentPath();
    asked = 0;
    EXPECT_FALSE(CleanCacheFolder(rules, now, size));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(QDir::currentPath(), before);
}

// Fixture with an empty user folder, and a program folder holding the counter template copied from
// the data folder. The queue's callbacks log store, queue and show events in arrival order.
class SystemMessageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fTemp.isValid());
        fUser = fTemp.path() + QStringLiteral("/user/");
        fProgram = fTemp.path() + QStringLiteral("/program/");
        QDir().mkpath(fUser);
        QDir().mkpath(fProgram);
        ASSERT_TRUE(QFile::copy(QStringLiteral(QX_SOURCE_DIR "/data/GXQM/SystemMessagesCounter.XML"),
                                fProgram + QStringLiteral("SystemMessagesCounter.XML")));
        // The queue gets 10 as its only constructor argument; the ticks below are driven by hand
        // except in the timer test.
        fQueue = std::make_unique<TSystemMessageQueue>(10);
        // Each use makes a fresh counter over the same two folders. The day is read through
        // fToday, so changing fToday moves the counter to a new day.
        fQueue->Counter = [this] { return std::make_unique<TSystemMessageCounter>(fUser, fProgram, [this] { return fToday; }); };
        fQueue->OnShow = [this](const TSystemMessageQueue::TMessage& m) { Events << QStringLiteral("show %1").arg(m->MessageID); };
        fQueue->OnQueue = [this](const TSystemMessageQueue::TMessage& m) { Events << QStringLiteral("queue %1").arg(m->MessageID); };
        fQueue->OnStore = [this](const TSystemMessageQueue::TMessage& m) { Events << QStringLiteral("store %1").arg(m->MessageID); };
    }
    // Delay, ShowAtOnce and MaxShowCount are the only fields the queue reads in these tests. A
    // maxCount of 0 means no daily limit.
    static TSystemMessageQueue::TMessage Message(int id, int delay, bool atOnce, int maxCount = 0)
    {
        auto m = std::make_shared<TQuorvixSystemMessage>();
        m->MessageID = id;
        m->Delay = int16_t(delay);
        m->ShowAtOnce = atOnce;
        m->MaxShowCount = uint8_t(maxCount);
        return m;
    }
    // A separate counter over the same files, so the counts checked are the ones written to disk.
    TSystemMessageCounter Counter() { return TSystemMessageCounter(fUser, fProgram, [this] { return fToday; }); }

    QTemporaryDir fTemp;
    QString fUser, fProgram;
    QDate fToday = QDate(2026, 6, 15);
    std::unique_ptr<TSystemMessageQueue> fQueue;
    QStringList Events;
};

TEST_F(SystemMessageTest, DelaysCountDownOldestFirstWithinATick)
{
    fQueue->QuorvixClientReceivedSystemMessage(Message(1, 2, true));
    fQueue->QuorvixClientReceivedSystemMessage(Message(2, 1, false));
    fQueue->QuorvixClientReceivedSystemMessage(Message(3, 2, false));
    fQueue->QuorvixClientReceivedSystemMessage(Message(4, 0, true));
    // Every received message is stored first, in arrival order, whatever its delay.
    EXPECT_EQ(Events, (QStringList{"store 1", "store 2", "store 3", "store 4"}));
    Events.clear();
    fQueue->TimerForShowSystemMessageTimer();
    // A tick handles the messages whose delay is 0 or 1, oldest first. Message 2 is queued because
    // it is not shown at once; message 4 is shown. Messages 1 and 3, with delay 2, wait for the
    // second tick.
    EXPECT_EQ(Events, (QStringList{"queue 2", "show 4"}));  // 0 and 1 at the first tick, oldest first
    fQueue->TimerForShowSystemMessageTimer();
    EXPECT_EQ(Events, (QStringList{"queue 2", "show 4", "show 1", "queue 3"}));
    EXPECT_TRUE(fQueue->PendingSystemMessages().isEmpty());
    EXPECT_EQ(Counter().GetSystemMessageCounter(1), 1);  // shown ones are counted, queued ones not yet
    EXPECT_EQ(Counter().GetSystemMessageCounter(3), 0);
    fQueue->TimerForShowSystemMessageTimer();
    // The third tick finds the list empty and stops the timer.
    EXPECT_FALSE(fQueue->TimerRunning());  // an empty list stops the timer
}

TEST_F(SystemMessageTest, TheTimerShowsADelayedMessageOnceAfterTwoTicks)
{
    fQueue->QuorvixClientReceivedSystemMessage(Message(9, 2, true));
    // Receiving a delayed message starts the timer, so no manual tick is needed here.
    EXPECT_TRUE(fQueue->TimerRunning());
    ASSERT_TRUE(qxtest::WaitFor([&] { return Events.contains(QStringLiteral("show 9")); }));
    ASSERT_TRUE(qxtest::WaitFor([&] { return !fQueue->TimerRunning(); }));
    // The message is shown once even though the timer ran again before stopping.
    EXPECT_EQ(Events.count(QStringLiteral("show 9")), 1);
}

TEST_F(SystemMessageTest, DailyLimitWaitsForTheNextDay)
{
    fQueue->QuorvixClientReceivedSystemMessage(Message(5, 0, true, 1));
    fQueue->TimerForShowSystemMessageTimer();
    // The second message 5 on the same day exceeds its limit of 1, so it is neither stored nor
    // shown.
    fQueue->QuorvixClientReceivedSystemMessage(Message(5, 0, true, 1));  // same day: ignored, not stored
    fQueue->TimerForShowSystemMessageTimer();
    fQueue->QuorvixClientReceivedSystemMessage(Message(6, 0, true, 0));  // 0: no limit
    fQueue->QuorvixClientReceivedSystemMessage(Message(6, 0, true, 0));
    fQueue->TimerForShowSystemMessageTimer();
    // Both copies of message 6 are stored and shown, and the counter for 6 reaches 2.
    EXPECT_EQ(Events, (QStringList{"store 5", "show 5", "store 6", "store 6", "show 6", "show 6"}));
    EXPECT_EQ(Counter().GetSystemMessageCounter(6), 2);

    Events.clear();
    // On the next day the counts start again, so message 5 is accepted and shown once more.
    fToday = fToday.addDays(1);
    fQueue->QuorvixClientReceivedSystemMessage(Message(5, 0, true, 1));
    fQueue->TimerForShowSystemMessageTimer();
    EXPECT_EQ(Events, (QStringList{"store 5", "show 5"}));
    EXPECT_EQ(Counter().GetSystemMessageCounter(6), 0);  // the new day started empty
}

TEST_F(SystemMessageTest, DamagedCounterFileCountsNothingAndIsMadeAgain)
{
    const QString file = fUser + QStringLiteral("SystemMessagesCounter.XML");
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"not xml", "<SystemMessagesCounter Date="},
        {"bad date", "<?xml version=\"1.0\"?><C Date=\"15.06.2026\"><SystemMessage ID=\"5\" Counter=\"3\"/></C>"},
        {"bad id", "<?xml version=\"1.0\"?><C Date=\"2026-06-15\"><SystemMessage ID=\"x\" Counter=\"3\"/></C>"},
        {"bad count", "<?xml version=\"1.0\"?><C Date=\"2026-06-15\"><SystemMessage ID=\"5\" Counter=\"many\"/></C>"},
    };
    // Each damaged file is set aside under the next numbered name, so no earlier copy is
    // overwritten.
    int copy = 0;
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteAll(file, c.bytes));
        // Reading a damaged file counts 0 and moves the file away, which the exists check
        // confirms.
        EXPECT_EQ(Counter().GetSystemMessageCounter(5), 0) << c.name;
        EXPECT_FALSE(QFile::exists(file)) << c.name;
        EXPECT_EQ(ReadAll(SetAsideName(file, ++copy)), c.bytes) << c.name;  // kept, never overwritten
        // Counting after that rebuilds the file from the program folder's template, so the count
        // is then 1.
        ASSERT_TRUE(Counter().IncSystemMessageCounter(5)) << c.name;  // starts again from the template
        EXPECT_EQ(Counter().GetSystemMessageCounter(5), 1) << c.name;
    }
    // A good file of today keeps its counts.
    ASSERT_TRUE(WriteAll(file, "<?xml version=\"1.0\"?><C Date=\"2026-06-15\"><SystemMessage ID=\"5\" Counter=\"3\"/></C>"));
    // A well-formed file dated on the fixture's day keeps its stored count of 3.
    EXPECT_EQ(Counter().GetSystemMessageCounter(5), 3);
    // No template and no file: counts are 0 and counting fails without harm.
    QFile::remove(file);
    // With both the user file and the template gone, reads give 0 and an increment fails,
    // reporting an error text.
    QFile::remove(fProgram + QStringLiteral("SystemMessagesCounter.XML"));
    EXPECT_EQ(Counter().GetSystemMessageCounter(5), 0);
    QString error;
    EXPECT_FALSE(Counter().IncSystemMessageCounter(5, &error));
    EXPECT_FALSE(error.isEmpty());
}

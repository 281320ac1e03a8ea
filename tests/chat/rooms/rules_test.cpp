// What the room window reads from peers and decides without widgets.
#include "chat/rooms/RoomQueue.h"
#include "chat/rooms/RoomRules.h"

#include <gtest/gtest.h>

using namespace RoomRules;

TEST(RoomRules, MemberTextSkipsIncompleteAndBadGroups)
{
    // The text is read in groups of login, name and port. alice with port 0 and bob are kept. The
    // group with an empty login, carol with a non-numeric port, dave with port 70000, and eve's
    // trailing group without a port are all dropped.
    const auto members = ParseMembers(QStringLiteral("alice\nA\n0\nbob\nB\n40001\n\nX\n5\ncarol\nC\nport\ndave\nD\n70000\neve\nE"));
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].Login, QStringLiteral("alice"));
    EXPECT_EQ(members[0].Port, 0);
    EXPECT_EQ(members[1].Login, QStringLiteral("bob"));
    EXPECT_EQ(members[1].Name, QStringLiteral("B"));
    EXPECT_EQ(members[1].Port, 40001);
    EXPECT_TRUE(ParseMembers(QString()).empty());
    // A lone group without its port yields no member.
    EXPECT_TRUE(ParseMembers(QStringLiteral("alice\nA")).empty());
}

TEST(RoomRules, QueueTextKeepsGoodLinesAndSlotsOutsideTheSixAreNone)
{
    // Each line is login, seconds, slot. The lines x,y,z, the two-field dave line and the line
    // with an empty login are dropped, which leaves five. eve and fay are kept, but their slots 7
    // and -1 become 0.
    const auto queue = ParseQueue(QStringLiteral("bob,240,3\ncarol,0,0\nx,y,z\ndave,5\neve,100,7\nfay,100,-1\n,1,1\ngus,10,6"));
    ASSERT_EQ(queue.size(), 5u);
    EXPECT_EQ(queue[0].Login, QStringLiteral("bob"));
    EXPECT_EQ(queue[0].Seconds, 240);
    EXPECT_EQ(queue[0].Slot, 3);
    EXPECT_EQ(queue[1].Slot, 0);
    EXPECT_EQ(queue[2].Login, QStringLiteral("eve"));
    EXPECT_EQ(queue[2].Slot, 0);
    // An unusable slot also clears eve's seconds, even though her line gave 100.
    EXPECT_EQ(queue[2].Seconds, 0);
    EXPECT_EQ(queue[3].Slot, 0);
    EXPECT_EQ(queue[4].Slot, 6);
}

TEST(RoomRules, CountdownWrapsHoursAt24)
{
    // 25*3600+61 is 25 hours, 1 minute and 1 second; the hours wrap at 24, giving 01:01:01.
    const std::pair<int, const char*> cases[] = {
        {299, "00:04:59"}, {0, "00:00:00"}, {25 * 3600 + 61, "01:01:01"}, {3599, "00:59:59"}, {86399, "23:59:59"}};
    for (const auto& [s, text] : cases)
        EXPECT_EQ(CountdownText(s), QString::fromLatin1(text)) << s;
}

TEST(RoomRules, ControlTextsCountOnlyFromThoseWhoMayGiveThem)
{
    const QStringList managers{QStringLiteral("bob")};
    struct Case {
        const char* text;
        const char* sender;
        const char* room;
        EControl kind;
        const char* login;
    };
    // RemoveRoom counts from alice in any letter case while the room is alice, and text after a
    // comma is ignored. It does not count from manager bob or for room zed. RemoveUser also counts
    // from bob but needs a login after the comma. Text that does not start with the tag is None.
    const Case cases[] = {
        {"[RemoveRoom]", "alice", "alice", EControl::RemoveRoom, ""},
        {"[RemoveRoom]", "ALICE", "alice", EControl::RemoveRoom, ""},
        {"[RemoveRoom],x", "alice", "alice", EControl::RemoveRoom, ""},
        {"[RemoveRoom]", "bob", "alice", EControl::None, ""},
        {"[RemoveRoom],x", "carol", "alice", EControl::None, ""},
        {"[RemoveRoom]", "alice", "zed", EControl::None, ""},
        {"[RemoveUser],carol", "alice", "alice", EControl::RemoveUser, "carol"},
        {"[RemoveUser],carol", "bob", "alice", EControl::RemoveUser, "carol"},
        {"[RemoveUser],alice", "carol", "alice", EControl::None, ""},
        {"[RemoveUser]", "alice", "alice", EControl::None, ""},
        {"[RemoveUser],carol", "alice", "zed", EControl::None, ""},
        {"hello,[RemoveRoom]", "alice", "alice", EControl::None, ""},
    };
    for (const Case& c : cases) {
        const TControl got = ClassifyReceived(QString::fromLatin1(c.text), QString::fromLatin1(c.sender),
                                              QString::fromLatin1(c.room), QStringLiteral("alice"), managers);
        EXPECT_EQ(int(got.Kind), int(c.kind)) << c.text << " from " << c.sender;
        EXPECT_EQ(got.Login, QString::fromLatin1(c.login)) << c.text;
    }
}

TEST(RoomRules, SettingNumbersAreEmptyOrDecimalUpTo65535)
{
    // v starts at -1 so the test can see that empty text writes 0.
    int v = -1;
    EXPECT_TRUE(ParseSettingNumber(QString(), &v));
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(ParseSettingNumber(QStringLiteral("65535"), &v));
    EXPECT_EQ(v, 65535);
    // Only plain decimal digits up to 65535 pass. An overflow, a sign, a fraction, an exponent or
    // a hex prefix is refused.
    for (const char* bad : {"65536", "-1", "abc", "1.5", "1e3", "0x10"})
        EXPECT_FALSE(ParseSettingNumber(QString::fromLatin1(bad), &v)) << bad;
}

TEST(RoomQueue, GrantsCountDownAndExpire)
{
    TRoomQueue q;
    EXPECT_TRUE(q.Join(QStringLiteral("bob")));
    // Join compares logins without case, so BOB counts as a duplicate of bob.
    EXPECT_FALSE(q.Join(QStringLiteral("BOB")));
    // Grant returns false for a login already queued, yet bob still takes slot 2 with one minute,
    // which is 60 seconds.
    EXPECT_FALSE(q.Grant(QStringLiteral("bob"), 1, 2));
    EXPECT_TRUE(q.Grant(QStringLiteral("carol"), 5, 7));  // no slot: waits
    EXPECT_EQ(q.Find(QStringLiteral("carol"))->Slot, 0);
    EXPECT_EQ(q.Find(QStringLiteral("bob"))->Seconds, 60);
    EXPECT_EQ(q.LoginInSlot(2), QStringLiteral("bob"));
    // After 59 ticks bob's time has not run out, so the 60th tick expires him and removes him from
    // the queue. carol, who has no slot, stays, and dropping bob afterwards finds nothing.
    for (int i = 0; i < 59; ++i)
        EXPECT_TRUE(q.Tick().empty());
    const auto expired = q.Tick();
    ASSERT_EQ(expired.size(), 1u);
    EXPECT_EQ(expired[0].Login, QStringLiteral("bob"));
    EXPECT_EQ(q.Count(), 1);  // carol waits on
    EXPECT_FALSE(q.Drop(QStringLiteral("bob")).has_value());
}

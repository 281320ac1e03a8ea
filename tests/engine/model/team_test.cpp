/*
 * Checks how TQuorvixTeam keeps two views of its members. MemberRecords is the raw text, one
 * record per line, where an optional "@remark" follows the login. Members is the login-only list
 * that RebuildMembers derives from that text. Lookups, remarks and record edits all match the
 * whole login before '@' and ignore case.
 */
#include "engine/model/QuorvixTeam.h"

#include <gtest/gtest.h>

TEST(QuorvixTeamTest, MemberRecordsKeepNameCards)
{
    TQuorvixTeam team;
    // Before the rebuild, Members holds raw records, including an empty line and a whitespace-only
    // line.
    team.Members = QStringLiteral("A@N\n\nB\n  \nC@M");
    team.RebuildMembers();
    // The rebuild drops each "@..." suffix and every blank or whitespace-only line, and the
    // untouched input moves to MemberRecords.
    EXPECT_EQ(team.Members, QStringLiteral("A\nB\nC"));
    EXPECT_EQ(team.MemberRecords, QStringLiteral("A@N\n\nB\n  \nC@M"));  // as received
    EXPECT_TRUE(team.IsMember(QStringLiteral("B")));
    EXPECT_TRUE(team.IsMember(QStringLiteral("b")));  // logins compare without regard to case
    // Only the bare login is a member, so a full record with its "@N" suffix is not found.
    EXPECT_FALSE(team.IsMember(QStringLiteral("A@N")));

    team.MemberRecords = QStringLiteral("A@N\nB\nC@M");
    EXPECT_EQ(team.GetMemberRemark(QStringLiteral("A")), QStringLiteral("N"));
    EXPECT_EQ(team.GetMemberRemark(QStringLiteral("B")), QString());
    EXPECT_EQ(team.GetMemberRemark(QStringLiteral("a")), QStringLiteral("N"));
    team.MemberRecords = QStringLiteral("AB@N");
    EXPECT_EQ(team.GetMemberRemark(QStringLiteral("A")), QString());  // a prefix is not the member
}

TEST(QuorvixTeamTest, AddingAndRemovingMemberRecords)
{
    TQuorvixTeam team;
    team.AddMemberRecord(QStringLiteral("A@N"));
    // Adding to empty records still puts a newline separator in front of the new record.
    EXPECT_EQ(team.MemberRecords, QStringLiteral("\nA@N"));
    // A trailing newline is reused as the separator, so no empty line appears between the two
    // records.
    team.MemberRecords = QStringLiteral("A@N\n");
    team.AddMemberRecord(QStringLiteral("B"));
    EXPECT_EQ(team.MemberRecords, QStringLiteral("A@N\nB"));

    // Each case lists records, the login to remove and the expected text. The whole line goes,
    // matching ignores case, an absent login changes nothing, and "AB" survives the removal of
    // "A".
    struct Case {
        QString Records, Login, Expected;
    } cases[] = {
        {QStringLiteral("A@N\nB\nC@M"), QStringLiteral("B"), QStringLiteral("A@N\nC@M")},
        {QStringLiteral("A@N\nB\nC@M"), QStringLiteral("C"), QStringLiteral("A@N\nB")},
        {QStringLiteral("A@N\nB\nC@M"), QStringLiteral("A"), QStringLiteral("B\nC@M")},
        {QStringLiteral("A@N\nB\nC@M"), QStringLiteral("X"), QStringLiteral("A@N\nB\nC@M")},
        {QStringLiteral("AB\nA@N"), QStringLiteral("A"), QStringLiteral("AB")},
        {QStringLiteral("Al@N\nBo\nC"), QStringLiteral("bO"), QStringLiteral("Al@N\nC")},
        {QStringLiteral("Al@N\nBo\nC"), QStringLiteral("AL"), QStringLiteral("Bo\nC")},
    };
    for (const Case& c : cases) {
        team.MemberRecords = c.Records;
        team.RemoveMemberRecord(c.Login);
        EXPECT_EQ(team.MemberRecords, c.Expected) << c.Login.toStdString();
    }
}

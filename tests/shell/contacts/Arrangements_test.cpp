// The contact pages as each arrangement builds them from the friend list.
#include "ContactsFixture.h"

#include "engine/model/ContactModel.h"
#include "suite/config/UserSettings.h"
#include "engine/model/QuorvixUser.h"
#include "ui/contacts/QuorvixContacterListItem.h"
#include "ui/contacts/QuorvixContacterListView.h"
#include "ui/contacts/QuorvixContacterTreeView.h"
#include "ui/contacts/QuorvixEmployee.h"
#include "ui/controls/QuorvixNavBar.h"
#include "ui/controls/QuorvixNavigater.h"

#include <QFile>

TEST_F(ContactPagesTest, TreeModeHasTheDefaultGroupFirstThenGroupsStrangersAndBlacklistCollapsed)
{
    ASSERT_TRUE(LogInA());
    TMainForm& form = *fForm;
    ASSERT_NE(Tree(), nullptr);
    // The blacklist comes after the friend list.
    ASSERT_TRUE(qxtest::WaitFor([&] { return DepartmentMembers("黑名单").size() == 2; })) << DepartmentMembers("黑名单").join(',').toStdString();
    EXPECT_EQ(Departments(), (QStringList{"我的好友", "同事", "同学", "陌生人", "黑名单"}));
    // The blacklisted friend is shown once, under the blacklist; the own login nowhere.
    EXPECT_EQ(DepartmentMembers("我的好友"), QStringList{"10003"});
    EXPECT_EQ(DepartmentMembers("同事"), QStringList{"10002"});
    EXPECT_EQ(DepartmentMembers("同学"), QStringList{"10004"});
    EXPECT_EQ(DepartmentMembers("黑名单"), (QStringList{"10005", "10006"}));
    EXPECT_EQ(Tree()->FindEmployee("10001"), nullptr);
    EXPECT_EQ(Tree()->GetEmployeeNodeCount(), 5);
    EXPECT_EQ(BarLabel(TMainForm::LVMyContacters), QStringLiteral("我的联系人(0/5)"));
    // The groups of the tree are the custom groups, members by group.
    ASSERT_EQ(form.GroupMembers.Count(), 3);
    EXPECT_EQ(form.GroupMembers[0].Name, QStringLiteral("我的好友"));
    EXPECT_EQ(form.GroupMembers[1].Members, QStringList{"10002"});
    // An employee shows the user's name.
    EXPECT_EQ(Tree()->FindEmployee("10002")->DisplayName, QStringLiteral("张三"));
    // Every picture of the views is installed.
    EXPECT_FALSE(qxtest::ReadFileBytes(fProgramFolder + "Logs.txt").contains("picture not loaded"));
    // GroupConfig.XML mirrors them.
    const QByteArray groups = qxtest::ReadFileBytes(fProgramFolder + "Users/10001/GroupConfig.XML");
    EXPECT_TRUE(groups.contains("10002")) << groups.constData();
}

TEST_F(ContactPagesTest, ListModeWithoutGroupsPutsEveryFriendOnTheFriendsPage)
{
    SetStyleTemplate("ShowTree", "false");
    ASSERT_TRUE(LogInA());
    EXPECT_EQ(Tree(), nullptr);
    QStringList friends = Logins(Page(TMainForm::LVFriends));
    friends.sort();
    EXPECT_EQ(friends, (QStringList{"10002", "10003", "10004", "10006"}));
    ASSERT_TRUE(qxtest::WaitFor([&] { return Page(TMainForm::LVBlacklists)->Items().Count() > 0; }));
    EXPECT_EQ(Logins(Page(TMainForm::LVBlacklists)), QStringList{"10005"});
    EXPECT_EQ(fForm->navForContacters->Groups().Get(0), TMainForm::LVFriends);
    EXPECT_EQ(BarLabel(TMainForm::LVFriends), QStringLiteral("我的好友(0/4)"));
    EXPECT_EQ(BarLabel(TMainForm::LVStrangers), TMainForm::LVStrangers);  // empty: the bare caption
}

TEST_F(ContactPagesTest, ListModeWithGroupsMovesMembersToTheirGroupPagesFirstGroupWins)
{
    SetStyleTemplate("ShowTree", "false");
    ASSERT_TRUE(LogInA());
    TMainForm& form = *fForm;
    form.actShowGroup->trigger();
    ASSERT_TRUE(form.UserConfig->Group.ShowGroup);
    EXPECT_EQ(Logins(Page("同事")), QStringList{"10002"});
    EXPECT_EQ(Logins(Page("同学")), QStringList{"10004"});
    QStringList friends = Logins(Page(TMainForm::LVFriends));
    friends.sort();
    EXPECT_EQ(friends, (QStringList{"10003", "10006"}));
    // Group pages sit right after the friends group, in group order.
    TQuorvixNavGroups& groups = form.navForContacters->Groups();
    EXPECT_EQ(groups.Get(1), QStringLiteral("同事"));
    EXPECT_EQ(groups.Get(2), QStringLiteral("同学"));
    EXPECT_EQ(BarLabel("同事"), QStringLiteral("同事(0/1)"));

    // A login listed in two groups goes to the first of them only.
    form.GroupMembers.AddMember(form.GroupMembers.IndexOf("同事"), "10004");
    form.RebuildContactGroups();
    EXPECT_EQ(Logins(Page("同事")), (QStringList{"10002", "10004"}).mid(0, 2));
    EXPECT_EQ(Logins(Page("同学")), QStringList{});

    // Turned off again: everyone back on the friends page, the group pages gone.
    form.actShowGroup->trigger();
    EXPECT_EQ(Page("同事"), nullptr);
    EXPECT_EQ(groups.IndexOf("同事"), -1);
    EXPECT_EQ(Page(TMainForm::LVFriends)->Items().Count(), 4);
}

TEST_F(ContactPagesTest, EnterpriseTreeOpensTheOwnDepartmentPath)
{
    fServer->Mode = 1;
    fStore->AddDepartment({"d1", "", "总部"});
    fStore->AddDepartment({"d2", "d1", "研发部"});
    fStore->AddDepartment({"d3", "", "销售部"});
    for (const auto& [login, branch] : {std::pair{"10001", "d2"}, {"10002", "d2"}, {"10003", "d3"}}) {
        auto a = *fStore->FindAccount(login);
        a.BranchID = branch;
        fStore->AddAccount(a, "pw");
    }
    // Offline friends carry no department: the colleague is online.
    Peer("10002");
    ASSERT_TRUE(LogInA());
    TQuorvixContacterTreeView* tree = Tree();
    ASSERT_NE(tree, nullptr);
    // The own user is an employee in enterprise mode, and its path is open.
    TQuorvixEmployee* own = tree->FindEmployee("10001");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->BranchID, QStringLiteral("d2"));
    EXPECT_EQ(Departments(), (QStringList{"总部+", "销售部"}));
    EXPECT_EQ(DepartmentMembers("研发部"), (QStringList{"10002", "10001"}));
    // No strangers or blacklist pages on an enterprise server.
    EXPECT_EQ(Page(TMainForm::LVFriends), nullptr);
}

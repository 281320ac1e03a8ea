// The contact menu on A's pages, its actions through the stand-in, and the
// pages after a re-login against the server's store.
#include "ContactsFixture.h"

#include "engine/model/ContactModel.h"
#include "engine/model/QuorvixUser.h"
#include "suite/config/UserSettings.h"
#include "ui/contacts/QuorvixContacterListItem.h"
#include "ui/contacts/QuorvixContacterListView.h"
#include "ui/contacts/QuorvixContacterTreeView.h"
#include "ui/contacts/QuorvixEmployee.h"
#include "ui/controls/QuorvixNavigater.h"

#include <QAction>
#include <QMenu>

namespace {

// Collects a menu's action texts and skips separators, so assertions compare only the items
// offered.
QStringList Texts(QMenu* menu)
{
    QStringList texts;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            texts << a->text();
    return texts;
}

// Returns the first action whose text matches exactly, or null when there is none.
QAction* Item(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// Lists, in a fixed order, the texts of the form's contact actions that are both visible and
// enabled, which is what the popup actually offers.
QStringList Offered(TMainForm& form)
{
    QStringList on;
    for (QAction* a : {form.actSendMessage, form.actSeeInformation, form.actShowHistory, form.actChangeRemark,
                       form.actDelFriend, form.actRemoveUser, form.miGroup->menuAction()})
        if (a->isVisible() && a->isEnabled())
            on << a->text();
    return on;
}

}  // namespace

class ContactActionsTest : public ContactPagesTest {
protected:
    // Selects the contact's tree node and runs the popup handler, which sets each action's
    // visibility. The menu is closed at once so the test goes on while the actions keep that
    // state.
    void PopupOn(const QString& login)
    {
        TQuorvixEmployee* e = Tree()->FindEmployee(login);
        ASSERT_NE(e, nullptr) << login.toStdString();
        Tree()->Select(e->Node);
        fForm->ppUserItemRightMenuPopup();
        fForm->ppUserItemRightMenu->close();
    }
    QString StoreGroupOf(const QString& login) const
    {
        for (const auto& f : fStore->Friends("10001"))
            if (f.Login == login)
                return f.GroupID;
        return QStringLiteral("<none>");
    }
};

TEST_F(ContactActionsTest, TreeMenuOffersWhatTheContactAllowsAndMovesThroughTheServer)
{
    ASSERT_TRUE(LogInA());
    TMainForm& form = *fForm;
    // Two blacklisted members in the tree show that the login has filled the pages before any menu
    // opens.
    ASSERT_TRUE(qxtest::WaitFor([&] { return DepartmentMembers("黑名单").size() == 2; }));

    PopupOn("10002");
    EXPECT_EQ(Offered(form), (QStringList{"发送即时消息(&S)...", "查看资料(&T)...", "查看消息历史记录(&H)...", "修改备注名称(&E)...",
                                          "删除联系人(&D)", "移动至(&M)..."}));
    // Not its own group; the blacklist as the last target.
    EXPECT_EQ(Texts(form.miGroup), (QStringList{"我的好友", "同学", "黑名单"}));
    // A blacklisted contact is offered no blacklist.
    PopupOn("10005");
    EXPECT_FALSE(Texts(form.miGroup).contains("黑名单"));

    PopupOn("10002");
    // The move goes through the server, and the tree changes only after the store answers, hence
    // the wait.
    Item(form.miGroup, "同学")->trigger();
    ASSERT_TRUE(qxtest::WaitFor([&] { return DepartmentMembers("同学").contains("10002"); }));
    EXPECT_EQ(StoreGroupOf("10002"), QStringLiteral("g3"));
    // The local group list follows the move: 10002 is added after 10004, and 同事 is left empty.
    EXPECT_EQ(form.GroupMembers[form.GroupMembers.IndexOf("同学")].Members, (QStringList{"10004", "10002"}));
    EXPECT_TRUE(form.GroupMembers[form.GroupMembers.IndexOf("同事")].Members.isEmpty());

    // Delete a friend: asked first; Cancel changes nothing.
    PopupOn("10004");
    form.actDelFriend->trigger();
    // The first confirmation is answered with Cancel, so the friend has to be offered again and
    // confirmed.
    ASSERT_TRUE(AnswerQuestion(false));
    PopupOn("10004");
    form.actDelFriend->trigger();
    ASSERT_TRUE(AnswerQuestion(true));
    ASSERT_TRUE(qxtest::WaitFor([&] { return !Tree()->FindEmployee("10004"); }));
    EXPECT_EQ(StoreGroupOf("10004"), QStringLiteral("<none>"));

    // To the blacklist: the employee moves under it, the friendship ends.
    PopupOn("10003");
    Item(form.miGroup, "黑名单")->trigger();
    ASSERT_TRUE(AnswerQuestion(true));
    ASSERT_TRUE(qxtest::WaitFor([&] { return DepartmentMembers("黑名单").contains("10003"); }));
    EXPECT_TRUE(fStore->Blacklist("10001").contains("10003"));
    EXPECT_EQ(StoreGroupOf("10003"), QStringLiteral("<none>"));
    // The blacklist move moves 10003's node instead of adding one, so the node count stays at 4.
    EXPECT_EQ(Tree()->GetEmployeeNodeCount(), 4);

    // After a re-login the pages are the server's.
    LogOutA();
    EXPECT_EQ(Tree(), nullptr);
    EXPECT_EQ(form.GroupMembers.Count(), 0);
    ASSERT_TRUE(LogInA());
    ASSERT_TRUE(qxtest::WaitFor([&] { return DepartmentMembers("黑名单").size() == 3; }));
    EXPECT_EQ(DepartmentMembers("同学"), QStringList{"10002"});
    EXPECT_TRUE(DepartmentMembers("我的好友").isEmpty());
    // The group file written at the re-login must not name the friend deleted earlier.
    const QByteArray groups = qxtest::ReadFileBytes(fProgramFolder + "Users/10001/GroupConfig.XML");
    EXPECT_FALSE(groups.contains("10004")) << groups.constData();
}

TEST_F(ContactActionsTest, GroupsAddedRenamedAndDeletedFollowInTheTreeAndTheGroupList)
{
    ASSERT_TRUE(LogInA());
    TMainForm& form = *fForm;
    TQuorvixClient& c = *form.QuorvixClient;
    // The group is added through the client, and the tree shows it only after the server answers.
    c.AddGroup(QStringLiteral("朋友"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return Departments().contains("朋友"); }));
    // A new group sits directly above the strangers.
    EXPECT_EQ(Departments(), (QStringList{"我的好友", "同事", "同学", "朋友", "陌生人", "黑名单"}));
    // The chat side is told about the new group exactly once.
    EXPECT_TRUE(fChat.Calls.filter("GroupAdded").size() == 1);

    // Renamed: the group keeps its members under the new name.
    c.RenameGroup("g2", QStringLiteral("旧同事"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return Departments().contains("旧同事"); }));
    ASSERT_GE(form.GroupMembers.IndexOf("旧同事"), 0);
    EXPECT_EQ(form.GroupMembers.IndexOf("同事"), -1);
    EXPECT_EQ(form.GroupMembers[form.GroupMembers.IndexOf("旧同事")].Members, QStringList{"10002"});

    // Deleted: its members go to 我的好友, and a move never sends an empty group id.
    c.DeleteGroup("g2");
    ASSERT_TRUE(qxtest::WaitFor([&] { return !Departments().contains("旧同事"); }));
    EXPECT_TRUE(DepartmentMembers("我的好友").contains("10002"));
    EXPECT_EQ(form.GroupMembers.IndexOf("旧同事"), -1);
    EXPECT_TRUE(form.GroupMembers[form.GroupMembers.IndexOf("我的好友")].Members.contains("10002"));
    // Moving to a name that no longer exists does nothing except write a line to the log.
    form.MoveToGroupClick(QStringLiteral("旧同事"));
    EXPECT_TRUE(qxtest::ReadFileBytes(fProgramFolder + "Logs.txt").contains("no group named"));
}

TEST_F(ContactActionsTest, ListPagesActOnTheirSelection)
{
    // With ShowTree false in the template, contacts appear on list pages instead of the tree.
    SetStyleTemplate("ShowTree", "false");
    ASSERT_TRUE(LogInA());
    TMainForm& form = *fForm;
    form.actShowGroup->trigger();
    TQuorvixNavGroups& groups = form.navForContacters->Groups();
    // The friends page: delete, not remove; two selected keep only the list actions.
    form.navForContacters->SetActiveGroupIndex(groups.IndexOf(TMainForm::LVFriends));
    TQuorvixContacterListView* friends = Page(TMainForm::LVFriends);
    SelectOnPage(friends, "10003");
    form.ppUserItemRightMenuPopup();
    form.ppUserItemRightMenu->close();
    EXPECT_TRUE(form.actDelFriend->isVisible());
    EXPECT_FALSE(form.actRemoveUser->isVisible());
    // A second selected item hides the actions for one contact, such as sending a message, but
    // keeps delete and move.
    friends->Items().Find("10006")->SetSelected(true);
    form.ppUserItemRightMenuPopup();
    form.ppUserItemRightMenu->close();
    EXPECT_FALSE(form.actSendMessage->isVisible());
    EXPECT_TRUE(form.actDelFriend->isVisible());
    EXPECT_TRUE(form.miGroup->menuAction()->isVisible());

    // A group page: remove sends the contact back to the default group.
    form.navForContacters->SetActiveGroupIndex(groups.IndexOf("同事"));
    SelectOnPage(Page("同事"), "10002");
    form.ppUserItemRightMenuPopup();
    form.ppUserItemRightMenu->close();
    EXPECT_TRUE(form.actRemoveUser->isVisible());
    EXPECT_TRUE(form.actDelFriend->isVisible());
    // Remove sends the contact back to the friends page, and the store's group becomes g1.
    form.actRemoveUser->trigger();
    ASSERT_TRUE(AnswerQuestion(true));
    ASSERT_TRUE(qxtest::WaitFor([&] { return friends->Items().IndexOf("10002") >= 0; }));
    EXPECT_EQ(Logins(Page("同事")), QStringList{});
    EXPECT_EQ(StoreGroupOf("10002"), QStringLiteral("g1"));

    // Delete on the friends page deletes the selected friends.
    form.navForContacters->SetActiveGroupIndex(groups.IndexOf(TMainForm::LVFriends));
    SelectOnPage(friends, "10003");
    form.actDelFriend->trigger();
    ASSERT_TRUE(AnswerQuestion(true));
    ASSERT_TRUE(qxtest::WaitFor([&] { return friends->Items().IndexOf("10003") < 0; }));
    EXPECT_EQ(StoreGroupOf("10003"), QStringLiteral("<none>"));

    // Send, profile, history and remark go to the chat side.
    SelectOnPage(friends, "10006");
    form.actSendMessage->trigger();
    form.actSeeInformation->trigger();
    form.actShowHistory->trigger();
    // The spaces around the answer are removed before the remark is stored, as the final wait
    // shows.
    fChat.InputAnswer = QStringLiteral("  老钱  ");
    form.actChangeRemark->trigger();
    EXPECT_TRUE(fChat.Calls.contains("Open 10006"));
    EXPECT_TRUE(fChat.Calls.contains("Profile 10006"));
    EXPECT_TRUE(fChat.Calls.contains("History 10006"));
    EXPECT_TRUE(fChat.Calls.contains("Input 修改备注名称 50"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return form.QuorvixClient->FindUser("10006")->Remark == QStringLiteral("老钱"); }));
}

TEST_F(ContactActionsTest, DoubleClickOpensAChatButNotWithOneself)
{
    SetStyleTemplate("ShowTree", "false");
    ASSERT_TRUE(LogInA());
    TMainForm& form = *fForm;
    TQuorvixContacterListView* friends = Page(TMainForm::LVFriends);
    form.ContactItemDblClick(friends, friends->Items().Find("10003"));
    EXPECT_TRUE(fChat.Calls.contains("Open 10003"));
    // The own login is put on the recent list so that a double-click on it can be shown to open no
    // chat.
    form.LatestListView->Items().Add("10001");
    form.FillContactItem(form.LatestListView->Items().Find("10001"), form.QuorvixClient->LoginedUser(), false, true);
    form.ContactItemDblClick(form.LatestListView, form.LatestListView->Items().Find("10001"));
    EXPECT_FALSE(fChat.Calls.contains("Open 10001"));
}

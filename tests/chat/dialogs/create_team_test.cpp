// The team creation wizard with its docked member picker, against the
// stand-in: success, the missing right, the logged-out engine.
#include "DialogFixture.h"

#include "chat/dialogs/pickers/PickerTree.h"
#include "chat/dialogs/pickers/SelUserForm.h"
#include "chat/dialogs/teams/CreateTeamForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Walks every item of the tree, group nodes and their contacts alike, in iterator order, and
// returns the first whose first column equals the text, or null if none does.
QTreeWidgetItem* Node(QTreeWidget* tree, const QString& text)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == text)
            return *it;
    return nullptr;
}

}  // namespace

class CreateTeamTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // Bob sits in alice's group "1" (我的好友), carol and dave in group "3" (同学); alice's own
        // group "3" is what gives the picker its second node.
        fStore->AddFriend(QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("1"));
        fStore->AddFriend(QStringLiteral("alice"), QStringLiteral("carol"), QStringLiteral("3"));
        fStore->AddFriend(QStringLiteral("alice"), QStringLiteral("dave"), QStringLiteral("3"));
    }

    // Walks the wizard to the member page with the given name.
    static void ToMembers(TCreateTeamForm* w, const QString& name)
    {
        // Type commits text on top of what the edit holds, so each call starts from an empty
        // caption only on a fresh wizard.
        Type(w->edTeamCaption, name);
        // Three pages are walked in order: caption, then info, then members.
        w->btNextOrOk->click();
        ASSERT_EQ(w->PageControl->currentIndex(), int(TCreateTeamForm::PageInfo));
        w->btNextOrOk->click();
        ASSERT_EQ(w->PageControl->currentIndex(), int(TCreateTeamForm::PageMembers));
    }
};

TEST_F(CreateTeamTest, TeamCreatedWithMembersTickedInTheDockedPicker)
{
    TDialogMessenger& a = Messenger(QStringLiteral("alice"));
    TDialogMessenger& b = Messenger(QStringLiteral("bob"));
    TDialogMessenger& c = Messenger(QStringLiteral("carol"));
    TCreateTeamForm* w = ShowCreateTeamWindow(a);
    // Asking again for the same messenger hands back the open wizard instead of a second one.
    EXPECT_EQ(ShowCreateTeamWindow(a), w);
    EXPECT_EQ(w->lblState->text(), QStringLiteral("输入群名称"));
    // A caption of spaces counts as empty, so the wizard shows a hint box and stays on the caption
    // page.
    Type(w->edTeamCaption, QStringLiteral("   "));
    w->btNextOrOk->click();
    EXPECT_EQ(TakeMessageBox(), QStringLiteral("提示|请输入群名称！"));
    EXPECT_EQ(w->PageControl->currentIndex(), int(TCreateTeamForm::PageCaption));
    // Cleared first, because the committed text is added to the three spaces already there.
    w->edTeamCaption->clear();
    Type(w->edTeamCaption, QStringLiteral(" 周末徒步 "));
    w->btNextOrOk->click();
    EXPECT_EQ(w->edTeamCreater->text(), QStringLiteral("alice"));
    EXPECT_TRUE(w->btPrev->isEnabled());
    Type(w->mmTeamIntro, QStringLiteral("爬山"));
    w->btNextOrOk->click();
    // One member before any tick: the creator, alice, is counted from the start.
    EXPECT_EQ(w->lblState->text(), QStringLiteral("选择群组成员（已添加 1 个成员）"));
    EXPECT_EQ(w->btNextOrOk->text(), QStringLiteral("确定"));

    // The picker sits at the wizard's right edge and follows it.
    TSelUserForm* picker = w->Picker();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isVisible());
    // Docked means the picker's left edge equals the wizard's left edge plus its frame width; the
    // check is repeated after a move of 7,5.
    EXPECT_EQ(picker->x(), w->x() + w->frameGeometry().width());
    w->move(w->pos() + QPoint(7, 5));
    EXPECT_EQ(picker->x(), w->x() + w->frameGeometry().width());
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("选择用户"));

    // The groups in list order; the own login is never listed.
    ASSERT_EQ(picker->tvUsers->topLevelItemCount(), 2);
    EXPECT_EQ(picker->tvUsers->topLevelItem(0)->text(0), QStringLiteral("我的好友"));
    EXPECT_EQ(picker->tvUsers->topLevelItem(1)->text(0), QStringLiteral("同学"));
    EXPECT_EQ(Node(picker->tvUsers, QStringLiteral("A<alice>")), nullptr);
    Node(picker->tvUsers, QStringLiteral("B<bob>"))->setCheckState(0, Qt::Checked);
    Node(picker->tvUsers, QStringLiteral("C<carol>"))->setCheckState(0, Qt::Checked);
    // Three members: alice plus the two ticked contacts, bob and carol.
    EXPECT_EQ(w->lblState->text(), QStringLiteral("选择群组成员（已添加 3 个成员）"));
    EXPECT_EQ(picker->GetSelectedLogins(), QStringList({QStringLiteral("bob"), QStringLiteral("carol")}));
    // Checking a group checks its contacts; unchecking takes them off again.
    picker->tvUsers->topLevelItem(1)->setCheckState(0, Qt::Checked);
    // Ticking 同学 adds dave to alice, bob and carol, giving four; unticking it drops carol and
    // dave, and ticking carol alone brings the list back to three.
    EXPECT_EQ(w->lvTeamMembers->topLevelItemCount(), 4);
    picker->tvUsers->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    Node(picker->tvUsers, QStringLiteral("C<carol>"))->setCheckState(0, Qt::Checked);
    EXPECT_EQ(w->lvTeamMembers->topLevelItemCount(), 3);

    // Ok sends the request, moves to the creating page and locks both buttons until an answer ends
    // the wait.
    w->btNextOrOk->click();
    EXPECT_EQ(w->PageControl->currentIndex(), int(TCreateTeamForm::PageCreating));
    EXPECT_EQ(w->Picker(), nullptr) << "the picker goes with the member page";
    EXPECT_EQ(w->lblResult->text(), QStringLiteral("正在创建群：周末徒步\r\n\r\n请等待回应……"));
    EXPECT_FALSE(w->btNextOrOk->isEnabled());
    EXPECT_FALSE(w->btCancel->isEnabled());
    EXPECT_TRUE(w->TimerCheckResult->isActive());
    ASSERT_TRUE(qxtest::WaitFor([&] { return w->lblResult->text() == QStringLiteral("已成功创建群：周末徒步"); }));
    EXPECT_FALSE(w->TimerCheckResult->isActive());
    EXPECT_TRUE(w->btNextOrOk->isEnabled());
    EXPECT_EQ(w->btNextOrOk->text(), QStringLiteral("关闭"));

    // Finds the team by caption in a messenger's own model, or returns an empty pointer; bob and
    // carol both seeing it shows that the member list reached the server.
    auto teamNamed = [](TDialogMessenger& m) {
        const auto& teams = m.Client().Model().Teams;
        for (int i = 0; i < teams.Count(); ++i)
            if (teams.At(i)->Caption == QStringLiteral("周末徒步"))
                return teams.At(i);
        return std::shared_ptr<TQuorvixTeam>();
    };
    ASSERT_TRUE(qxtest::WaitFor([&] { return teamNamed(b) && teamNamed(c); }));
    const auto stored = fTeams->Store().Find(teamNamed(b)->TeamID);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->Intro, QStringLiteral("爬山"));
    EXPECT_EQ(stored->Validate, 1);
    // Three stored members: alice, bob and carol.
    EXPECT_EQ(stored->Members.size(), 3);
    // After success the button reads 关闭 and closes the wizard.
    w->btNextOrOk->click();
    EXPECT_TRUE(qxtest::WaitFor([&] { return CreateTeamWindow(a) == nullptr; }));
}

TEST_F(CreateTeamTest, RefusedRightOtherCaptionsAndTheLoggedOutEngine)
{
    // Alice loses the right before logging in, so the create request itself is refused.
    fStore->SetCanCreateTeams(QStringLiteral("alice"), false);
    TDialogMessenger& a = Messenger(QStringLiteral("alice"));
    TCreateTeamForm* w = ShowCreateTeamWindow(a);
    ToMembers(w, QStringLiteral("Hikers"));
    // A notice for another caption (a temporary conversation) is no refusal.
    w->btNextOrOk->click();
    fTeams->PushCanCreateTeams(QStringLiteral("alice"), QStringLiteral("多人对话"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return w->lblResult->text() == QStringLiteral("您没有创建群的权限!"); }));
    EXPECT_EQ(w->lblState->text(), QStringLiteral("提示"));
    EXPECT_TRUE(w->btCancel->isEnabled());
    EXPECT_FALSE(w->TimerCheckResult->isActive());
    // Nothing named Hikers reaches the team store after the refusal.
    EXPECT_TRUE(fTeams->Store().Search(1, QStringLiteral("Hikers"), false).empty());
    w->close();
    ASSERT_TRUE(qxtest::WaitFor([&] { return CreateTeamWindow(a) == nullptr; }));

    // A refusal with a cause, for the name in another letter case.
    fStore->SetCanCreateTeams(QStringLiteral("alice"), true);
    w = ShowCreateTeamWindow(a);
    ToMembers(w, QStringLiteral("Hikers"));
    w->btNextOrOk->click();
    ASSERT_TRUE(qxtest::WaitFor([&] { return w->lblResult->text().startsWith(QStringLiteral("已成功创建群")); }));
    // This result comes after the wizard has finished waiting, so it leaves the success text
    // unchanged.
    w->CreateTeamResult(QStringLiteral("HIKERS"), false, 0, QStringLiteral("群名称重复"));
    EXPECT_EQ(w->lblResult->text(), QStringLiteral("已成功创建群：Hikers")) << "no longer waiting";
    w->close();
    ASSERT_TRUE(qxtest::WaitFor([&] { return CreateTeamWindow(a) == nullptr; }));
    w = ShowCreateTeamWindow(a);
    ToMembers(w, QStringLiteral("Hikers2"));
    // A long check interval keeps the timer from ending the wait before the result below is handed
    // in.
    w->TimerCheckResult->setInterval(60000);
    w->btNextOrOk->click();
    // Handed in before the server's own answer arrives.
    w->CreateTeamResult(QStringLiteral("hikers2"), false, 0, QStringLiteral("群名称重复"));
    EXPECT_EQ(w->lblResult->text(), QStringLiteral("创建群失败：群名称重复"));
    EXPECT_TRUE(w->btNextOrOk->isEnabled());

    // Logged out: the engine's refusal in a hint box; the wizard stays, no timer.
    TDialogMessenger& off = Messenger(QStringLiteral("bob"), false);
    TCreateTeamForm* offline = ShowCreateTeamWindow(off);
    ToMembers(offline, QStringLiteral("离线群"));
    offline->btNextOrOk->click();
    EXPECT_EQ(TakeMessageBox(), QStringLiteral("提示|必须先登录"));
    // The engine refuses before anything is sent, so the wizard keeps the member page and starts
    // no timer.
    EXPECT_EQ(offline->PageControl->currentIndex(), int(TCreateTeamForm::PageMembers));
    EXPECT_FALSE(offline->TimerCheckResult->isActive());
}

TEST(PickerTreeTest, GroupsOrderOnlineFirstStrayFriendsAndNoGroups)
{
    const std::vector<TPickerGroupEntry> groups{{QStringLiteral("1"), QStringLiteral("我的好友")},
                                               {QStringLiteral("2"), QStringLiteral("同事")}};
    // Each friend is login, group ID and a rank; "d" names group "9", which is not listed.
    const std::vector<TPickerFriend> friends{{QStringLiteral("me"), QStringLiteral("1"), 1},
                                             {QStringLiteral("a"), QStringLiteral("2"), 0},
                                             {QStringLiteral("b"), QStringLiteral("2"), 1},
                                             {QStringLiteral("c"), QStringLiteral("2"), 2},
                                             {QStringLiteral("d"), QStringLiteral("9"), 0},
                                             {QStringLiteral("e"), QStringLiteral("1"), 0}};
    // "ME" drops "me": the own login is matched regardless of letter case.
    const auto withGroups = BuildPickerTree(groups, friends, QStringLiteral("ME"), true);
    ASSERT_EQ(withGroups.size(), 2u);
    EXPECT_EQ(withGroups[0].Caption, QStringLiteral("我的好友"));
    // Within a group, higher ranks come first; the stray "d" follows the group's own friend "e"
    // even though both have rank 0.
    EXPECT_EQ(withGroups[0].Logins, (std::vector<QString>{QStringLiteral("e"), QStringLiteral("d")}))
        << "a friend of no listed group goes under the first group";
    EXPECT_EQ(withGroups[1].Logins, (std::vector<QString>{QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}));
    // With groups off, one node with an empty caption holds every friend but the own login, ranks
    // high to low, with rank ties kept in input order (d before e).
    const auto flat = BuildPickerTree(groups, friends, QStringLiteral("me"), false);
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_TRUE(flat[0].Caption.isEmpty());
    EXPECT_EQ(flat[0].Logins, (std::vector<QString>{QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a"),
                                                    QStringLiteral("d"), QStringLiteral("e")}));
}

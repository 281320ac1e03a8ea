// The team settings window: the creator edits the team and every client
// sees the result; who may press which member button; the member limit.
#include "DialogFixture.h"

#include "chat/dialogs/teams/TeamOptionsForm.h"
#include "chat/dialogs/teams/TeamOptionsRules.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace {

// Makes the first row whose column 0 equals the login exactly the current item, which updates the
// member buttons; with no such row it records a non-fatal failure and the test goes on.
void SelectMember(TTeamOptionsForm* f, const QString& login)
{
    for (int i = 0; i < f->lvTeamMembers->topLevelItemCount(); ++i)
        if (f->lvTeamMembers->topLevelItem(i)->text(0) == login) {
            f->lvTeamMembers->setCurrentItem(f->lvTeamMembers->topLevelItem(i));
            return;
        }
    ADD_FAILURE() << "no row " << login.toStdString();
}

// Collects column 0 of every top-level row in display order, so a whole member list can be
// compared at once.
QStringList Rows(TTeamOptionsForm* f)
{
    QStringList rows;
    for (int i = 0; i < f->lvTeamMembers->topLevelItemCount(); ++i)
        rows << f->lvTeamMembers->topLevelItem(i)->text(0);
    return rows;
}

}  // namespace

TEST_F(DialogTest, CreatorMakesAManagerRemovesAMemberAndRenamesTheTeam)
{
    // The members are stored before anyone logs in, so each client gets the team with all three
    // already in it.
    fTeams->Store().SetMembers(kTeam, {QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("carol")});
    TDialogMessenger& a = Messenger(QStringLiteral("alice"));
    TDialogMessenger& b = Messenger(QStringLiteral("bob"));
    TDialogMessenger& c = Messenger(QStringLiteral("carol"));
    // Team data reaches each client asynchronously; every one must hold the team with three
    // members before a window is opened from its copy.
    for (TDialogMessenger* m : {&a, &b, &c})
        ASSERT_TRUE(qxtest::WaitFor([&] { return m->Client().FindTeam(kTeam) && m->Client().FindTeam(kTeam)->MemberCount() == 3; }));

    TTeamOptionsForm* f = ShowTeamOptions(a, a.Client().FindTeam(kTeam));
    EXPECT_EQ(ShowTeamOptions(a, a.Client().FindTeam(kTeam)), f) << "one window per team";
    EXPECT_EQ(f->windowTitle(), QStringLiteral("群设置 - 读书会"));
    EXPECT_EQ(f->edTeamCreater->text(), QStringLiteral("alice"));
    EXPECT_FALSE(f->edTeamCaption->isReadOnly());
    EXPECT_FALSE(f->btOK->isEnabled());
    // Row 1 of the option list shows the member page; its header counts the rows present in the
    // window.
    f->LVOptions->setCurrentRow(1);
    EXPECT_EQ(f->lbOptionIndex->text(), QStringLiteral(" 成员列表（已添加 3 个成员）"));
    EXPECT_EQ(Rows(f), QStringList({QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("carol")}));
    // The creator's row can be neither removed nor demoted.
    SelectMember(f, QStringLiteral("alice"));
    EXPECT_FALSE(f->btRemoveMember->isEnabled());
    EXPECT_FALSE(f->btRemoveFromManagers->isEnabled());

    SelectMember(f, QStringLiteral("bob"));
    ASSERT_TRUE(f->btAddToManagers->isEnabled());
    f->btAddToManagers->click();
    EXPECT_TRUE(TTeamOptionsForm::IsManagerRow(f->lvTeamMembers->currentItem()));
    EXPECT_TRUE(f->btRemoveFromManagers->isEnabled());
    SelectMember(f, QStringLiteral("carol"));
    // The count drops to 2 as soon as the row goes, before anything is saved.
    f->btRemoveMember->click();
    EXPECT_EQ(f->lbOptionIndex->text(), QStringLiteral(" 成员列表（已添加 2 个成员）"));
    f->LVOptions->setCurrentRow(0);
    f->edTeamCaption->selectAll();
    Type(f->edTeamCaption, QStringLiteral("读书会二期"));
    ASSERT_TRUE(f->btOK->isEnabled());
    // One save carries the new caption, bob's promotion and carol's removal; OK is disabled again
    // right after the click.
    f->btOK->click();
    EXPECT_FALSE(f->btOK->isEnabled());

    // The server's store is checked first, then bob's client, then carol's, which no longer holds
    // the team at all.
    ASSERT_TRUE(qxtest::WaitFor([&] {
        const auto t = fTeams->Store().Find(kTeam);
        return t && t->Caption == QStringLiteral("读书会二期") && t->Managers.contains(QStringLiteral("bob")) &&
               !t->Members.contains(QStringLiteral("carol"));
    }));
    ASSERT_TRUE(qxtest::WaitFor([&] {
        const auto t = b.Client().FindTeam(kTeam);
        return t && t->Caption == QStringLiteral("读书会二期") && t->IsManager(QStringLiteral("bob")) && t->MemberCount() == 2;
    }));
    EXPECT_TRUE(qxtest::WaitFor([&] { return c.Client().FindTeam(kTeam) == nullptr; }));
    EXPECT_TRUE(qxtest::WaitFor([&] { return f->windowTitle() == QStringLiteral("群设置 - 读书会二期"); }))
        << "the window shows the server's result";

    // Bob, now a manager but not the creator: may edit lists, not the basic data.
    TTeamOptionsForm* fb = ShowTeamOptions(b, b.Client().FindTeam(kTeam));
    // Caption and validation are locked for a manager who is not the creator, while the member
    // selection button stays usable.
    EXPECT_TRUE(fb->edTeamCaption->isReadOnly());
    EXPECT_FALSE(fb->cbValidate->isEnabled());
    EXPECT_TRUE(fb->btSelMember->isEnabled());
    SelectMember(fb, QStringLiteral("bob"));
    EXPECT_FALSE(fb->btRemoveMember->isEnabled()) << "the own row cannot be removed";
    // AddFriend on his own row depends only on whether bob is in his own friend list, so the check
    // holds either way.
    EXPECT_TRUE(fb->btAddFriend->isEnabled() == !b.Client().Model().Friends.Contains(QStringLiteral("bob")));

    // The disbanded or left team's window closes.
    CloseTeamOptionsForm(b, kTeam);
    // Closing bob's window for the team leaves alice's window as the only one.
    EXPECT_TRUE(qxtest::WaitFor([&] { return TeamOptionsFormList().size() == 1; }));
}

TEST_F(DialogTest, TeamSettingsLimitAndMembersWithoutRecordsWhileLoggedOut)
{
    // Logged in once, then the connection is gone: the engine knows the own
    // login but has no user records.
    TDialogMessenger& off = Messenger(QStringLiteral("alice"));
    off.Client().DisconnectServer();
    ASSERT_TRUE(qxtest::WaitFor([&] { return !off.Client().IsLoggedIn(); }));
    // A team of exactly 200 members, alice plus m1 to m199, joined by newlines as the team's
    // Members text is.
    auto team = std::make_shared<TQuorvixTeam>();
    team->TeamID = 77;
    team->Caption = QStringLiteral("大群");
    team->Creator = QStringLiteral("alice");
    team->Managers = QStringLiteral("alice");
    QStringList members{QStringLiteral("alice")};
    for (int i = 1; i < 200; ++i)
        members << QStringLiteral("m%1").arg(i);
    team->Members = members.join(QLatin1Char('\n'));
    TTeamOptionsForm* f = ShowTeamOptions(off, team);
    EXPECT_EQ(f->lvTeamMembers->topLevelItemCount(), 200) << "members without a user record keep their row";
    f->LVOptions->setCurrentRow(1);
    // Two hundred rows save (nothing changed, nothing sent, no message).
    f->btOK->setEnabled(true);
    f->btOK->click();
    EXPECT_FALSE(f->btOK->isEnabled());
    EXPECT_TRUE(Windows<QMessageBox>().empty());

    team->Members += QStringLiteral("\nm200");
    // Adding m200 makes 201 rows, one over the limit, so the next save is refused locally with a
    // hint box.
    RefreshTeamOptionsForm(off, team);
    ASSERT_EQ(f->lvTeamMembers->topLevelItemCount(), 201);
    f->btOK->setEnabled(true);
    f->btOK->click();
    EXPECT_EQ(TakeMessageBox(), QStringLiteral("提示|群的成员人数不允许超过 200 人！"));

    // A change while logged out: the engine's refusal in a hint box.
    SelectMember(f, QStringLiteral("m200"));
    f->btRemoveMember->click();
    // Removing m200 brings the count back to 200, so the limit passes and the change reaches the
    // engine, which refuses it while logged out.
    f->btOK->click();
    EXPECT_EQ(TakeMessageBox(), QStringLiteral("提示|必须先登录"));
    EXPECT_TRUE(f->btOK->isEnabled()) << "nothing was saved";
}

TEST(TeamOptionsRulesTest, MemberButtonsForCreatorManagerAndMember)
{
    // Each case gives the own login, the selected login with its manager and friend flags, and the
    // five expected button states.
    struct Case {
        const char* own;
        const char* selected;
        bool selectedIsManager, selectedIsFriend;
        TTeamMemberButtons expected;
    };
    const QString creator = QStringLiteral("alice");
    const QString managers = QStringLiteral("bob\nalice");
    const Case cases[] = {
        // own, selected: SelMember, Remove, AddToManagers, RemoveFromManagers, AddFriend
        {"alice", "", false, false, {true, false, false, false, false}},
        {"ALICE", "carol", false, true, {true, true, true, false, false}},
        {"alice", "bob", true, false, {true, true, false, true, true}},
        {"alice", "Alice", true, true, {true, false, false, false, false}},
        {"bob", "bob", true, true, {true, false, false, false, false}},
        {"bob", "carol", false, false, {true, true, true, false, true}},
        {"Bob", "carol", false, false, {false, false, false, false, true}},  // manager text is exact case
        {"carol", "bob", true, false, {false, false, false, false, true}},
        {"carol", "dave", false, true, {false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        // The own login matches the creator regardless of case ("ALICE" still gets creator rights,
        // "Alice" is treated as the creator's own row), but matches the managers text only by
        // exact case, so "Bob" gets no manager rights.
        const TTeamMemberButtons b = TeamMemberButtons(QString::fromLatin1(c.own), creator, managers,
                                                       QString::fromLatin1(c.selected), c.selectedIsManager,
                                                       c.selectedIsFriend);
        const auto text = std::string(c.own) + "/" + c.selected;
        EXPECT_EQ(b.SelMember, c.expected.SelMember) << text;
        EXPECT_EQ(b.RemoveMember, c.expected.RemoveMember) << text;
        EXPECT_EQ(b.AddToManagers, c.expected.AddToManagers) << text;
        EXPECT_EQ(b.RemoveFromManagers, c.expected.RemoveFromManagers) << text;
        EXPECT_EQ(b.AddFriend, c.expected.AddFriend) << text;
    }
    // A managers text of blanks only gives a user who is not the creator no right to edit the
    // lists.
    EXPECT_FALSE(MayEditTeamLists(QStringLiteral("bob"), creator, QStringLiteral("  ")));
    // List comparison ignores case and empty lines, so these two lists count as equal.
    EXPECT_FALSE(TeamListDiffers({QStringLiteral("Alice"), QStringLiteral("bob")}, QStringLiteral("alice\n\nbob\n")));
    // A list differs both when the stored text has an extra name and when the window list has one.
    EXPECT_TRUE(TeamListDiffers({QStringLiteral("alice")}, QStringLiteral("alice\nbob")));
    EXPECT_TRUE(TeamListDiffers({QStringLiteral("alice"), QStringLiteral("carol")}, QStringLiteral("alice")));
}

// Finding a team and asking to join it through the dialogs; the managers'
// request windows, one per requester.
#include "DialogFixture.h"

#include "chat/dialogs/requests/AddFriendForm.h"
#include "chat/dialogs/search/SearchForm.h"
#include "chat/dialogs/search/SearchTeamForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>

TEST_F(DialogTest, TeamFoundByNumberAndNameJoinedOnTheManagersAnswerEachRequesterInItsOwnWindow)
{
    TDialogMessenger& a = Messenger(QStringLiteral("alice"));
    TDialogMessenger& d = Messenger(QStringLiteral("dave"));
    TDialogMessenger& e = Messenger(QStringLiteral("eve"));

    // The window starts on a search by team number, where the exact box is checked and cannot be
    // changed.
    TSearchTeamForm* search = ShowSearchTeamWindow(d);
    EXPECT_TRUE(search->rbByTeamID->isChecked());
    EXPECT_TRUE(search->cbExactSearch->isChecked());
    EXPECT_FALSE(search->cbExactSearch->isEnabled());
    // Blanks around the number do not stop the match.
    Type(search->edKeyword, QStringLiteral(" 5001 "));
    search->btSearch->click();
    ASSERT_TRUE(qxtest::WaitFor([&] { return search->lbResultInfo->text() == QStringLiteral("1 条记录。第 1 页，共 1 页"); }));
    ASSERT_EQ(search->lvSearchResult->topLevelItemCount(), 1);
    const QTreeWidgetItem* row = search->lvSearchResult->topLevelItem(0);
    // Columns are team number, caption, introduction and creator.
    EXPECT_EQ(QStringList({row->text(0), row->text(1), row->text(2), row->text(3)}),
              QStringList({QStringLiteral("5001"), QStringLiteral("读书会"), QStringLiteral("每周一本书"), QStringLiteral("alice")}));

    // By name, fuzzy.
    search->btPrev->click();
    // An introduction search unchecks exact matching.
    search->rbByTeamIntro->click();
    EXPECT_FALSE(search->cbExactSearch->isChecked());
    search->rbByTeamCaption->click();
    EXPECT_TRUE(search->cbExactSearch->isChecked()) << "leaving the introduction search checks it again";
    search->cbExactSearch->setChecked(false);
    search->edKeyword->clear();
    Type(search->edKeyword, QStringLiteral("读书"));
    search->btSearch->click();
    ASSERT_TRUE(qxtest::WaitFor([&] { return search->lvSearchResult->topLevelItemCount() == 1; }));
    // Joining needs a chosen result row, and the button follows the current item.
    EXPECT_FALSE(search->btJoinTeam->isEnabled()) << "no row chosen yet";
    search->lvSearchResult->setCurrentItem(search->lvSearchResult->topLevelItem(0));
    ASSERT_TRUE(search->btJoinTeam->isEnabled());
    // Joining opens an add-friend form set up as a team request, naming the team and its number.
    search->btJoinTeam->click();
    ASSERT_EQ(AddFriendFormList().size(), 1u);
    TAddFriendForm* join = AddFriendFormList().front();
    EXPECT_EQ(join->lbInformation->text(), QStringLiteral("申请加入群 读书会<5001> 。"));
    Type(join->mmTag, QStringLiteral("我想加入"));
    join->btOK->click();
    // The form closes itself once the request is sent.
    ASSERT_TRUE(qxtest::WaitFor([] { return AddFriendFormList().empty(); }));

    // Eve asks too: her request opens a window of its own beside dave's.
    ShowJoinTeamForm(e, kTeam, QStringLiteral("读书会"))->btOK->click();
    // One request window opens per requester, dave's first and eve's second, and both belong to
    // alice's messenger.
    ASSERT_TRUE(qxtest::WaitFor([] { return RequestFormList().size() == 2; }));
    TAddFriendRequestForm* fromDave = RequestFormList()[0];
    TAddFriendRequestForm* fromEve = RequestFormList()[1];
    EXPECT_EQ(&fromDave->Host(), &a);
    EXPECT_EQ(fromDave->windowTitle(), QStringLiteral("收到申请加入群请求"));
    EXPECT_EQ(fromDave->lbInformation->text(), QStringLiteral("dave 请求加入群 读书会<5001>。"));
    EXPECT_EQ(fromDave->mmTag->toPlainText(), QStringLiteral("我想加入"));
    EXPECT_EQ(fromDave->rbAccept->text(), QStringLiteral("接受请求"));
    // A join request window hides the friend-group choice used for friend requests.
    EXPECT_TRUE(fromDave->friendGroup->isHidden());
    EXPECT_EQ(fromEve->lbInformation->text(), QStringLiteral("eve 请求加入群 读书会<5001>。"));
    // Eve sent no text, shown as "无".
    EXPECT_EQ(fromEve->mmTag->toPlainText(), QStringLiteral("无"));

    // Accepting dave adds only dave; eve's request stays open in its own window until answered.
    fromDave->btOK->click();
    ASSERT_TRUE(qxtest::WaitFor([&] { return d.Client().FindTeam(kTeam) != nullptr; }));
    EXPECT_TRUE(fTeams->Store().Find(kTeam)->Members.contains(QStringLiteral("dave")));
    EXPECT_FALSE(fTeams->Store().Find(kTeam)->Members.contains(QStringLiteral("eve")));
    fromEve->btOK->click();
    ASSERT_TRUE(qxtest::WaitFor([&] { return e.Client().FindTeam(kTeam) != nullptr; })) << "the first requester is answered too";

    // Asking again as a member: the engine's refusal shows in the window.
    TAddFriendForm* again = ShowJoinTeamForm(d, kTeam, QStringLiteral("读书会"));
    // Dave is now a member, so the engine refuses the repeated request and the text appears in a
    // hint box.
    again->btOK->click();
    EXPECT_EQ(TakeMessageBox(), QStringLiteral("提示|5001 已在群列表中"));

    // Disbanding closes the team's join requests only.
    ShowJoinTeamRequest(a, kTeam, QStringLiteral("读书会"), QStringLiteral("carol"), QString());
    ShowAddFriendRequest(a, QStringLiteral("carol"), QString());
    // Freeing the team's join request windows leaves carol's friend request window open.
    FreeJoinTeamRequestForms(a, kTeam);
    ASSERT_EQ(RequestFormList().size(), 1u);
    EXPECT_EQ(RequestFormList().front()->Kind(), int(TAddFriendRequestForm::FriendRequest));
}

TEST_F(DialogTest, SearchesRefuseLocallyAndShowTheEngineRefusalWhenLoggedOut)
{
    TDialogMessenger& a = Messenger(QStringLiteral("alice"));
    TSearchTeamForm* teams = ShowSearchTeamWindow(a);
    // An empty keyword is refused before anything is sent.
    teams->btSearch->click();
    EXPECT_EQ(TakeMessageBox(), QStringLiteral("提示|请输入关键字！"));
    // A number search refuses any keyword with a non-digit.
    Type(teams->edKeyword, QStringLiteral("12a"));
    teams->btSearch->click();
    EXPECT_EQ(TakeMessageBox(), QStringLiteral("提示|群号码必须是数字！"));
    EXPECT_EQ(teams->PageControl->currentWidget(), teams->tsSetup) << "nothing was sent";

    TSearchForm* users = ShowSearchWindow(a);
    users->btSearch->click();
    // The user search's empty-keyword text lacks the full-width exclamation mark of the team
    // search.
    EXPECT_EQ(TakeMessageBox(), QStringLiteral("提示|请输入关键字"));
    // An online search needs no keyword and finds alice herself; adding oneself is refused.
    users->rbByOnline->click();
    // Online search turns off the keyword field and leaves the sex filter usable.
    EXPECT_FALSE(users->edKeyword->isEnabled());
    EXPECT_TRUE(users->cbSex->isEnabled());
    users->btSearch->click();
    ASSERT_TRUE(qxtest::WaitFor([&] { return users->lvSearchResult->topLevelItemCount() == 1; }));
    users->lvSearchResult->setCurrentItem(users->lvSearchResult->topLevelItem(0));
    users->btAddFriend->click();
    EXPECT_EQ(TakeMessageBox(), QStringLiteral("提示|对不起，当前不支持添加自己为好友"));
    EXPECT_TRUE(AddFriendFormList().empty());

    // Bob's messenger is created without logging in.
    TDialogMessenger& off = Messenger(QStringLiteral("bob"), false);
    TSearchForm* offUsers = ShowSearchWindow(off);
    Type(offUsers->edKeyword, QStringLiteral("alice"));
    offUsers->btSearch->click();
    // Both search windows pass their local checks here and get the engine's refusal.
    EXPECT_EQ(TakeMessageBox(), QStringLiteral("提示|必须先登录"));
    TSearchTeamForm* offTeams = ShowSearchTeamWindow(off);
    Type(offTeams->edKeyword, QStringLiteral("5001"));
    offTeams->btSearch->click();
    EXPECT_EQ(TakeMessageBox(), QStringLiteral("提示|必须先登录"));
    // The team search stays on its setup page after the refusal.
    EXPECT_EQ(offTeams->PageControl->currentWidget(), offTeams->tsSetup);
}

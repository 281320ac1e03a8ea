// Team windows: name cards, the own name card through the input box,
// invitations and the multi-person conversation.
#include "TalkingFixture.h"

#include "chat/dialogs/MyInputBox.h"
#include "chat/dialogs/teams/TeamCreationAnswers.h"
#include "ui/contacts/QuorvixContacterListView.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include "ui/controls/QuorvixButton.h"
#include <QTest>
#include <QToolButton>
#include <QAction>

namespace {

// Returns the shown name of the member with this login, or an empty string when the form has no
// member list or the login is not among its items, so a comparison against an expected name fails
// instead of dereferencing null.
QString MemberName(TTalkingForm* f, const QString& login)
{
    // The list is checked before its items are searched, so a form without a member list gives a
    // null item rather than a crash.
    TQuorvixContacterListItem* item = f->MemberList() ? f->MemberList()->Items().Find(login) : nullptr;
    return item ? item->DisplayName() : QString();
}

// The team's record with its information (the team list names the number first).
bool TeamKnown(TTestMessenger& m)
{
    // A record that merely exists is not enough: a non-empty caption and exactly three members
    // show that the team's information has arrived, not just its number.
    return qxtest::WaitFor([&] {
        const auto t = m.fClient.FindTeam(TalkingTest::kTeam);
        return t && !t->Caption.isEmpty() && t->MemberCount() == 3;
    });
}

// Hidden boxes left over from earlier steps are skipped; only the first visible input box among
// the top-level widgets is returned.
TMyInputBoxForm* OpenInputBox()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<TMyInputBoxForm*>(w); box && box->isVisible())
            return box;
    return nullptr;
}

}  // namespace

// All three clients must know the team, and alice must see the other two online, before any window
// opens, so the member list and its count are complete when checked.
TEST_F(TalkingTest, NameCardsShowInTheMemberListAndOnMessagesAndTheOwnCardChangesForAll)
{
    TTestMessenger& a = Messenger(QStringLiteral("alice"));
    TTestMessenger& b = Messenger(QStringLiteral("bob"));
    TTestMessenger& c = Messenger(QStringLiteral("carol"));
    for (TTestMessenger* m : {&a, &b, &c})
        ASSERT_TRUE(TeamKnown(*m));
    ASSERT_TRUE(SeesOnline(a, {QStringLiteral("bob"), QStringLiteral("carol")}));

    TTalkingForm* teamA = OpenTeamTalkingForm(&a, kTeam, true);
    ASSERT_NE(teamA, nullptr);
    EXPECT_TRUE(teamA->TeamMode());
    EXPECT_EQ(teamA->CustomCaption(), QStringLiteral("三人行 - 群对话"));
    EXPECT_EQ(teamA->DestinationText(), QStringLiteral("发送至: 三人行(群对话)"));
    EXPECT_EQ(teamA->TeamNotice()->toPlainText(), QStringLiteral("周五开会"));
    EXPECT_EQ(MemberName(teamA, QStringLiteral("carol")), QStringLiteral("小C"));
    EXPECT_EQ(MemberName(teamA, QStringLiteral("bob")), QStringLiteral("B"));
    EXPECT_EQ(teamA->lblMemberCount()->text(), QStringLiteral("(3/3)"));

    // Carol's message must be labelled with her card and not her login: the first child of the
    // body starts with "小C" followed by a non-breaking space (U+00A0).
    c.fClient.SendTeamMessage(kTeam, QStringLiteral("\"宋体\", 9, [], [clBlack]"), QStringLiteral("hello team"));
    ASSERT_TRUE(BodyContains(teamA, QStringLiteral("hello team")));
    EXPECT_TRUE(Eval(teamA, QStringLiteral("document.body.children[0].textContent"))
                    .toString()
                    .startsWith(QStringLiteral("小C") + QChar(0xA0)));

    // B gives itself a card through the input box; A's list follows.
    TTalkingForm* teamB = OpenTeamTalkingForm(&b, kTeam, true);
    ASSERT_NE(teamB, nullptr);
    teamB->ModifyOwnNameCard();
    TMyInputBoxForm* box = OpenInputBox();
    ASSERT_NE(box, nullptr);
    // The card input is capped at 50 characters, and the hint text identifies the box as the card
    // prompt.
    EXPECT_EQ(box->EditInput->maxLength(), 50);
    EXPECT_EQ(box->lbHint->text(), QStringLiteral("请输入群名片名称："));
    box->EditInput->insert(QStringLiteral("大B"));  // typed through an input method
    QTest::mouseClick(box->btOK, Qt::LeftButton);
    // The server takes the card (the windows of both follow it through the main window: shell tests).
    EXPECT_TRUE(qxtest::WaitFor([&] {
        // The server store is read directly. A member record joins login and card with '@', so
        // "bob@大B" proves the card reached the server under bob's login.
        const auto t = fTeams->Store().Find(kTeam);
        return t && t->MemberRecords.contains(QStringLiteral("bob@大B"));
    }));
}

// Cancel and Escape both answer the default. Return answers exactly what was typed.
TEST_F(TalkingTest, InputBoxAnswersTheTypedTextOrTheDefault)
{
    QString answer = QStringLiteral("none");
    // With a maximum length of 5, typing " abcdefg" keeps " abcd", because the leading space
    // counts as one of the five.
    TMyInputBoxForm* box = MyInputBox(QStringLiteral("群名片"), QStringLiteral("p"), QStringLiteral("def"), 5,
                                      [&](const QString& a) { answer = a; });
    // The box starts out holding the default "def", so it is cleared before typing.
    box->EditInput->clear();
    QTest::keyClicks(box->EditInput, QStringLiteral(" abcdefg"));
    EXPECT_EQ(box->EditInput->text(), QStringLiteral(" abcd"));  // the maximum length
    // Cancel discards the typed " abcd" and answers the default "def".
    QTest::mouseClick(box->btCancel, Qt::LeftButton);
    EXPECT_EQ(answer, QStringLiteral("def"));

    box = MyInputBox(QStringLiteral("t"), QStringLiteral("p"), QStringLiteral("def"), 30,
                     [&](const QString& a) { answer = a; });
    QTest::keyClick(box->EditInput, Qt::Key_Escape);
    EXPECT_EQ(answer, QStringLiteral("def"));

    // With no default, Return answers the typed text, spaces included.
    box = MyInputBox(QStringLiteral("t"), QStringLiteral("p"), QString(), 30, [&](const QString& a) { answer = a; });
    QTest::keyClicks(box->EditInput, QStringLiteral(" x "));
    QTest::keyClick(box->EditInput, Qt::Key_Return);
    EXPECT_EQ(answer, QStringLiteral(" x "));  // not trimmed
}

// Inviting from a one-to-one window turns that same window into a temporary team window. Closing
// it asks first and then disbands the team for everyone.
TEST_F(TalkingTest, InvitingFromAOneToOneWindowMakesAConversationThatClosingDisbands)
{
    TTestMessenger& a = Messenger(QStringLiteral("alice"));
    TTestMessenger& b = Messenger(QStringLiteral("bob"));
    Messenger(QStringLiteral("carol"));
    ASSERT_TRUE(SeesOnline(a, {QStringLiteral("bob"), QStringLiteral("carol")}));
    TTalkingForm* toB = OpenTalkingFormById(&a, QStringLiteral("bob"), true);
    ASSERT_NE(toB, nullptr);
    // The invite takes the logins in Chosen as the picked users, so Chosen is set before the
    // click.
    a.Chosen = {QStringLiteral("carol")};
    QTest::mouseClick(toB->InviteButton(), Qt::LeftButton);
    // The window takes the new team (its caption and members follow the team's information
    // through the main window: shell tests).
    ASSERT_TRUE(qxtest::WaitFor([&] { return toB->TeamMode(); }));
    // The team ID is read only once TeamMode is true. The window is then no longer found as bob's
    // one-to-one window but as the window of the new team.
    const int team = toB->TeamID();
    EXPECT_EQ(FindTalkingForm(&a, QStringLiteral("bob")), nullptr);
    EXPECT_EQ(FindTeamTalkingForm(&a, team), toB);
    // Bob's client learning of the team shows he was added to it.
    ASSERT_TRUE(qxtest::WaitFor([&] { return b.fClient.FindTeam(team) != nullptr; }));
    // The starter's own record says the team is temporary once its information is in.
    ASSERT_TRUE(qxtest::WaitFor([&] {
        const auto record = a.fClient.FindTeam(team);
        return record && record->Temporary;
    }));

    // The Confirm hook stands in for the question dialog. It records the question and accepts it,
    // so the close goes on to disband the team: the team then vanishes from bob's client and alice
    // has no windows left.
    QString asked;
    toB->Confirm = [&](const QString& q) {
        asked = q;
        return true;
    };
    toB->close();
    EXPECT_EQ(asked, QStringLiteral("关闭对话窗口将解散此临时群，确定关闭吗？"));
    EXPECT_TRUE(qxtest::WaitFor([&] { return b.fClient.FindTeam(team) == nullptr; }));
    EXPECT_TRUE(qxtest::WaitFor([&] { return TalkingFormCount(&a) == 0; }));
}

TEST_F(TalkingTest, InvitationLimitsAndRights)
{
    // The team keeps its members to its managers (without the rule any member invites).
    fTeams->Store().SetMembersNeedManager(kTeam, true);
    TTestMessenger& a = Messenger(QStringLiteral("alice"));
    TTestMessenger& b = Messenger(QStringLiteral("bob"));
    for (TTestMessenger* m : {&a, &b})
        ASSERT_TRUE(TeamKnown(*m));
    // The test waits until bob's record carries the flag; otherwise InviteUsers could run before
    // the rule is known.
    ASSERT_TRUE(qxtest::WaitFor([&] { return b.fClient.FindTeam(kTeam)->MembersNeedManager; }));
    TTalkingForm* teamB = OpenTeamTalkingForm(&b, kTeam, true);
    // Bob is refused under the rule, and the window reports the refusal in its own body.
    teamB->InviteUsers({QStringLiteral("dave")});
    EXPECT_TRUE(BodyContains(teamB, QStringLiteral("您没有添加成员的权限！")));

    TTalkingForm* teamA = OpenTeamTalkingForm(&a, kTeam, true);
    QStringList many;
    // 198 invitees plus the 3 members make 201, which is over the limit of 200. With one invitee
    // removed the total is exactly 200, and that is allowed.
    for (int i = 0; i < 198; ++i)
        many << QStringLiteral("user%1").arg(i);
    teamA->InviteUsers(many);  // 3 members and 198: 201
    EXPECT_TRUE(BodyContains(teamA, QStringLiteral("群的成员人数不允许超过 200 人！")));
    many.removeLast();
    teamA->InviteUsers(many);  // exactly 200 go out
    // The marker is shown after the second invite, so once it appears the body is up to date. The
    // count of 1 then proves the 200 case added no second limit warning.
    teamA->ShowNotice(QStringLiteral("marker"));
    ASSERT_TRUE(BodyContains(teamA, QStringLiteral("marker")));
    EXPECT_EQ(BodyText(teamA).count(QStringLiteral("群的成员人数不允许超过")), 1);
}

// Both windows ask for a team; the first is closed before its answer arrives. Each answer must
// reach only the window that asked, in order, and a closed asker's answer is dropped.
TEST_F(TalkingTest, ConversationResultsGoToTheAskersInOrderSkippingClosedOnes)
{
    TTestMessenger& a = Messenger(QStringLiteral("alice"));
    Messenger(QStringLiteral("bob"));
    Messenger(QStringLiteral("carol"));
    ASSERT_TRUE(SeesOnline(a, {QStringLiteral("bob"), QStringLiteral("carol")}));
    TTalkingForm* toB = OpenTalkingFormById(&a, QStringLiteral("bob"), true);
    TTalkingForm* toC = OpenTalkingFormById(&a, QStringLiteral("carol"), true);
    a.Chosen = {QStringLiteral("mallory")};
    toB->Invite();
    toC->Invite();
    toB->Confirm = [](const QString&) { return true; };
    toB->close();  // its answer must not reach the other window
    ASSERT_TRUE(qxtest::WaitFor([&] { return toC->TeamMode(); }));
    // The team it took is the one made for carol's window.
    const auto* server = &fTeams->Store();
    ASSERT_TRUE(qxtest::WaitFor([&] { return server->Find(toC->TeamID()).has_value(); }));
    const QStringList members = server->Find(toC->TeamID())->Members;
    EXPECT_TRUE(members.contains(QStringLiteral("carol")));
    EXPECT_FALSE(members.contains(QStringLiteral("bob")));
    // Another asker (the create-team wizard) gets its own answer, and only that.
    QObject wizard;
    QList<int> others;
    a.fClient.CreateTeam(QStringLiteral("团队"), QString(), QString(), {QStringLiteral("alice")}, false, 0);
    AwaitTeamCreation(a.fClient, QStringLiteral("团队"), &wizard,
                      [&](bool created, int teamId, const QString&) { others << (created ? teamId : -1); });
    ASSERT_TRUE(qxtest::WaitFor([&] { return others.size() == 1; }));
    EXPECT_GT(others.front(), 0);
    EXPECT_NE(others.front(), toC->TeamID());
}

// The records file holds blank lines, a whitespace-only line and logins in another order than the
// member list. Cards must still be matched by login, and logins without '@' keep the names "A" and
// "B".
TEST_F(TalkingTest, NameCardsAreTakenByLoginWhateverTheRecordOrder)
{
    TTestMessenger& a = Messenger(QStringLiteral("alice"));
    ASSERT_TRUE(TeamKnown(a));
    TTalkingForm* team = OpenTeamTalkingForm(&a, kTeam, true);
    const auto record = a.fClient.FindTeam(kTeam);
    // Blank lines and another order in the records than in the member list.
    record->MemberRecords = QStringLiteral("\ncarol@小C\n\nalice\n  \nbob");
    record->Members = QStringLiteral("alice\nbob\ncarol");
    // The window rereads the team's record only when asked, so the refresh follows the edits.
    team->RefreshTeamMembers();
    EXPECT_EQ(MemberName(team, QStringLiteral("carol")), QStringLiteral("小C"));
    EXPECT_EQ(MemberName(team, QStringLiteral("bob")), QStringLiteral("B"));
    EXPECT_EQ(MemberName(team, QStringLiteral("alice")), QStringLiteral("A"));
}

TEST_F(TalkingTest, QuittingDisbandingAndBlockingATeam)
{
    TTestMessenger& a = Messenger(QStringLiteral("alice"));
    TTestMessenger& b = Messenger(QStringLiteral("bob"));
    for (TTestMessenger* m : {&a, &b})
        ASSERT_TRUE(TeamKnown(*m));
    TTalkingForm* teamA = OpenTeamTalkingForm(&a, kTeam, true);
    TTalkingForm* teamB = OpenTeamTalkingForm(&b, kTeam, true);
    // The two windows show different quit texts: "解散该群" for alice's window and "退出该群" for bob's.
    EXPECT_EQ(teamA->QuitAction()->text(), QStringLiteral("解散该群"));
    EXPECT_EQ(teamB->QuitAction()->text(), QStringLiteral("退出该群"));

    // The block button toggles the team's stopped state and its own text, and a second click
    // undoes both.
    QTest::mouseClick(teamB->BlockButton(), Qt::LeftButton);
    EXPECT_TRUE(b.IsTeamStopped(kTeam));
    EXPECT_EQ(teamB->BlockButton()->text(), QStringLiteral("取消屏蔽群消息"));
    QTest::mouseClick(teamB->BlockButton(), Qt::LeftButton);
    EXPECT_FALSE(b.IsTeamStopped(kTeam));

    // Cancel keeps everything; OK quits and closes without another question.
    QStringList asked;
    bool answer = false;
    // First the hook answers false: one question is asked and the window stays open. Then it
    // answers true: the window closes and only one more question is asked, so accepting leads to
    // no further confirmation. Finally the team leaves bob's client.
    teamB->Confirm = [&](const QString& q) {
        asked << q;
        return answer;
    };
    teamB->QuitAction()->trigger();
    EXPECT_EQ(asked, QStringList{QStringLiteral("确定要退出 三人行 - 群对话 吗？")});
    EXPECT_EQ(TalkingFormCount(&b), 1);
    answer = true;
    teamB->QuitAction()->trigger();
    EXPECT_TRUE(qxtest::WaitFor([&] { return TalkingFormCount(&b) == 0; }));
    EXPECT_EQ(asked.size(), 2);
    EXPECT_TRUE(qxtest::WaitFor([&] { return b.fClient.FindTeam(kTeam) == nullptr; }));
}

TEST_F(TalkingTest, MemberMenuOffersTheOwnCardOnlyForTheUserAndFriendshipForOthers)
{
    TTestMessenger& a = Messenger(QStringLiteral("alice"));
    ASSERT_TRUE(TeamKnown(a));
    TTalkingForm* team = OpenTeamTalkingForm(&a, kTeam, true);
    // The member items load asynchronously, so all three are awaited before any selection.
    ASSERT_TRUE(qxtest::WaitFor([&] { return team->MemberList()->Items().Count() == 3; }));
    // Returns null when no menu action has exactly this text, mnemonic ampersand included.
    auto action = [&](const QString& text) -> QAction* {
        for (QAction* act : team->MemberMenu()->actions())
            if (act->text() == text)
                return act;
        return nullptr;
    };
    // Selects only the given login, then emits aboutToShow so the menu recomputes which actions
    // are visible without actually being shown.
    auto select = [&](const QString& login) {
        for (int i = 0; i < team->MemberList()->Items().Count(); ++i) {
            TQuorvixContacterListItem* item = team->MemberList()->Items().GetObject(i);
            item->SetSelected(item->LoginName == login);
        }
        emit team->MemberMenu()->aboutToShow();
    };
    select(QStringLiteral("alice"));
    EXPECT_TRUE(action(QStringLiteral("修改群名片"))->isVisible());
    select(QStringLiteral("bob"));
    EXPECT_FALSE(action(QStringLiteral("修改群名片"))->isVisible());
    EXPECT_TRUE(action(QStringLiteral("文字消息(&S)..."))->isVisible());

    // A friend already: told so; no request window.
    action(QStringLiteral("加为好友(&A)"))->trigger();
    EXPECT_TRUE(a.FriendRequests.isEmpty());
    // "文字消息" opens the member's own window.
    action(QStringLiteral("文字消息(&S)..."))->trigger();
    EXPECT_NE(FindTalkingForm(&a, QStringLiteral("bob")), nullptr);
}

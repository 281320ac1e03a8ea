// Other users' presence and profile changes on A's pages, and the notices
// (sound and toast) they give.
#include "ContactsFixture.h"

#include "engine/model/ContactModel.h"
#include "engine/model/QuorvixUser.h"
#include "suite/config/UserSettings.h"
#include "ui/contacts/QuorvixContacterListItem.h"
#include "ui/contacts/QuorvixContacterListView.h"
#include "ui/contacts/QuorvixContacterTreeView.h"
#include "ui/contacts/QuorvixEmployee.h"

namespace {
// Narrows the count to int so that EXPECT_EQ compares it with plain int literals.
int Count(const QStringList& calls, const QString& call) { return int(calls.count(call)); }
}  // namespace

TEST_F(ContactPagesTest, AFriendComingOnlineInTheTreeIsHeardOnceAndFollowsNameAndState)
{
    ASSERT_TRUE(LogInA());
    // Waits until the tree's department 黑名单 holds two members; the checks that follow rely on the
    // initial fill having finished.
    ASSERT_TRUE(qxtest::WaitFor([&] { return DepartmentMembers("黑名单").size() == 2; }));
    // The initial fill is silent.
    EXPECT_TRUE(fSounds.isEmpty());
    EXPECT_EQ(Count(fChat.Calls, "Alert 10002"), 0);

    TQuorvixClient& b = Peer("10002");
    // The pointer is taken before 10002 comes online, so the wait depends on the tree updating
    // this same object in place.
    TQuorvixEmployee* e = Tree()->FindEmployee("10002");
    ASSERT_TRUE(qxtest::WaitFor([&] { return e->LoginState() == stOnline; }));
    EXPECT_EQ(fSounds.size(), 1);
    EXPECT_TRUE(fSounds.value(0).endsWith("Sound/Online.wav")) << fSounds.value(0).toStdString();
    EXPECT_EQ(Count(fChat.Calls, "Alert 10002"), 1);
    // With one of the five contacts online, the label reads (1/5).
    EXPECT_EQ(BarLabel(TMainForm::LVMyContacters), QStringLiteral("我的联系人(1/5)"));

    // Busy and a new name: the employee follows, no second notice.
    b.SendChangeState(2, QStringLiteral("忙碌"));
    // State 2 shows up as stLeave, and the sent text becomes LeaveMessage.
    ASSERT_TRUE(qxtest::WaitFor([&] { return e->LoginState() == stLeave; }));
    EXPECT_EQ(e->LeaveMessage, QStringLiteral("忙碌"));
    b.ModifyNameAndWatchword(QStringLiteral("阿三"), QStringLiteral("新签名"));
    // The employee is looked up again by login here rather than through e.
    ASSERT_TRUE(qxtest::WaitFor([&] { return Tree()->FindEmployee("10002")->DisplayName == QStringLiteral("阿三"); }));
    EXPECT_EQ(Tree()->FindEmployee("10002")->Watchword, QStringLiteral("新签名"));
    EXPECT_EQ(fSounds.size(), 1);

    // Going offline: no sound is configured for it; the count follows.
    b.Logout();
    ASSERT_TRUE(qxtest::WaitFor([&] { return Tree()->FindEmployee("10002")->LoginState() == stOffline; }));
    EXPECT_EQ(fSounds.size(), 1);
    // With 10002 gone, the count drops back to 0 of 5.
    EXPECT_EQ(BarLabel(TMainForm::LVMyContacters), QStringLiteral("我的联系人(0/5)"));
}

// Runs the list pages instead of the tree. With DontShowHintOnBusy set, A away with the text 忙碌
// suppresses both sound and alert, while the same state with 离开 does not.
TEST_F(ContactPagesTest, NoNoticeWhileBusyWithTheSettingButOneWhileAway)
{
    SetStyleTemplate("ShowTree", "false");
    ASSERT_TRUE(LogInA());
    TMainForm& form = *fForm;
    ASSERT_TRUE(form.UserConfig->HintAndSound.DontShowHintOnBusy);
    auto me = form.QuorvixClient->LoginedUser();
    ASSERT_TRUE(me);
    // This changes only the local user object; no state is sent to the server.
    me->State = stLeave;
    me->LeaveMessage = QStringLiteral("忙碌");
    Peer("10004");
    TQuorvixContacterListView* friends = Page(TMainForm::LVFriends);
    ASSERT_TRUE(qxtest::WaitFor([&] { return friends->Items().Find("10004")->LoginState() == stOnline; }));
    EXPECT_TRUE(fSounds.isEmpty());
    EXPECT_EQ(Count(fChat.Calls, "Alert 10004"), 0);
    // One of the four friends is online.
    EXPECT_EQ(BarLabel(TMainForm::LVFriends), QStringLiteral("我的好友(1/4)"));

    // The state stays stLeave; only the text differs from the first case, and here the notice is
    // given.
    me->LeaveMessage = QStringLiteral("离开");
    Peer("10003");
    ASSERT_TRUE(qxtest::WaitFor([&] { return friends->Items().Find("10003")->LoginState() == stOnline; }));
    EXPECT_EQ(fSounds.size(), 1);
    EXPECT_EQ(Count(fChat.Calls, "Alert 10003"), 1);
    // An online friend is listed before the offline ones.
    EXPECT_EQ(Logins(friends).mid(0, 2), (QStringList{"10003", "10004"}));
}

TEST_F(ContactPagesTest, AFriendFoundByTheFilterAndOnTheLatestPageIsStillHeardOnce)
{
    SetStyleTemplate("ShowTree", "false");
    ASSERT_TRUE(LogInA());
    TMainForm& form = *fForm;
    form.LatestListView->Items().Add("10004");
    form.FillContactItem(form.LatestListView->Items().Find("10004"), form.QuorvixClient->FindUser("10004"), false, true);
    form.edFilterKeyword->setFocus();
    // The keyword has to match 10004 alone, as the next assert checks.
    form.edFilterKeyword->setText(QStringLiteral("王"));
    // Waits for the filter pass to finish before reading the search page.
    ASSERT_TRUE(qxtest::WaitFor([&] { return !form.FilterPassRunning(); }));
    ASSERT_EQ(Logins(form.SearchListView), QStringList{"10004"});
    Peer("10004");
    ASSERT_TRUE(qxtest::WaitFor([&] { return form.SearchListView->Items().Find("10004")->LoginState() == stOnline; }));
    ASSERT_TRUE(qxtest::WaitFor([&] { return form.LatestListView->Items().Find("10004")->LoginState() == stOnline; }));
    // The two pages are both updated, yet only one sound and one alert result.
    EXPECT_EQ(fSounds.size(), 1);
    EXPECT_EQ(Count(fChat.Calls, "Alert 10004"), 1);
}

TEST_F(ContactPagesTest, ContactsOnlineAtLoginDoNotFlashButOneComingOnlineLaterDoes)
{
    // Because 10002 logs in first, it is already online when A's list arrives.
    Peer("10002");  // online before A's friend list arrives
    ASSERT_TRUE(LogInA());
    ASSERT_TRUE(Form().UserConfig->HintAndSound.FlashCaptionOnOnline);
    TQuorvixEmployee* early = Tree()->FindEmployee("10002");
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(early->LoginState(), stOnline);
    // A contact already online at login gets no caption flash even though FlashCaptionOnOnline is
    // set.
    EXPECT_FALSE(early->CaptionFlashing());

    Peer("10003");
    TQuorvixEmployee* later = Tree()->FindEmployee("10003");
    ASSERT_TRUE(qxtest::WaitFor([&] { return later->LoginState() == stOnline; }));
    EXPECT_TRUE(later->CaptionFlashing());
    // A later arrival flashes without starting the flash on the earlier contact.
    EXPECT_FALSE(early->CaptionFlashing());
}

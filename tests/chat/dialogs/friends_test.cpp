// Finding a user and asking for friendship through the dialogs, and the
// incoming request window on the other side.
#include "DialogFixture.h"

#include "chat/dialogs/requests/AddFriendForm.h"
#include "chat/dialogs/search/SearchForm.h"
#include "engine/model/QuorvixUser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

// Polls until the result label's whole text equals the expected summary and hands back the wait's
// outcome, so a caller can stop the test with ASSERT_TRUE when the search answer never comes.
bool ResultShows(TSearchForm* f, const QString& info)
{
    return qxtest::WaitFor([&] { return f->lbResultInfo->text() == info; });
}

// Searches column 0 for an exact login match and makes that row current, which is what enables the
// add and detail buttons. The ASSERT_EQ leaves only this helper: with zero or several matches
// nothing is selected, and the failure is reported with the login.
void SelectRow(QTreeWidget* list, const QString& login)
{
    const auto items = list->findItems(login, Qt::MatchExactly, 0);
    ASSERT_EQ(items.size(), 1) << login.toStdString();
    list->setCurrentItem(items.front());
}

}  // namespace

TEST_F(DialogTest, FriendFoundByAccountAndNicknameAddedWithNoteAndAcceptedIntoAGroup)
{
    // Eleven more users whose nickname holds "B" make the nickname search two pages.
    for (int i = 0; i < 11; ++i) {
        // Each account's display name contains "B", so with bob's own "B" a fuzzy nickname search
        // finds 12 people: 10 on the first page and 2 on the second.
        TAccountStore::Account a;
        // The zero-padded field gives two digits, so i = 3 makes "bfan03" and i = 10 makes
        // "bfan10".
        a.Login = QStringLiteral("bfan%1").arg(i, 2, 10, QLatin1Char('0'));
        a.DisplayName = QStringLiteral("B迷%1").arg(i);
        fStore->AddAccount(a, QStringLiteral("pw"));
    }
    TDialogMessenger& a = Messenger(QStringLiteral("alice"));
    TDialogMessenger& b = Messenger(QStringLiteral("bob"));

    TSearchForm* search = ShowSearchWindow(a);
    // A second request returns the same object instead of opening a new window.
    EXPECT_EQ(ShowSearchWindow(a), search) << "one search window per messenger";
    EXPECT_EQ(search->windowTitle(), QStringLiteral("查找 / 添加好友"));
    EXPECT_TRUE(search->rbByLoginName->isChecked());
    // The surrounding spaces are part of the test: the single result below shows they do not
    // prevent the login from matching.
    Type(search->edKeyword, QStringLiteral(" bob "));
    search->btSearch->click();
    EXPECT_EQ(search->PageControl->currentWidget(), search->tsResult);
    ASSERT_TRUE(ResultShows(search, QStringLiteral("1 条记录。第 1 页，共 1 页")));
    ASSERT_EQ(search->lvSearchResult->topLevelItemCount(), 1);
    // Column 1 holds the display name and column 3 the online state.
    EXPECT_EQ(search->lvSearchResult->topLevelItem(0)->text(1), QStringLiteral("B"));
    EXPECT_EQ(search->lvSearchResult->topLevelItem(0)->text(3), QStringLiteral("在线"));
    // A one-record result fits on a single page, so both paging buttons stay off.
    EXPECT_FALSE(search->btPrevPage->isEnabled());
    EXPECT_FALSE(search->btNextPage->isEnabled());

    // By nickname, fuzzy: two pages.
    search->btPrev->click();
    search->rbByDisplayName->click();
    // Type adds to the existing text, so the login from the first search has to be cleared first.
    search->edKeyword->clear();
    Type(search->edKeyword, QStringLiteral("B"));
    EXPECT_FALSE(search->cbExactSearch->isChecked());
    search->btSearch->click();
    // 11 + bob = 12 records. With 10 per page that gives ceil(12 / 10) = 2 pages.
    ASSERT_TRUE(ResultShows(search, QStringLiteral("12 条记录。第 1 页，共 2 页")));
    EXPECT_EQ(search->lvSearchResult->topLevelItemCount(), 10);
    EXPECT_TRUE(search->btNextPage->isEnabled());
    EXPECT_FALSE(search->btPrevPage->isEnabled());
    search->btNextPage->click();
    // The button turns off as soon as it is clicked, so a repeat click cannot send a second page
    // request before the reply arrives.
    EXPECT_FALSE(search->btNextPage->isEnabled()) << "a second click before the answer sends nothing";
    ASSERT_TRUE(ResultShows(search, QStringLiteral("12 条记录。第 2 页，共 2 页")));
    // The second page holds the remaining 12 - 10 = 2 rows.
    EXPECT_EQ(search->lvSearchResult->topLevelItemCount(), 2);
    EXPECT_TRUE(search->btPrevPage->isEnabled());
    // Adding needs a selected row, and the new page starts with none.
    EXPECT_FALSE(search->btAddFriend->isEnabled());
    // bob has to be one of the two rows on this page, or the helper's assertion fails.
    SelectRow(search->lvSearchResult, QStringLiteral("bob"));
    EXPECT_TRUE(search->btAddFriend->isEnabled());
    EXPECT_TRUE(search->btSeeDetail->isEnabled());
    search->btSeeDetail->click();
    // The detail button asks messenger a for bob's profile exactly once.
    EXPECT_EQ(a.Profiles, QStringList{QStringLiteral("bob")});

    search->btAddFriend->click();
    ASSERT_EQ(AddFriendFormList().size(), 1u);
    TAddFriendForm* add = AddFriendFormList().front();
    EXPECT_EQ(add->windowTitle(), QStringLiteral("添加好友"));
    // The prompt is built from the display name, then the login in angle brackets.
    EXPECT_EQ(add->lbInformation->text(), QStringLiteral("添加 B<bob> 为好友。"));
    ASSERT_EQ(add->friendGroup->count(), 2);
    add->friendGroup->setCurrentIndex(add->friendGroup->findText(QStringLiteral("同学")));
    // The spaces around the note are stripped before sending, as the server-side check further
    // down shows.
    Type(add->mmTag, QStringLiteral("  我是爱丽丝  "));
    add->btOK->click();
    // OK sends the request and the form closes itself; the wait fails if the form is still open.
    ASSERT_TRUE(qxtest::WaitFor([] { return AddFriendFormList().empty(); })) << "the window closes once sent";

    // The server holds the trimmed note for bob; his request window shows it and he accepts into "同事".
    ASSERT_TRUE(qxtest::WaitFor([&] { return fContacts->Requests(QStringLiteral("bob")).size() == 1; }));
    EXPECT_EQ(fContacts->Requests(QStringLiteral("bob")).front().Message, QStringLiteral("我是爱丽丝"));
    // Opens bob's incoming-request window with the message the server actually stored, not the
    // text alice typed.
    ShowAddFriendRequest(b, QStringLiteral("alice"), fContacts->Requests(QStringLiteral("bob")).front().Message);
    ASSERT_EQ(RequestFormList().size(), 1u);
    TAddFriendRequestForm* request = RequestFormList().front();
    EXPECT_EQ(&request->Host(), &b);
    EXPECT_EQ(request->windowTitle(), QStringLiteral("收到添加好友请求"));
    EXPECT_EQ(request->lbInformation->text(), QStringLiteral("alice 请求添加你为好友。"));
    EXPECT_EQ(request->mmTag->toPlainText(), QStringLiteral("我是爱丽丝"));
    EXPECT_EQ(request->rbAccept->text(), QStringLiteral("接受请求并加到我选定的分组中"));
    // The refusal-reason edit is off while the accept option is chosen.
    EXPECT_FALSE(request->edRefuse->isEnabled());
    request->friendGroup->setCurrentIndex(request->friendGroup->findText(QStringLiteral("同事")));
    request->btOK->click();
    ASSERT_TRUE(qxtest::WaitFor([] { return RequestFormList().empty(); }));

    // Both clients learn of the new friendship asynchronously, so the test waits for both models
    // before checking groups.
    ASSERT_TRUE(qxtest::WaitFor([&] {
        return a.Client().Model().Friends.Contains(QStringLiteral("bob")) &&
               b.Client().Model().Friends.Contains(QStringLiteral("alice"));
    }));
    // bob's side gets the group bob picked in the request window ("2"), and alice's side gets the
    // one she picked when asking ("3").
    EXPECT_EQ(b.Client().Model().Friends.Find(QStringLiteral("alice"))->GroupID, QStringLiteral("2"));
    EXPECT_EQ(a.Client().Model().Friends.Find(QStringLiteral("bob"))->GroupID, QStringLiteral("3"));
    EXPECT_EQ(fStore->Friends(QStringLiteral("bob")).size(), 1u);
    // Once answered, the request is removed from the server's pending list.
    EXPECT_TRUE(fContacts->Requests(QStringLiteral("bob")).empty()) << "an answered request is not asked again";
}

TEST_F(DialogTest, AddFriendWindowsPerLoginAndTheEngineRefusalsInAHintBox)
{
    TDialogMessenger& a = Messenger(QStringLiteral("alice"));
    TAddFriendForm* first = ShowAddFriendForm(a, QStringLiteral("bob"), QStringLiteral("B"), QString(), false);
    // The login comparison ignores case: "BOB" reuses bob's window, and the prompt is rewritten
    // with the newer names.
    TAddFriendForm* again = ShowAddFriendForm(a, QStringLiteral("BOB"), QStringLiteral("Bobby"), QString(), false);
    EXPECT_EQ(first, again) << "the same login brings the open window forward";
    EXPECT_EQ(first->lbInformation->text(), QStringLiteral("添加 Bobby<BOB> 为好友。"));
    // A different login opens a new window, 20 pixels right of and below the first. The group id
    // "3" preselects its group.
    TAddFriendForm* second = ShowAddFriendForm(a, QStringLiteral("carol"), QStringLiteral("C"), QStringLiteral("3"), false);
    EXPECT_NE(first, second);
    EXPECT_EQ(second->pos(), first->pos() + QPoint(20, 20));
    EXPECT_EQ(second->friendGroup->currentText(), QStringLiteral("同学"));

    // Adding oneself: the engine's refusal, the window stays.
    TAddFriendForm* self = ShowAddFriendForm(a, QStringLiteral("alice"), QStringLiteral("A"), QString(), false);
    // Asking to add oneself is refused through a hint box, and the form stays open so the user can
    // change it.
    self->btOK->click();
    EXPECT_EQ(TakeMessageBox(), QStringLiteral("提示|不支持添加自己"));
    EXPECT_TRUE(self->isVisible());

    // A join window: no group list, no profile button, the note box 20 pixels higher.
    TAddFriendForm* join = ShowJoinTeamForm(a, kTeam, QStringLiteral("读书会"));
    EXPECT_EQ(join->windowTitle(), QStringLiteral("添加群"));
    // A join prompt shows the team name, then the team id in angle brackets.
    EXPECT_EQ(join->lbInformation->text(), QStringLiteral("申请加入群 读书会<5001> 。"));
    EXPECT_TRUE(join->friendGroup->isHidden());
    EXPECT_TRUE(join->btSeeDetail->isHidden());
    // With the group row hidden, the note box moves up by 20 pixels compared with a friend form.
    EXPECT_EQ(join->gbTag->y() + 20, first->gbTag->y());
    EXPECT_EQ(ShowJoinTeamForm(a, kTeam, QStringLiteral("读书会")), join);

    // The note counts CP936 bytes: 200 at most, typed.
    Type(first->mmTag, QString(150, QChar(0x4E66)));
    EXPECT_EQ(first->mmTag->toPlainText().size(), 100);

    // Logged out: "必须先登录" in a hint box, nothing closes.
    TDialogMessenger& d = Messenger(QStringLiteral("dave"), false);
    TAddFriendForm* offline = ShowAddFriendForm(d, QStringLiteral("bob"), QStringLiteral("B"), QString(), false);
    // A logged-out messenger has no groups to offer, so OK cannot be pressed on a friend form.
    EXPECT_FALSE(offline->btOK->isEnabled()) << "no group to add into";
    TAddFriendForm* offlineJoin = ShowJoinTeamForm(d, kTeam, QStringLiteral("读书会"));
    // A join form has no group list, so its OK can be pressed; the refusal then comes as a hint
    // box and the form stays open.
    offlineJoin->btOK->click();
    EXPECT_EQ(TakeMessageBox(), QStringLiteral("提示|必须先登录"));
    EXPECT_TRUE(offlineJoin->isVisible());
}

TEST_F(DialogTest, IncomingRequestsCollectTagsPerRequesterAndRefuseWithReason)
{
    TDialogMessenger& b = Messenger(QStringLiteral("bob"));
    TAddFriendRequestForm* f = ShowAddFriendRequest(b, QStringLiteral("carol"), QString());
    // An empty message appears as a placeholder text.
    EXPECT_EQ(f->mmTag->toPlainText(), QStringLiteral("无"));
    EXPECT_EQ(ShowAddFriendRequest(b, QStringLiteral("CAROL"), QStringLiteral("再问一次")), f);
    // A repeat from the same requester, matched without regard to case, goes into the same window:
    // a line of 43 dashes, then the new message, is appended.
    EXPECT_EQ(f->mmTag->toPlainText(),
              QStringLiteral("无\n") + QString(43, QLatin1Char('-')) + QStringLiteral("\n再问一次"));
    TAddFriendRequestForm* other = ShowAddFriendRequest(b, QStringLiteral("dave"), QStringLiteral("hi"));
    EXPECT_NE(other, f);
    // Each additional requester window is offset by 20 pixels from the previous one.
    EXPECT_EQ(other->pos(), f->pos() + QPoint(20, 20));

    // Refusing: the reason edit follows the choice; the server hears the refusal.
    TDialogMessenger& c = Messenger(QStringLiteral("carol"));
    std::vector<QString> answers;
    // Records every answer carol's client receives as "login:yes:tag" or "login:no:tag", so the
    // refusal can be checked word for word.
    c.Client().OnAddFriendResponse = [&](QObject*, const QString& login, const QString& tag, bool ok) {
        answers.push_back(login + (ok ? QStringLiteral(":yes:") : QStringLiteral(":no:")) + tag);
    };
    // A real request through the server, so bob's refusal has a pending request to answer.
    c.Client().AddFriend(QStringLiteral("1"), QStringLiteral("bob"), QStringLiteral("交个朋友"), false);
    ASSERT_TRUE(qxtest::WaitFor([&] { return fContacts->Requests(QStringLiteral("bob")).size() == 1; }));
    EXPECT_EQ(ShowAddFriendRequest(b, QStringLiteral("carol"), fContacts->Requests(QStringLiteral("bob")).front().Message), f);
    EXPECT_TRUE(f->mmTag->toPlainText().endsWith(QStringLiteral("交个朋友")));
    // The request joined carol's existing window; carol's and dave's windows are still the only
    // two.
    EXPECT_EQ(RequestFormList().size(), 2u) << "the request went into carol's open window";
    f->rbRefuse->click();
    EXPECT_TRUE(f->edRefuse->isEnabled());
    // The spaces around the reason are stripped before it is sent, giving "bob:no:" followed by
    // the bare reason.
    Type(f->edRefuse, QStringLiteral("  不认识  "));
    f->btOK->click();
    ASSERT_TRUE(qxtest::WaitFor([&] { return !answers.empty(); }));
    EXPECT_EQ(answers.front(), QStringLiteral("bob:no:不认识"));
    EXPECT_FALSE(b.Client().Model().Friends.Contains(QStringLiteral("carol")));
}

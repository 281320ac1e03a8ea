// Friend requests through the main window and the real request windows: the
// asked user's notice, window and answer; the asker's notices and refusal toast.
#include "ChatFixture.h"

#include "chat/dialogs/MyInputBox.h"
#include "chat/dialogs/requests/AddFriendRequestForm.h"
#include "chat/notices/AlertForm.h"
#include "engine/model/ContactModel.h"
#include "engine/model/QuorvixUser.h"
#include "ui/contacts/QuorvixContacterListItem.h"
#include "ui/contacts/QuorvixContacterListItems.h"
#include "ui/contacts/QuorvixContacterListView.h"
#include "ui/controls/QuorvixButton.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace {

// Each helper reads what the user sees: the main window's notice list, the open request window,
// and the toast alerts. The engine's state is checked only where a case asks for it.
class FriendRequestTest : public ChatTest {
protected:
    // Stores an account with password "pw" and a friend group with id "1", so Engine can log the
    // person in and an accepted request has a group to land in. Cases call it before Alice() and
    // Engine.
    void AddPerson(const QString& login, const QString& name)
    {
        TAccountStore::Account a;
        a.Login = login;
        a.DisplayName = name;
        fStore->AddAccount(a, QStringLiteral("pw"));
        fStore->AddGroup(login, QStringLiteral("1"), QStringLiteral("我的好友"));
    }

    // Collects the answers the asker hears: "login yes" or "login no".
    static void HearAnswers(TQuorvixClient& asker, QStringList& heard)
    {
        // The lambda keeps a reference to heard, so the list must outlive the asker's callbacks.
        // The case-local QStringList does.
        asker.OnAddFriendResponse = [&heard](QObject*, const QString& login, const QString&, bool accepted) {
            heard << login + (accepted ? QStringLiteral(" yes") : QStringLiteral(" no"));
        };
    }

    // The texts of the main window's notice list.
    QStringList Notices()
    {
        QStringList texts;
        // Each item's Watchword is one notice's text, for example "10004 请求加您为好友".
        TQuorvixContacterListItems& items = Alice().SystemMessageListView->Items();
        for (int i = 0; i < items.Count(); ++i)
            texts << items.GetObject(i)->Watchword();
        return texts;
    }

    static TAddFriendRequestForm* RequestWindow()
    {
        // Only a visible request window counts, so one that is closed after the answer reads as
        // gone. The first visible one found is returned.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TAddFriendRequestForm*>(w); f && f->isVisible())
                return f;
        return nullptr;
    }

    // Dan (10004) logs in and asks alice to be friends, hearing her answers in heard.
    TQuorvixClient& DanAsksAlice(QStringList& heard)
    {
        TQuorvixClient& dan = Engine(QStringLiteral("10004"));
        HearAnswers(dan, heard);
        // Dan asks to be put into alice's group "1", with the note "我是小丹" that the request window
        // shows in mmTag.
        dan.AddFriend(QStringLiteral("1"), QStringLiteral("10001"), QStringLiteral("我是小丹"), false);
        return dan;
    }

    static QStringList Toasts()
    {
        QStringList texts;
        // Only notify-type alerts are collected. Other alert kinds are skipped.
        for (TAlertForm* a : TAlertForm::Alerts())
            if (auto* n = qobject_cast<TNotifyAlertForm*>(a))
                texts << n->lblMsg->text();
        return texts;
    }
};

}  // namespace

TEST_F(FriendRequestTest, ARequestOpensItsWindowWithANoticeAndTheAcceptanceMakesBothFriends)
{
    AddPerson(QStringLiteral("10004"), QStringLiteral("Dan"));
    TMainForm& form = Alice();
    QStringList danHeard;
    TQuorvixClient& dan = DanAsksAlice(danHeard);
    TAddFriendRequestForm* window = nullptr;
    // The assignment inside the predicate keeps the window from the poll that succeeded.
    ASSERT_TRUE(qxtest::WaitFor([&] { return (window = RequestWindow()) != nullptr; }));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("收到添加好友请求"));
    EXPECT_EQ(window->lbInformation->text(), QStringLiteral("10004 请求添加你为好友。"));
    EXPECT_EQ(window->mmTag->toPlainText(), QStringLiteral("我是小丹"));
    EXPECT_TRUE(Notices().contains(QStringLiteral("10004 请求加您为好友")));
    // Before the answer, alice's model does not hold Dan. The request alone makes no friend.
    EXPECT_FALSE(form.QuorvixClient->Model().Friends.Find(QStringLiteral("10004")));

    // Accept is the default choice and a group is preselected, so a bare click on OK accepts into
    // that group.
    ASSERT_TRUE(window->rbAccept->isChecked());
    ASSERT_GE(window->friendGroup->currentIndex(), 0);
    window->btOK->click();
    // Dan must hear alice's login with "yes" exactly once.
    EXPECT_TRUE(qxtest::WaitFor([&] { return danHeard == QStringList{QStringLiteral("10001 yes")}; })) << qPrintable(danHeard.join(','));
    EXPECT_TRUE(qxtest::WaitFor([&] {
        return form.QuorvixClient->Model().Friends.Find(QStringLiteral("10004")) &&
               dan.Model().Friends.Find(QStringLiteral("10001"));
    }));
    // The window goes away once the answer is sent.
    EXPECT_TRUE(qxtest::WaitFor([] { return RequestWindow() == nullptr; }));
}

TEST_F(FriendRequestTest, TheAskersNoticesAndTheRefusalToastNameTheReasonOrNone)
{
    // Each case gives the peer, how it answers alice's request, its reason, the notice alice
    // should get, and the toast text. An empty reason shows in the toast as "理由：无".
    struct TCase {
        QString login;
        bool accept;
        QString reason;
        QString notice;
        QString toast;  // empty: none
    };
    const TCase cases[] = {
        {QStringLiteral("10004"), true, QString(), QStringLiteral("您已将 10004 添加至好友列表"), QString()},
        {QStringLiteral("10005"), false, QString(), QStringLiteral("10005 拒绝了您添加好友的请求"),
         QStringLiteral("10005 拒绝了您添加好友的请求\r\n理由：无")},
        {QStringLiteral("10006"), false, QStringLiteral("不认识"), QStringLiteral("10006 拒绝了您添加好友的请求"),
         QStringLiteral("10006 拒绝了您添加好友的请求\r\n理由：不认识")},
    };
    // All three accounts go into the store before alice logs in.
    for (const TCase& c : cases)
        AddPerson(c.login, c.login);
    TMainForm& form = Alice();
    for (const TCase& c : cases) {
        TQuorvixClient& peer = Engine(c.login);
        // c is captured by copy, so each handler keeps its own case's answer and reason after the
        // loop moves on.
        peer.OnAddFriendRequest = [&peer, c](QObject*, const QString& login, const QString&) {
            peer.ResponseAddFriend(QStringLiteral("1"), login, c.reason, c.accept);
        };
        // Counting toasts before the request lets the accepting case show that no new toast
        // appears.
        const int toastsBefore = int(Toasts().size());
        form.QuorvixClient->AddFriend(QStringLiteral("1"), c.login, QStringLiteral("你好"), false);
        EXPECT_TRUE(qxtest::WaitFor([&] { return Notices().contains(c.notice); })) << qPrintable(c.login);
        // An acceptance gives a notice and no toast. A refusal gives both, and the toast carries
        // the reason.
        if (c.toast.isEmpty())
            EXPECT_EQ(Toasts().size(), toastsBefore) << qPrintable(c.login);
        else
            EXPECT_TRUE(qxtest::WaitFor([&] { return Toasts().contains(c.toast); }))
                << qPrintable(c.login) << ": " << qPrintable(Toasts().join('|'));
    }
    // After all three cases, only the peer that accepted is in alice's friends.
    EXPECT_TRUE(form.QuorvixClient->Model().Friends.Find(QStringLiteral("10004")));
    EXPECT_FALSE(form.QuorvixClient->Model().Friends.Find(QStringLiteral("10005")));
}

// A user without any friend group: the request window says why "确定" is off
// and its link makes the first group, which the window then offers.
TEST_F(FriendRequestTest, WithoutAGroupTheWindowSaysWhyAndMakesOne)
{
    AddPerson(QStringLiteral("10004"), QStringLiteral("Dan"));
    TMainForm& form = Alice();
    TQuorvixClient& a = *form.QuorvixClient;
    // Removing alice's only group puts the request window into its no-group state. There the OK
    // button is off and the label with the link shows.
    a.DeleteGroup(QStringLiteral("1"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return a.Model().Groups.Count() == 0; }));
    QStringList danHeard;
    DanAsksAlice(danHeard);
    TAddFriendRequestForm* window = nullptr;
    ASSERT_TRUE(qxtest::WaitFor([&] { return (window = RequestWindow()) != nullptr; }));
    EXPECT_FALSE(window->btOK->isEnabled());
    EXPECT_FALSE(window->friendGroup->isVisible());
    ASSERT_TRUE(window->lbNoGroup->isVisible());
    EXPECT_TRUE(window->lbNoGroup->text().contains(QStringLiteral("新建分组")));
    // A refusal needs no group.
    window->rbRefuse->setChecked(true);
    EXPECT_TRUE(window->btOK->isEnabled());
    window->rbAccept->setChecked(true);

    // Emits the label's link signal as a click would. The window then asks for a group name in an
    // input box.
    emit window->lbNoGroup->linkActivated(QStringLiteral("#"));
    TMyInputBoxForm* box = nullptr;
    ASSERT_TRUE(qxtest::WaitFor([&] { return (box = Shown<TMyInputBoxForm>()) != nullptr; }));
    box->EditInput->setText(QStringLiteral("同学"));
    box->btOK->click();
    // OK turns on once the new group exists and the window offers it, already selected in the
    // combo box.
    ASSERT_TRUE(qxtest::WaitFor([&] { return window->btOK->isEnabled(); }));
    EXPECT_TRUE(window->friendGroup->isVisible());
    EXPECT_FALSE(window->lbNoGroup->isVisible());
    EXPECT_EQ(window->friendGroup->currentText(), QStringLiteral("同学"));
    window->btOK->click();
    EXPECT_TRUE(qxtest::WaitFor([&] { return danHeard == QStringList{QStringLiteral("10001 yes")}; }));
}

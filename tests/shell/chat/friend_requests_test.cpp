// Friend requests through the main window and the real request windows: the
// asked user's notice, window and answer; the asker's notices and refusal toast.
#include "ChatFixture.h"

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
#include <QPlainTextEdit>
#include <QRadioButton>

namespace {

class FriendRequestTest : public ChatTest {
protected:
    void AddPerson(const QString& login, const QString& name)
    {
        TAccountStore::Account a;
        a.Login = login;
        a.DisplayName = name;
        fStore->AddAccount(a, QStringLiteral("pw"));
        fStore->AddGroup(login, QStringLiteral("1"), QStringLiteral("我的好友"));
    }

    // The texts of the main window's notice list.
    QStringList Notices()
    {
        QStringList texts;
        TQuorvixContacterListItems& items = Alice().SystemMessageListView->Items();
        for (int i = 0; i < items.Count(); ++i)
            texts << items.GetObject(i)->Watchword();
        return texts;
    }

    static TAddFriendRequestForm* RequestWindow()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TAddFriendRequestForm*>(w); f && f->isVisible())
                return f;
        return nullptr;
    }

    static QStringList Toasts()
    {
        QStringList texts;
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
    TQuorvixClient& dan = Engine(QStringLiteral("10004"));
    QStringList danHeard;
    dan.OnAddFriendResponse = [&](QObject*, const QString& login, const QString&, bool accepted) {
        danHeard << login + (accepted ? QStringLiteral(" yes") : QStringLiteral(" no"));
    };
    dan.AddFriend(QStringLiteral("1"), QStringLiteral("10001"), QStringLiteral("我是小丹"), false);

    TAddFriendRequestForm* window = nullptr;
    ASSERT_TRUE(qxtest::WaitFor([&] { return (window = RequestWindow()) != nullptr; }));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("收到添加好友请求"));
    EXPECT_EQ(window->lbInformation->text(), QStringLiteral("10004 请求添加你为好友。"));
    EXPECT_EQ(window->mmTag->toPlainText(), QStringLiteral("我是小丹"));
    EXPECT_TRUE(Notices().contains(QStringLiteral("10004 请求加您为好友")));
    EXPECT_FALSE(form.QuorvixClient->Model().Friends.Find(QStringLiteral("10004")));

    ASSERT_TRUE(window->rbAccept->isChecked());
    ASSERT_GE(window->friendGroup->currentIndex(), 0);
    window->btOK->click();
    EXPECT_TRUE(qxtest::WaitFor([&] { return danHeard == QStringList{QStringLiteral("10001 yes")}; })) << qPrintable(danHeard.join(','));
    EXPECT_TRUE(qxtest::WaitFor([&] {
        return form.QuorvixClient->Model().Friends.Find(QStringLiteral("10004")) &&
               dan.Model().Friends.Find(QStringLiteral("10001"));
    }));
    EXPECT_TRUE(qxtest::WaitFor([] { return RequestWindow() == nullptr; }));
}

TEST_F(FriendRequestTest, TheAskersNoticesAndTheRefusalToastNameTheReasonOrNone)
{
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
    for (const TCase& c : cases)
        AddPerson(c.login, c.login);
    TMainForm& form = Alice();
    for (const TCase& c : cases) {
        TQuorvixClient& peer = Engine(c.login);
        peer.OnAddFriendRequest = [&peer, c](QObject*, const QString& login, const QString&) {
            peer.ResponseAddFriend(QStringLiteral("1"), login, c.reason, c.accept);
        };
        const int toastsBefore = int(Toasts().size());
        form.QuorvixClient->AddFriend(QStringLiteral("1"), c.login, QStringLiteral("你好"), false);
        EXPECT_TRUE(qxtest::WaitFor([&] { return Notices().contains(c.notice); })) << qPrintable(c.login);
        if (c.toast.isEmpty())
            EXPECT_EQ(Toasts().size(), toastsBefore) << qPrintable(c.login);
        else
            EXPECT_TRUE(qxtest::WaitFor([&] { return Toasts().contains(c.toast); }))
                << qPrintable(c.login) << ": " << qPrintable(Toasts().join('|'));
    }
    EXPECT_TRUE(form.QuorvixClient->Model().Friends.Find(QStringLiteral("10004")));
    EXPECT_FALSE(form.QuorvixClient->Model().Friends.Find(QStringLiteral("10005")));
}

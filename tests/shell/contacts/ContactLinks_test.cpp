// The contact menu's other-messenger links and follow item through the
// stand-in, share-comment notices that need the follow, and what an arriving
// message does to the contact pages.
#include "ContactsFixture.h"

#include "engine/core/QuorvixClient.h"
#include "engine/model/QuorvixUser.h"
#include "engine/p2p/QuorvixPtoPBox.h"
#include "platform/CopyDataChannel.h"
#include "suite/links/GXProcessMessages.h"
#include "shell/main/MainFormChatHost.h"
#include "ui/contacts/QuorvixContacterListItem.h"
#include "ui/contacts/QuorvixContacterListView.h"
#include "ui/contacts/QuorvixContacterTreeView.h"
#include "ui/contacts/QuorvixEmployee.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QUrl>

namespace {

// Takes the links the desktop would hand to another messenger.
class TLinkCatcher : public QObject {
    Q_OBJECT
public:
    // Every URL passed to Open, in arrival order; tests check its size to prove a later action
    // opened nothing.
    QStringList Links;
public slots:
    // Registered by slot name as the handler for the qxqq and qxmsn schemes, so
    // QDesktopServices::openUrl on those URLs lands here instead of launching a program.
    void Open(const QUrl& url) { Links << url.toString(); }
};

// Returns the text of the first visible QMessageBox among the top-level widgets, or an empty
// string when none shows, which is what the waits poll for.
QString MessageBoxText()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            return box->text();
    return QString();
}

// Closes visible and hidden boxes alike, so a box from one step cannot answer MessageBoxText in
// the next.
void CloseMessageBoxes()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w))
            box->close();
}

}  // namespace

// Adds to the contact fixture a protocol ini, URL handlers that capture two custom schemes, and a
// copy-data channel acting as the running browser.
class ContactLinksTest : public ContactPagesTest {
protected:
    void SetUp() override
    {
        ContactPagesTest::SetUp();
        // Stops when the base setup failed, since the program folder below comes from it.
        ASSERT_FALSE(HasFatalFailure());
        QFile ini(fProgramFolder + QStringLiteral("OtherIMProtocl.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[IMs]\r\nQQ=qxqq://message/?uin=%s\r\nMSN=qxmsn:chat?contact=%s\r\n"
                  "AliW=http://127.0.0.1:9/ww?uid=%s\r\n");
        ini.close();
        // Only the two custom schemes are captured; the AliW template is http and goes to fBrowser
        // instead.
        QDesktopServices::setUrlHandler(QStringLiteral("qxqq"), &fCatcher, "Open");
        QDesktopServices::setUrlHandler(QStringLiteral("qxmsn"), &fCatcher, "Open");
        // Messages go through the server.
        TQuorvixPtoPBox::LocalAddressList = [] { return QStringLiteral("127.0.0.1"); };
    }
    void TearDown() override
    {
        // Handlers are removed before fCatcher is destroyed with the fixture, so no later openUrl
        // reaches a dead receiver.
        QDesktopServices::unsetUrlHandler(QStringLiteral("qxqq"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("qxmsn"));
        fBrowser.Close();
        ContactPagesTest::TearDown();
    }
    // Selects the login's employee node in the tree and runs the popup handler directly, which
    // sets item visibility and captions. The menu is closed at once. This only works in tree mode,
    // since it goes through Tree().
    void PopupOn(const QString& login)
    {
        TQuorvixEmployee* e = Tree()->FindEmployee(login);
        // An ASSERT here only returns from this void helper; the calling test continues.
        ASSERT_NE(e, nullptr) << login.toStdString();
        Tree()->Select(e->Node);
        fForm->ppUserItemRightMenuPopup();
        fForm->ppUserItemRightMenu->close();
    }
    void Send(TQuorvixClient& from, const QString& to, const QString& text)
    {
        CloseListeners(from);
        const auto peer = from.GetUser(to, true);
        ASSERT_TRUE(peer);
        peer->GetPtoPBox()->SendChatMessage(QStringLiteral("\"宋体\", 9, [], [clBlack]"), text);
    }
    // The texts of the newest waiting conversation.
    QStringList NewestTexts() const
    {
        QStringList texts;
        // Empty when nothing waits; otherwise every message text of the newest entry, oldest first
        // as stored.
        if (const TUnreadEntry* newest = fForm->ChatHost().Unread().Newest())
            for (const auto& m : newest->Messages)
                texts << m.Message->Text;
        return texts;
    }

    TLinkCatcher fCatcher;
    TCopyDataChannel fBrowser;
};

TEST_F(ContactLinksTest, OtherMessengerItemsOpenTheContactsAccounts)
{
    // 张三 (10002) tells the server his QQ and Aliwangwang accounts, not MSN.
    TQuorvixClient& zs = Peer("10002");
    // Positional profile fields: 12345 later fills the qxqq template and shows up as the user's
    // Branch, and ww_zs fills the AliW template. The MSN field stays empty.
    zs.ModifyMyExInformation(QString(), QString(), QStringLiteral("12345"), QStringLiteral("ww_zs"), QStringLiteral("1"),
                             QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                             QString(), QString(), 0, 0, QStringLiteral("0"));
    ASSERT_TRUE(LogInA());
    TMainForm& form = *fForm;
    // Proves the ini was read when the form started.
    EXPECT_EQ(form.FQQProtocol, QStringLiteral("qxqq://message/?uin=%s"));

    // The popup asks for the extended profile the items read.
    PopupOn("10002");
    for (QAction* a : {form.SendQQMsg, form.sendMsnMsg, form.sendaliwMsg, form.ViewComment})
        EXPECT_TRUE(a->isVisible()) << a->text().toStdString();
    EXPECT_EQ(form.ViewComment->text(), QStringLiteral("关注TA的评论"));
    // The profile arrives asynchronously and the items read it, so the trigger below must wait
    // until Branch holds 12345.
    ASSERT_TRUE(qxtest::WaitFor([&] {
        const auto u = form.QuorvixClient->FindUser(QStringLiteral("10002"));
        return u && u->Branch == QStringLiteral("12345");
    }));

    form.SendQQMsg->trigger();
    ASSERT_TRUE(qxtest::WaitFor([&] { return !fCatcher.Links.isEmpty(); }));
    EXPECT_EQ(fCatcher.Links, QStringList{QStringLiteral("qxqq://message/?uin=12345")});

    // No MSN account means no URL is built: a box appears and the link count stays at one.
    form.sendMsnMsg->trigger();
    ASSERT_TRUE(qxtest::WaitFor([] { return !MessageBoxText().isEmpty(); }));
    EXPECT_EQ(MessageBoxText(), QStringLiteral("对不起，该好友在翠鸣聊天中没有提供MSN账号！"));
    EXPECT_EQ(fCatcher.Links.size(), 1);
    CloseMessageBoxes();

    // The web messenger opens in the running browser.
    QList<QPair<int, QString>> got;
    // The AliW template is http, so the form hands the URL to the listening browser window over
    // copy-data instead of openUrl.
    ASSERT_TRUE(fBrowser.Listen(BrowserWindowClass, true));
    QObject::connect(&fBrowser, &TCopyDataChannel::CopyDataReceived,
                     [&got](int code, const QString& text) { got.append({code, text}); });
    form.sendaliwMsg->trigger();
    ASSERT_TRUE(qxtest::WaitFor([&] { return !got.isEmpty(); }));
    EXPECT_EQ(got.first().first, CopyDataOpenUrlFront);
    EXPECT_EQ(got.first().second, QStringLiteral("http://127.0.0.1:9/ww?uid=ww_zs"));

    // A department has no contact: the items go with the rest of the menu.
    TQuorvixEmployee* e = Tree()->FindEmployee(QStringLiteral("10002"));
    ASSERT_NE(e, nullptr);
    // Selecting the parent department leaves no contact, so all four items must hide.
    Tree()->Select(e->Node->Parent);
    form.ppUserItemRightMenuPopup();
    form.ppManegerContact->close();
    for (QAction* a : {form.SendQQMsg, form.sendMsnMsg, form.sendaliwMsg, form.ViewComment})
        EXPECT_FALSE(a->isVisible()) << a->text().toStdString();
}

TEST_F(ContactLinksTest, FollowingAFriendLetsItsShareNoticesIn)
{
    TQuorvixClient& zs = Peer("10002");
    ASSERT_TRUE(LogInA());
    TMainForm& form = *fForm;
    CloseListeners(*form.QuorvixClient);
    const QString login = QStringLiteral("10002");

    // Not followed: the share notice is dropped, the plain message after it waits.
    Send(zs, QStringLiteral("10001"), QStringLiteral("4AAE-BD2F看看这篇"));
    Send(zs, QStringLiteral("10001"), QStringLiteral("你好"));
    // Waits for at least one message, because the dropped notice never adds to the count.
    ASSERT_TRUE(qxtest::WaitFor([&] { return form.ChatHost().Unread().Count(login) >= 1; }));
    EXPECT_EQ(NewestTexts(), QStringList{QStringLiteral("你好")});

    PopupOn(login);
    ASSERT_EQ(form.ViewComment->text(), QStringLiteral("关注TA的评论"));
    form.ViewComment->trigger();
    // Following goes through the server; both the client's FollowedList and the server's contact
    // store show the login.
    ASSERT_TRUE(qxtest::WaitFor([&] { return form.QuorvixClient->FollowedList.contains(login); }));
    EXPECT_EQ(fContacts->Followed(QStringLiteral("10001")), QStringList{login});

    Send(zs, QStringLiteral("10001"), QStringLiteral("4AAE-BD2F看看这篇"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return form.ChatHost().Unread().Count(login) >= 2; }));
    // After the follow, the same notice is kept with its prefix removed and appended after 你好 in
    // the same entry.
    EXPECT_EQ(NewestTexts(), (QStringList{QStringLiteral("你好"), QStringLiteral("看看这篇")}));

    // The caption follows the list; cancelling empties it on the server's answer.
    PopupOn(login);
    // The caption switches to the cancel text while the login is followed.
    ASSERT_EQ(form.ViewComment->text(), QStringLiteral("取消关注TA的评论"));
    form.ViewComment->trigger();
    // FollowedList empties only on the server's answer, hence the wait.
    ASSERT_TRUE(qxtest::WaitFor([&] { return form.QuorvixClient->FollowedList.isEmpty(); }));
    EXPECT_TRUE(fContacts->Followed(QStringLiteral("10001")).isEmpty());
    PopupOn(login);
    EXPECT_EQ(form.ViewComment->text(), QStringLiteral("关注TA的评论"));
}

TEST_F(ContactLinksTest, AnArrivingMessageFlashesTheContactAndLeadsTheLatestPage)
{
    TQuorvixClient& zs = Peer("10002");
    TQuorvixClient& ls = Peer("10003");
    ASSERT_TRUE(LogInA());
    TMainForm& form = *fForm;
    CloseListeners(*form.QuorvixClient);
    // No contact flashes before any message arrives.
    for (const char* login : {"10002", "10003"})
        ASSERT_FALSE(Tree()->FindEmployee(QLatin1String(login))->ImageFlashing());

    Send(zs, QStringLiteral("10001"), QStringLiteral("一"));
    // Each send waits for its own unread count, so 10003 is surely the newer sender.
    ASSERT_TRUE(qxtest::WaitFor([&] { return form.ChatHost().Unread().Count(QStringLiteral("10002")) == 1; }));
    Send(ls, QStringLiteral("10001"), QStringLiteral("二"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return form.ChatHost().Unread().Count(QStringLiteral("10003")) == 1; }));

    EXPECT_TRUE(Tree()->FindEmployee(QStringLiteral("10002"))->ImageFlashing());
    EXPECT_TRUE(Tree()->FindEmployee(QStringLiteral("10003"))->ImageFlashing());
    EXPECT_FALSE(Tree()->FindEmployee(QStringLiteral("10004"))->ImageFlashing());
    // One message sound per arriving message, taken from the chat host hook.
    EXPECT_EQ(fMessageSounds.size(), 2);
    // The newest sender leads the latest contacts.
    EXPECT_EQ(Logins(form.LatestListView).mid(0, 2), (QStringList{QStringLiteral("10003"), QStringLiteral("10002")}));

    // A second message of the first sender moves it back to the top.
    Send(zs, QStringLiteral("10001"), QStringLiteral("三"));
    // Two unread messages from 10002 put it back above 10003 in the latest list.
    ASSERT_TRUE(qxtest::WaitFor([&] { return form.ChatHost().Unread().Count(QStringLiteral("10002")) == 2; }));
    EXPECT_EQ(Logins(form.LatestListView).mid(0, 2), (QStringList{QStringLiteral("10002"), QStringLiteral("10003")}));
}

#include "ContactLinks_test.moc"

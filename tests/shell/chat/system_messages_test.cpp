// Broadcasts the server pushes to the logged-in messenger: each is stored in
// the user's history and shown at once, stacked up from the bottom of the
// work area; an advertisement loads its page; the manager's system row
// reopens a closed one.
#include "ChatFixture.h"

#include "chat/manager/MessagesManagerForm.h"
#include "chat/manager/NoticeWindows.h"
#include "chat/notices/NoticeHost.h"
#include "chat/notices/SystemMessageForm.h"
#include "standin/http/StandinHttpServer.h"
#include "standin/store/SystemMessageSeed.h"
#include "support/PageScript.h"

#include <QTreeWidget>
#include <QWebEngineView>

TEST_F(ChatTest, PushedBroadcastsAndAnAdvertisementStackStoreAndReopen)
{
    const QString web = fTemp.path() + QStringLiteral("/www");
    QDir().mkpath(web);
    TStandinHttpServer http(web);
    ASSERT_TRUE(http.Listen(0));
    const QString adUrl = WriteDemoAdvertisementPage(web, http.BaseURL());
    Alice();
    for (int i = 1; i <= 4; ++i) {
        TContactStore::SystemMessage m;
        m.MessageID = 500 + i;
        m.ShowUrl = i == 4 ? 1 : 0;
        m.ShowAtOnce = true;
        m.DisplayMode = 1;
        m.Width = 300;
        m.Height = 120;
        m.AutoClose = i == 2 ? 1 : 0;
        m.Title = QStringLiteral("广播 %1").arg(i);
        m.Content = QStringLiteral("<p>第 %1 条</p>").arg(i);
        m.Url = i == 4 ? adUrl : QString();
        fContactService->PushSystemMessage(QStringLiteral("10001"), m);
    }
    ASSERT_TRUE(qxtest::WaitFor([] { return SystemMessageForms().size() == 4; }, 10000));
    const auto forms = SystemMessageForms();
    const QRect area = Host().Hosts().Notices->WorkArea();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(forms[i]->PlacedRect().top(), area.y() + area.height() - 123 * (i + 1)) << i;
    // The advertisement's page comes from the web server.
    TSystemMessageForm* ad = forms[3];
    ASSERT_TRUE(qxtest::WaitFor([&] { return ad->PageCompleted(); }, 20000));
    EXPECT_TRUE(qxtest::RunScript(ad->WebBrowser->page(), QStringLiteral("document.body.innerText"), nullptr, 10000)
                    .toString()
                    .contains(QStringLiteral("演示服务器")));
    // The second closes after its second.
    EXPECT_TRUE(qxtest::WaitFor([] { return SystemMessageForms().size() == 3; }, 15000));

    // All four were stored: the manager's system row lists them and reopens
    // the closed one; an open one is only raised.
    TMessagesManagerForm* manager = fWindows.NoticeWindows()->ShowMessagesManager();
    manager->tvSenders->setCurrentItem(manager->SystemNode());
    ASSERT_EQ(manager->Rows()->rowCount(), 4);
    emit manager->lvContents->doubleClicked(manager->Rows()->index(1, 0));
    EXPECT_EQ(SystemMessageForms().size(), 4u);
    emit manager->lvContents->doubleClicked(manager->Rows()->index(0, 0));
    EXPECT_EQ(SystemMessageForms().size(), 4u);
    FreeAllSystemMessageForms();
}

// Broadcasts pushed at login open beside the main window, never over its
// friend list and buttons, whichever side of the screen it stands on.
TEST_F(ChatTest, PushedNoticesLeaveTheMainWindowUncovered)
{
    TMainForm& alice = Alice();
    const QRect area = Host().Hosts().Notices->WorkArea();
    int id = 600;
    for (const bool right : {true, false}) {
        alice.move(right ? area.right() - alice.frameGeometry().width() + 1 : area.left(), area.top());
        ASSERT_TRUE(qxtest::WaitFor([&] { return area.contains(alice.frameGeometry()); }));
        for (const int mode : {0, 1}) {
            TContactStore::SystemMessage m;
            m.MessageID = ++id;
            m.ShowAtOnce = true;
            m.DisplayMode = mode;
            m.Width = 300;
            m.Height = 160;
            m.Title = QStringLiteral("系统广播");
            m.Content = QStringLiteral("<p>欢迎</p>");
            fContactService->PushSystemMessage(QStringLiteral("10001"), m);
        }
        ASSERT_TRUE(qxtest::WaitFor([] { return SystemMessageForms().size() == 2; }, 10000));
        for (TSystemMessageForm* form : SystemMessageForms()) {
            EXPECT_FALSE(form->PlacedRect().intersects(alice.frameGeometry()))
                << right << " " << form->Data().PositionType;
            EXPECT_TRUE(area.contains(form->PlacedRect()));
        }
        FreeAllSystemMessageForms();
        ASSERT_TRUE(qxtest::WaitFor([] { return SystemMessageForms().empty(); }));
    }
}

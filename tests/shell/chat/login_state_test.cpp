// The main window with the real chat windows when the login ends or comes
// back: which actions stay usable, which windows go or stop, and the room and
// advertisement roads that pass through the main window.
#include "ChatFixture.h"

#include "chat/calls/VideoForm.h"
#include "chat/dialogs/ContactDialogs.h"
#include "chat/dialogs/profile/SeeInformationForm.h"
#include "chat/dialogs/search/SearchForm.h"
#include "chat/dialogs/search/SearchTeamForm.h"
#include "chat/dialogs/teams/CreateTeamForm.h"
#include "chat/dialogs/teams/TeamOptionsForm.h"
#include "chat/display/ChatDisplay.h"
#include "chat/faces/SelFaceForm.h"
#include "chat/manager/MessagesManagerForm.h"
#include "chat/manager/NoticeWindows.h"
#include "chat/rooms/MeetingRooms.h"
#include "chat/rooms/MeetingRoomsForm.h"
#include "engine/core/QuorvixClient.h"
#include "engine/model/QuorvixTeam.h"
#include "shell/main/MainFormAdvert.h"
#include "shell/main/MainFormWebPages.h"
#include "standin/http/StandinHttpServer.h"
#include "standin/store/ContactStore.h"
#include "standin/store/SystemMessageSeed.h"
#include "ui/contacts/QuorvixContacterListView.h"
#include "ui/contacts/QuorvixContacterTreeView.h"
#include "ui/controls/QuorvixButton.h"
#include "ui/controls/Panel.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QWebEngineView>

namespace {

// Top-level widgets of type T are counted whether they are shown or hidden, so a window that was
// only hidden and not deleted still counts.
template <class T>
int LiveWindows()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<T*>(w))
            ++n;
    return n;
}

}  // namespace

// A dropped login must disable the login's actions and close its windows while keeping the chat
// window, disabled; the reconnect must give all of it back.
TEST_F(ChatTest, LoginEndTakesTheLoginsWindowsAndActionsAndTheReturnGivesThemBack)
{
    TMainForm& alice = Alice();
    Engine(QStringLiteral("10002"));
    ASSERT_TRUE(AliceSeesOnline(QStringLiteral("10002")));
    Host().OpenTalkingForm(QStringLiteral("10002"));
    TTalkingForm* chat = WindowOf(QStringLiteral("10002"));
    ASSERT_NE(chat, nullptr);
    // The `QPointer` turns null if the chat window is deleted, so the test can tell whether the
    // window survived without touching a freed object.
    QPointer<TTalkingForm> chatAlive(chat);

    // These are the actions tied to a login: each is expected enabled now, disabled after the drop
    // and enabled again after the reconnect.
    QAction* const sessionActions[] = {alice.actFindUsers, alice.actMsgManager,   alice.actGroupManager,
                                       alice.actPersonalSet, alice.actChangePass, alice.actOpenRecvFileDir,
                                       alice.actOnline,      alice.actOffline,    alice.actShowTeams,
                                       alice.actShowGroup,   alice.actShowStrangers};
    for (QAction* a : sessionActions)
        EXPECT_TRUE(a->isEnabled()) << qPrintable(a->text());

    // The windows of this login: finders, team windows, profile, manager, faces, video.
    alice.actFindUsers->trigger();
    QTest::mouseClick(alice.spbFindTeam, Qt::LeftButton);
    alice.actMsgManager->trigger();
    fWindows.ShowCreateTeamWindow();
    const auto team = alice.QuorvixClient->FindTeam(kTeam);
    ASSERT_TRUE(team);
    fWindows.ShowTeamOptions(team);
    fWindows.ShowUserInformation(QStringLiteral("10002"));
    // The face picker is opened from the chat window's own face button handler.
    chat->spbFaceClick();
    // The video form is not kept in a variable; the test reaches it again through
    // `TVideoForm::Instance()`.
    new TVideoForm(alice.SkinName());
    // Each kind of window must exist exactly once before the drop, so that the later sum of zero
    // means each one was removed.
    ASSERT_TRUE(qxtest::WaitFor([&] {
        return LiveWindows<TSearchForm>() == 1 && LiveWindows<TSearchTeamForm>() == 1 &&
               LiveWindows<TMessagesManagerForm>() == 1 && LiveWindows<TCreateTeamForm>() == 1 &&
               LiveWindows<TTeamOptionsForm>() == 1 && LiveWindows<TSeeInformationForm>() == 1 &&
               LiveWindows<TSelFaceForm>() == 1 && TVideoForm::Instance() != nullptr;
    }));

    // The server drops the user; the engine waits to reconnect.
    alice.QuorvixClient->SetAutoConnect(true);
    ASSERT_TRUE(fService->DropUser(QStringLiteral("10001")));
    // Both conditions are awaited together: the main window sees the login gone, and its logout
    // action is already disabled.
    ASSERT_TRUE(qxtest::WaitFor([&] { return !alice.IsLoggedIn() && !alice.actLogout->isEnabled(); }));
    for (QAction* a : sessionActions)
        EXPECT_FALSE(a->isEnabled()) << qPrintable(a->text());
    // The connection settings stay usable while logged out, unlike the login's actions.
    EXPECT_TRUE(alice.actConnectSet->isEnabled());
    // The sum over all the login's window kinds must fall to zero; the video form has no top-level
    // count here and is checked through its instance.
    ASSERT_TRUE(qxtest::WaitFor([&] {
        return LiveWindows<TSearchForm>() + LiveWindows<TSearchTeamForm>() + LiveWindows<TMessagesManagerForm>() +
                   LiveWindows<TCreateTeamForm>() + LiveWindows<TTeamOptionsForm>() +
                   LiveWindows<TSeeInformationForm>() + LiveWindows<TSelFaceForm>() ==
               0;
    }));
    EXPECT_EQ(TVideoForm::Instance(), nullptr);
    // The chat window stays, but takes no input until the login is back.
    ASSERT_FALSE(chatAlive.isNull());
    EXPECT_FALSE(chat->ClientArea()->isEnabled());
    // A disabled action does nothing when a button is pressed.
    QTest::mouseClick(alice.spbFindContact, Qt::LeftButton);
    // The count is read right after the click, with no wait.
    EXPECT_EQ(LiveWindows<TSearchForm>(), 0);

    // The reconnect is given 20000 ms, and the same chat window must still be there, now enabled
    // again.
    ASSERT_TRUE(qxtest::WaitFor([&] { return alice.IsLoggedIn(); }, 20000));
    ASSERT_FALSE(chatAlive.isNull());
    EXPECT_TRUE(chat->ClientArea()->isEnabled());
    for (QAction* a : sessionActions)
        EXPECT_TRUE(a->isEnabled()) << qPrintable(a->text());
    alice.QuorvixClient->SetAutoConnect(false);
}

TEST_F(ChatTest, RoomWindowShowsItsFailedMessagesAndOpensTheSoundSettings)
{
    TMainForm& alice = Alice();
    TQuorvixClient& c = *alice.QuorvixClient;
    // Alice enters a room with her own login and an empty second argument; the rooms window
    // appears later, so it is waited for.
    c.ComeInRoom(QStringLiteral("10001"), QString());
    TMeetingRooms* rooms = fWindows.MeetingRooms();
    ASSERT_NE(rooms, nullptr);
    ASSERT_TRUE(qxtest::WaitFor([&] { return rooms->MeetingRoomsWindow() != nullptr; }));
    TMeetingRoomsForm* room = rooms->MeetingRoomsWindow();

    // A message the server never echoes (a room the user is not in) fails in the open room window.
    c.SendRoomMessage(QStringLiteral("10003"), QString(), QStringLiteral("nobody hears"), QString());
    // The wait allows 20000 ms for the timeout mark, and on failure the room display's text is
    // printed.
    EXPECT_TRUE(qxtest::WaitFor([&] {
        const QString text = DisplayText(room->Display());
        return text.contains(QStringLiteral("nobody hears")) && text.contains(QStringLiteral("（消息发送超时）"));
    }, 20000)) << qPrintable(DisplayText(room->Display()));

    // The sound-settings button runs the main window's audio set-up.
    const QString record = fTemp.path() + QStringLiteral("/av-started");
    const QString program = fTemp.path() + QStringLiteral("/av-setup");
    QFile f(program);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(record).toUtf8());
    f.close();
    // Owner read, write and execute bits are set; without execute permission the script could not
    // be started.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    alice.AVSetProgram = program;
    room->btnSoundSetting()->click();
    EXPECT_TRUE(qxtest::WaitFor([&] { return QFile::exists(record); }));
}

TEST_F(ChatTest, AdvertisementNoticeReloadsOpenChatWindowsAndLogoutClearsTheStrip)
{
    // Listening on port 0 lets the system choose a free port; `BaseURL` then carries the port
    // actually used.
    TStandinHttpServer http(fTemp.path() + QStringLiteral("/web"));
    ASSERT_TRUE(http.Listen(0));
    const QString page = WriteDemoAdvertisementPage(http.Folder(), http.BaseURL());
    TMainForm& alice = Alice();
    Host().OpenTalkingForm(QStringLiteral("10002"));
    TTalkingForm* chat = WindowOf(QStringLiteral("10002"));
    ASSERT_NE(chat, nullptr);
    EXPECT_TRUE(chat->AdvertArea()->isHidden());
    // The chat window's minimum width without an advertisement is kept, to compare with once the
    // area is shown and again once it is removed.
    const int plainMinimum = chat->minimumWidth();

    TContactStore::Advertisement ad;
    ad.MainVisible = true;
    ad.MainUrl = page;
    ad.MainHeight = 50;
    ad.ChatVisible = true;
    ad.ChatUrl = page;
    ad.ChatHeight = 120;
    // Main strip 50 px high and chat area 120 px wide, both pointing at the same demo page.
    fContactService->PushAdvertisement(ad);
    // The area first shows the cover with the loading text, and shows the browser only once
    // loading ends.
    ASSERT_TRUE(qxtest::WaitFor([&] { return chat->AdvertLoading(); }));
    EXPECT_EQ(chat->AdvertArea()->currentWidget(), chat->AdvertCover());
    EXPECT_EQ(chat->AdvertCover()->text(), QStringLiteral("正在加载..."));
    ASSERT_TRUE(qxtest::WaitFor([&] { return !chat->AdvertLoading(); }, 30000));
    EXPECT_EQ(chat->AdvertArea()->currentWidget(), chat->AdvertBrowser());
    EXPECT_EQ(chat->AdvertArea()->width(), 120);
    // The minimum width grows to cover the 120 px area plus 388, for example a plain minimum of
    // 400 becomes max(400, 508) = 508, and a plain minimum above 508 stays as it was.
    EXPECT_EQ(chat->minimumWidth(), std::max(plainMinimum, 120 + 388));
    EXPECT_EQ(chat->AdvertBrowser()->url().toString(), page);

    // A window opened later shows the current advertisement at once.
    Host().OpenTalkingForm(QStringLiteral("10003"));
    TTalkingForm* second = WindowOf(QStringLiteral("10003"));
    ASSERT_NE(second, nullptr);
    // The new window may still be loading or may already show the browser; either state counts.
    EXPECT_TRUE(second->AdvertLoading() || second->AdvertArea()->currentWidget() == second->AdvertBrowser());

    // A notice without a chat advertisement empties the area and gives the width back.
    ad.ChatVisible = false;
    fContactService->PushAdvertisement(ad);
    ASSERT_TRUE(qxtest::WaitFor([&] { return chat->AdvertArea()->isHidden(); }));
    EXPECT_EQ(chat->minimumWidth(), plainMinimum);
    ASSERT_TRUE(qxtest::WaitFor([&] { return !alice.Advert()->Loading(); }, 30000));
    EXPECT_GT(alice.Advert()->pnlAdvertisement->maximumHeight(), 0);

    // Logged out, the main window's strip takes no room and leaves its page:
    // no web view is kept for it, nor the web renderer such a view holds.
    alice.QuorvixClient->Logout();
    // Logging out here is a plain logout with no reconnect, and the strip's state is read once the
    // main window sees it.
    ASSERT_TRUE(qxtest::WaitFor([&] { return !alice.IsLoggedIn(); }));
    EXPECT_TRUE(alice.Advert()->pnlAdvertisement->isHidden());
    EXPECT_EQ(alice.Advert()->pnlAdvertisement->maximumHeight(), 0);
    EXPECT_EQ(alice.Advert()->WebBrowserForAdvertisement, nullptr);
}

TEST_F(ChatTest, ANewLanguagePutsTheSearchHintsBack)
{
    TMainForm& alice = Alice();
    TMainFormWebPages* web = alice.WebPages();
    ASSERT_NE(web, nullptr);

    // The web search box holds half-typed text and the hint is set; a language change has to put
    // the hint back over the typed text.
    alice.QuorvixClient->WebSearchHint = QStringLiteral("搜点什么");
    web->edWebSearchKeyWord->setText(QStringLiteral("half typed"));
    // Typing into the contact filter starts a search, which the language change has to end.
    QTest::keyClicks(alice.edFilterKeyword, QStringLiteral("Bob"));
    ASSERT_TRUE(alice.Searching);

    // The language file is read from the program folder's Languages subfolder.
    alice.ApplyLanguage(alice.ProgramFolder() + QStringLiteral("Languages/简体中文.ini"));
    EXPECT_EQ(web->edWebSearchKeyWord->text(), QStringLiteral("搜点什么"));
    EXPECT_EQ(alice.edFilterKeyword->text(), QStringLiteral("查找联系人..."));
    EXPECT_FALSE(alice.Searching);
    // The groups were built again under the texts: the friends are still listed.
    ASSERT_TRUE(alice.IsLoggedIn());
    TQuorvixContacterTreeView* tree = alice.MyContactersTree();
    ASSERT_NE(tree, nullptr);
    // Bob being found in the tree shows that rebuilding the groups kept the friends in it.
    EXPECT_NE(tree->FindEmployee(QStringLiteral("10002")), nullptr);
}

TEST_F(ChatTest, ServicesSubmenuListsThePagesAndFindTeamsSitsOnTheTeamsBar)
{
    TMainForm& alice = Alice();
    alice.show();
    // The services submenu is found by object name among the popup menu's children.
    QMenu* services = alice.ppMenu->findChild<QMenu*>(QStringLiteral("miAllServices"));
    ASSERT_NE(services, nullptr);
    QTest::mouseClick(alice.btnMenu, Qt::LeftButton);
    ASSERT_TRUE(qxtest::WaitFor([&] { return alice.ppMenu->isVisible(); }));
    QStringList names;
    for (QAction* a : services->actions())
        names << a->objectName();
    // The five page actions are compared by object name and in menu order.
    EXPECT_EQ(names, (QStringList{QStringLiteral("acDH"), QStringLiteral("acMyComm"), QStringLiteral("acMyNote"),
                                  QStringLiteral("acCommCenter"), QStringLiteral("acNoteCenter")}));
    EXPECT_TRUE(services->menuAction()->isVisible());
    EXPECT_EQ(services->menuAction()->text(), QStringLiteral("所有服务"));
    alice.ppMenu->hide();

    // The find-teams button is on the bar right above the list of teams.
    QTest::mouseClick(alice.btnTeams, Qt::LeftButton);
    ASSERT_TRUE(qxtest::WaitFor([&] { return alice.TeamListView->isVisible(); }));
    // The button's rectangle and the list's top are both mapped into main-window coordinates, so
    // they can be compared.
    const QRect button(alice.spbFindTeam->mapTo(&alice, QPoint(0, 0)), alice.spbFindTeam->size());
    const QPoint list = alice.TeamListView->mapTo(&alice, QPoint(0, 0));
    EXPECT_TRUE(alice.spbFindTeam->isVisible());
    // The button must end at or above the list's top and start no more than 40 px above it, so it
    // sits on the bar right over the list.
    EXPECT_LE(button.bottom(), list.y());
    EXPECT_GE(button.top(), list.y() - 40);
}

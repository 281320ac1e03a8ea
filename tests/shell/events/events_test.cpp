// The main window of A against the in-process stand-in: B's engine creates,
// disbands and leaves teams with A, invites A to a
// room; the stand-in pushes system messages; the browser's shares leave A
// one by one. The chat windows are the recording double.
#include "EventsFixture.h"
#include "shell/main/MainFormChatHost.h"

#include "engine/core/QuorvixSystemMessage.h"
#include "engine/model/ContactModel.h"
#include "engine/model/QuorvixTeam.h"
#include "engine/model/QuorvixUser.h"
#include "engine/model/Room.h"
#include "engine/settings/ClientSettings.h"
#include "engine/settings/UserFolders.h"
#include "shell/events/ShareSenders.h"
#include "shell/events/SystemMessages.h"
#include "shell/events/TeamConfig.h"
#include "ui/contacts/QuorvixContacterListItem.h"
#include "ui/contacts/QuorvixContacterListItems.h"
#include "ui/contacts/QuorvixContacterListView.h"
#include "ui/tray/QuorvixTrayIcon.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTest>

namespace {

TQuorvixContacterListItem* TeamItem(TMainFormEvents& events, int teamId)
{
    return events.TeamListView()->Items().Find(QString::number(teamId));
}

// The team B creates with A, once A's page shows it.
int CreateTeam(TQuorvixClient& creator, TMainFormEvents& events, const QString& caption, const QStringList& members)
{
    creator.CreateTeam(caption, QString(), QStringLiteral("简介"), members, false, 0);
    int id = 0;
    qxtest::WaitFor([&] {
        for (int i = 0; i < events.TeamListView()->Items().Count(); ++i) {
            TQuorvixContacterListItem* item = events.TeamListView()->Items().GetObject(i);
            if (item && item->DisplayName() == caption)
                id = item->LoginName.toInt();
        }
        return id != 0;
    }, 10000);
    return id;
}

void Select(TMainFormEvents& events, int teamId)
{
    TQuorvixContacterListItems& items = events.TeamListView()->Items();
    for (int i = 0; i < items.Count(); ++i)
        items.GetObject(i)->SetSelected(items.Get(i) == QString::number(teamId));
}

// Presses OK on the open team question of the main window.
bool AnswerOk(TMainForm& form)
{
    QMessageBox* box = nullptr;
    if (!qxtest::WaitFor([&] { return (box = form.findChild<QMessageBox*>(QStringLiteral("TeamQuestion"))) != nullptr; }))
        return false;
    box->button(QMessageBox::Ok)->click();
    return true;
}

}  // namespace

TEST_F(MainEventsTest, TeamsFollowTheEngineAndBlocksSurviveARelogin)
{
    ASSERT_TRUE(LogInA());
    TQuorvixClient& b = Peer(QStringLiteral("10002"));
    TMainFormEvents& events = Events();

    const int x = CreateTeam(b, events, QStringLiteral("X"), {QStringLiteral("10001")});
    ASSERT_NE(x, 0);
    TQuorvixContacterListItem* item = TeamItem(events, x);
    EXPECT_EQ(item->LeaveMessage, QStringLiteral("2个成员"));
    EXPECT_EQ(item->Watchword(), QStringLiteral("简介"));
    const QString joined = QStringLiteral("10002的名字 将您添加进了群: X");
    ASSERT_TRUE(qxtest::WaitFor([&] { return fChat.Alerts.contains(joined); }));
    bool noticed = false;
    for (int i = 0; i < Form().SystemMessageListView->Items().Count(); ++i)
        noticed = noticed || Form().SystemMessageListView->Items().GetObject(i)->Watchword() == joined;
    EXPECT_TRUE(noticed);

    // The popup of one team B created: quit, no disband; blocking through the menu.
    Select(events, x);
    emit events.ppTeamListView->aboutToShow();
    EXPECT_TRUE(events.actQuitTeam->isVisible());
    EXPECT_FALSE(events.actDisbandTeam->isVisible());
    EXPECT_FALSE(events.actQuitOrDisbandTeams->isVisible());
    EXPECT_EQ(events.acStopTeamMsg->text(), QStringLiteral("屏蔽群消息"));
    events.acStopTeamMsg->trigger();
    EXPECT_TRUE(events.IsTeamStopped(x));
    EXPECT_EQ(events.acStopTeamMsg->text(), QStringLiteral("取消屏蔽群消息"));

    // Log out and in again: the block comes back from TeamConfig.xml.
    Form().actLogoutExecute();
    ASSERT_TRUE(qxtest::WaitFor([&] { return !Form().IsLoggedIn(); }));
    EXPECT_EQ(events.TeamListView()->Items().Count(), 0);  // the page belonged to the login
    ASSERT_TRUE(LogInA());
    ASSERT_TRUE(qxtest::WaitFor([&] { return TeamItem(events, x) != nullptr; }, 10000));
    ASSERT_TRUE(qxtest::WaitFor([&] { return events.IsTeamStopped(x); }));

    // B disbands X: the item goes, A is told.
    b.DisbandTeam(x);
    ASSERT_TRUE(qxtest::WaitFor([&] { return TeamItem(events, x) == nullptr; }));
    ASSERT_TRUE(qxtest::WaitFor([&] { return fChat.Alerts.contains(QStringLiteral("10002的名字 解散了群: X")); }));

    // A leaves Y through the page's menu.
    const int y = CreateTeam(b, events, QStringLiteral("Y"), {QStringLiteral("10001")});
    ASSERT_NE(y, 0);
    Select(events, y);
    events.actQuitTeam->trigger();
    EXPECT_EQ(events.LastTeamBoxText(), QStringLiteral("确定要退出该群吗?"));
    ASSERT_TRUE(AnswerOk(Form()));
    ASSERT_TRUE(qxtest::WaitFor([&] { return TeamItem(events, y) == nullptr; }));
    ASSERT_TRUE(qxtest::WaitFor([&] { return fChat.Alerts.contains(QStringLiteral("您 退出了群: Y")); }));
}

TEST_F(MainEventsTest, CreateLimitFollowsTheMemberType)
{
    ASSERT_TRUE(LogInA());
    TMainFormEvents& events = Events();
    TQuorvixClient& a = *Form().QuorvixClient;
    // The account has no member class: the profile brings an empty one, which allows one team.
    ASSERT_TRUE(qxtest::WaitFor([&] { return a.Myself() && a.Myself()->ExInformationLoaded; }));
    EXPECT_TRUE(a.Myself()->MemberType.isEmpty());
    events.actCreateTeam->trigger();
    EXPECT_EQ(fChat.Calls.count(QStringLiteral("ShowCreateTeamWindow")), 1);

    ASSERT_NE(CreateTeam(a, events, QStringLiteral("Own"), {QStringLiteral("10002")}), 0);
    a.CreateTeam(QStringLiteral("talk"), QString(), QString(), {QStringLiteral("10002")}, true, 0);  // temporary: never counts
    ASSERT_TRUE(qxtest::WaitFor([&] { return a.Model().Teams.Count() == 2; }));

    // The seed gives the account its class (a number or a text); the profile of the next login carries it.
    const auto logInAsMemberType = [&](const char* value) {
        fStore->SeedJson(QStringLiteral(R"({"accounts":[{"login":"10001","password":"secret","name":"10001的名字",)"
                                        R"("memberType":%1}]})")
                             .arg(QLatin1String(value))
                             .toUtf8());
        Form().actLogoutExecute();
        EXPECT_TRUE(qxtest::WaitFor([&] { return !Form().IsLoggedIn(); }));
        EXPECT_TRUE(LogInA());
        // The profile and the team list of the new login, the own team in it.
        return qxtest::WaitFor([&] {
            bool own = false;
            for (int i = 0; i < a.Model().Teams.Count(); ++i)
                own = own || a.Model().Teams.At(i)->Caption == QStringLiteral("Own");
            return own && a.Myself() && a.Myself()->ExInformationLoaded;
        });
    };
    ASSERT_TRUE(logInAsMemberType("0"));
    EXPECT_EQ(a.Myself()->MemberType, QStringLiteral("0"));
    events.actCreateTeam->trigger();
    EXPECT_EQ(fChat.Calls.count(QStringLiteral("ShowCreateTeamWindow")), 1);
    EXPECT_EQ(events.LastTeamBoxText(), QStringLiteral("对不起，您目前只有创建1个群的权限！"));
    ASSERT_TRUE(logInAsMemberType("\"1\""));
    EXPECT_EQ(a.Myself()->MemberType, QStringLiteral("1"));
    events.actCreateTeam->trigger();
    EXPECT_EQ(fChat.Calls.count(QStringLiteral("ShowCreateTeamWindow")), 2);
}

TEST_F(MainEventsTest, RoomsReachTheWindows)
{
    ASSERT_TRUE(LogInA());
    TQuorvixClient& b = Peer(QStringLiteral("10002"));

    TQuorvixClient& c = Peer(QStringLiteral("10003"));
    TQuorvixClient& a = *Form().QuorvixClient;

    // Rooms: B invites A, A enters B's room, C comes in; logout ends the room.
    bool bInRoom = false;
    b.OnGetRoomInfo = [&](QObject*, const std::shared_ptr<TRoom>&) { bInRoom = true; };
    b.ComeInRoom(QStringLiteral("10002"), QString());
    ASSERT_TRUE(qxtest::WaitFor([&] { return bInRoom; }));
    b.RoomInvite(QStringLiteral("10002"), QStringLiteral("10001"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return fChat.Calls.contains(QStringLiteral("RoomInvite 10002 10002")); }));
    a.ComeInRoom(QStringLiteral("10002"), QString());
    ASSERT_TRUE(qxtest::WaitFor([&] { return fChat.Calls.contains(QStringLiteral("GetRoomInfo 10002")); }));
    c.ComeInRoom(QStringLiteral("10002"), QString());
    ASSERT_TRUE(qxtest::WaitFor([&] { return fChat.Calls.contains(QStringLiteral("MyComeInRoom 10003")); }));
    const int logOuts = fChat.RoomLogOuts;
    Form().actLogoutExecute();
    EXPECT_GT(fChat.RoomLogOuts, logOuts);
}

TEST_F(MainEventsTest, SystemMessagesAreDelayedCountedAndQueuedBehindTheTray)
{
    ASSERT_TRUE(LogInA());
    TMainFormEvents& events = Events();
    QDate today(2026, 6, 15);
    events.Today = [&] { return today; };
    TContactStore::SystemMessage m;
    m.MessageID = 41;
    m.ShowAtOnce = true;
    m.Delay = 2;
    m.MaxShowCount = 1;
    m.Title = QStringLiteral("通知");
    m.Content = QStringLiteral("<p>内容</p>");
    fContactService->PushSystemMessage(QStringLiteral("10001"), m);
    ASSERT_TRUE(qxtest::WaitFor([&] { return fChat.Calls.contains(QStringLiteral("ShowSystemMessage 41")); }));
    ASSERT_TRUE(qxtest::WaitFor([&] { return !events.SystemMessages()->TimerRunning(); }));
    const QString userFolder = Form().QuorvixClient->Settings().Folders().GetUserFolder();
    TSystemMessageCounter counter(userFolder, Form().ProgramFolder(), [&] { return today; });
    EXPECT_EQ(counter.GetSystemMessageCounter(41), 1);

    // The same message again today is ignored; tomorrow it shows again.
    fContactService->PushSystemMessage(QStringLiteral("10001"), m);
    m.MessageID = 42;
    m.MaxShowCount = 0;
    m.Delay = 0;
    fContactService->PushSystemMessage(QStringLiteral("10001"), m);  // a marker after it
    ASSERT_TRUE(qxtest::WaitFor([&] { return fChat.Calls.contains(QStringLiteral("ShowSystemMessage 42")); }));
    EXPECT_EQ(fChat.Calls.count(QStringLiteral("ShowSystemMessage 41")), 1);
    today = today.addDays(1);
    m.MessageID = 41;
    m.MaxShowCount = 1;
    fContactService->PushSystemMessage(QStringLiteral("10001"), m);
    ASSERT_TRUE(qxtest::WaitFor([&] { return fChat.Calls.count(QStringLiteral("ShowSystemMessage 41")) == 2; }));

    // Not at once: in the one unread queue behind the blinking tray icon.
    // A click, a double click and the view-messages hot key each show the
    // newest one, and only that: the hidden main window stays hidden.
    TMainFormChatHost& host = Form().ChatHost();
    Form().HideToTray();
    m.ShowAtOnce = false;
    for (int id : {43, 44, 45}) {
        m.MessageID = id;
        fContactService->PushSystemMessage(QStringLiteral("10001"), m);
        ASSERT_TRUE(qxtest::WaitFor([&] { return host.Unread().EntryCount() == id - 42; }));
    }
    EXPECT_TRUE(host.TimerForFlashTrayIcon()->isActive());
    EXPECT_FALSE(fChat.Calls.contains(QStringLiteral("ShowSystemMessage 43")));
    EXPECT_EQ(counter.GetSystemMessageCounter(43), 0);
    Form().TrayIcon->Click();
    EXPECT_TRUE(fChat.Calls.contains(QStringLiteral("ShowSystemMessage 45")));
    EXPECT_FALSE(fChat.Calls.contains(QStringLiteral("ShowSystemMessage 44")));
    Form().TrayIcon->DoubleClick();
    EXPECT_TRUE(fChat.Calls.contains(QStringLiteral("ShowSystemMessage 44")));
    EXPECT_FALSE(fChat.Calls.contains(QStringLiteral("ShowSystemMessage 43")));
    Form().ViewMsgHotKeyPressed();
    EXPECT_EQ(fChat.Calls.count(QStringLiteral("ShowSystemMessage 43")), 1);
    EXPECT_TRUE(Form().MainFormHidden);
    EXPECT_FALSE(Form().isVisible());
    EXPECT_TRUE(host.Unread().Empty());
    EXPECT_TRUE(qxtest::WaitFor([&] { return !host.TimerForFlashTrayIcon()->isActive(); }));
    TSystemMessageCounter tomorrow(userFolder, Form().ProgramFolder(), [&] { return today; });
    EXPECT_EQ(tomorrow.GetSystemMessageCounter(43), 1);
    EXPECT_EQ(tomorrow.GetSystemMessageCounter(45), 1);
    // Nothing waits any more: the next click brings the main window back.
    Form().TrayIcon->Click();
    EXPECT_TRUE(qxtest::WaitFor([&] { return Form().isVisible() && !Form().MainFormHidden; }));
}

TEST_F(MainEventsTest, SharesLeaveOneByOneAndStopAtLogout)
{
    ASSERT_TRUE(LogInA());
    Peer(QStringLiteral("10002"));
    Peer(QStringLiteral("10003"));
    TQuorvixClient& a = *Form().QuorvixClient;
    ASSERT_TRUE(qxtest::WaitFor([&] { return a.FollowerList.size() == 4; }));

    // 9032 from the browser: every follower who is a friend and not A, last first.
    const QString notice = QStringLiteral("4AAE-BD2F您的好友A对网页“页”发表了新的评论，赶紧去看看吧：http://x/");
    QElapsedTimer clock;
    clock.start();
    QHash<QString, qint64> at;
    Form().WMCopyData(9032, QString());  // an empty notice goes to nobody
    Form().WMCopyData(9032, notice);
    ASSERT_TRUE(qxtest::WaitFor([&] {
        for (const QString& login : {QStringLiteral("10002"), QStringLiteral("10003")})
            if (!at.contains(login) && Received(login).contains(notice))
                at.insert(login, clock.elapsed());
        return at.size() == 2;
    }, 10000));
    EXPECT_GE(at.value(QStringLiteral("10002")) - at.value(QStringLiteral("10003")), fTiming.ShareIntervalMs - 100);
    EXPECT_TRUE(Received(QStringLiteral("10001")).isEmpty());
    EXPECT_EQ(Received(QStringLiteral("10003")), QStringList{notice});

    // 9029: the chosen contacts, first to last, in A's name.
    fChat.ChosenUsers = {QStringLiteral("10002"), QStringLiteral("10001"), QStringLiteral("10003")};
    Form().WMCopyData(9029, QStringLiteral("“页”：http://x/"));
    const QString recommendation = QStringLiteral("3AAE-BD2E10001的名字给您推荐网页“页”：http://x/");
    ASSERT_TRUE(qxtest::WaitFor([&] { return Received(QStringLiteral("10003")).contains(recommendation); }, 10000));
    EXPECT_TRUE(Received(QStringLiteral("10002")).contains(recommendation));

    // A logs out while a sender still has two to go: it stops, and after the
    // next login only that login's shares leave.
    fChat.ChosenUsers = {QStringLiteral("10002"), QStringLiteral("10003"), QStringLiteral("10003")};
    Form().WMCopyData(9029, QStringLiteral("“二”：http://y/"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return Received(QStringLiteral("10002")).size() == 3; }));
    Form().actLogoutExecute();
    EXPECT_EQ(Events().ShareSenders()->Count(), 0);
    ASSERT_TRUE(LogInA());
    ASSERT_TRUE(qxtest::WaitFor([&] { return a.FollowerList.size() == 4; }));
    const QString later = notice + QStringLiteral("later");
    Form().WMCopyData(9032, later);
    // 10003 comes first, 10002 one interval after it: by then the old sender would have sent twice.
    ASSERT_TRUE(qxtest::WaitFor([&] { return Received(QStringLiteral("10002")).contains(later); }, 10000));
    EXPECT_TRUE(Received(QStringLiteral("10003")).filter(QStringLiteral("“二”")).isEmpty());
}

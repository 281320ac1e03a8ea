/*
 * Tests the main window end to end: creation reading the version ini and saved bounds, successful
 * and refused logins, hiding to the tray on close, quitting from each connection state, server
 * drops, session end and suspend, and the copy-data channel to other processes. A test starts from
 * Form() or LogIn(), acts through the window's actions and widgets, then checks widgets, values
 * read back with ReadDefaultConfigValue, fServer's session list and the fQuits counter. Results
 * that arrive later are polled with qxtest::WaitFor. fChat lets a test open chat windows and see
 * which chat-host calls the quit paths made.
 */
#include "MainFormFixture.h"

#include "engine/protocol/PacketWriter.h"
#include "platform/CopyDataChannel.h"
#include "suite/links/GXProcessMessages.h"
#include "suite/links/GXUtils.h"
#include "shell/main/MainFormChatHost.h"
#include "chat/faces/CustomFacesManagerForm.h"
#include "ui/controls/QuorvixNavigater.h"
#include "ui/tray/QuorvixTrayIcon.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

namespace {

TEST_F(MainFormTest, CreationTitlesTheWindowAndShowsTheTrayIcon)
{
    // The ini must exist before Form() creates the window, because creation reads QXShowVer from
    // it. The window title and the open-main-form action caption both embed that value.
    ASSERT_TRUE(WriteIniString(fTemp.path() + QStringLiteral("/root/Update/Updategrad.ini"), QStringLiteral("Update"),
                               QStringLiteral("QXShowVer"), QStringLiteral("2011 正式版")));
    TMainForm& form = Form();
    // TheMainForm is the global pointer to the live window; the end of this test checks that
    // destroying the form clears it again.
    EXPECT_EQ(TheMainForm, &form);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("翠鸣聊聊2011 正式版"));
    EXPECT_EQ(form.actOpenMainForm->text(), QStringLiteral("打开 翠鸣聊聊2011 正式版 主界面(&W)"));
    EXPECT_TRUE(form.TrayIcon->Visible());
    EXPECT_FALSE(form.TrayIcon->Icon().isNull());
    // The internal version does not come from the ini's display text. The login test expects this
    // same number to reach the server.
    EXPECT_EQ(form.QuorvixClient->InternalVersion, 11010049u);
    // The login panel is in front until a login.
    EXPECT_TRUE(form.pnlLogout->isVisibleTo(&form) || form.pnlAll->currentWidget() == form.pnlLogout);
    EXPECT_EQ(form.btLogin->text(), QStringLiteral("登录"));
    // Destroying the window through the fixture must reset the global pointer so that nothing
    // later reaches a dead window.
    fForm.reset();
    EXPECT_EQ(TheMainForm, nullptr);
}

TEST_F(MainFormTest, LoginCarriesTheVersionAndShowsTheWorkArea)
{
    // The default LogIn() account is 10001, as the display line below shows.
    ASSERT_TRUE(LogIn());
    ASSERT_EQ(fServer->Sessions().size(), 1u);
    // The version the client sent with its login matches the internal version checked at creation.
    EXPECT_EQ(fServer->Sessions().front()->ClientVersion, 11010049u);
    EXPECT_EQ(fForm->pnlAll->currentWidget(), fForm->pnlWorkArea);
    // The own line follows the own record once the friend list is there.
    ASSERT_TRUE(qxtest::WaitFor([&] { return fForm->QuorvixClient->Myself() != nullptr; }));
    // The display line is the name followed by the state text in brackets. The tray hint joins the
    // window title, " - " and that same line.
    EXPECT_EQ(fForm->spbDisplayName->text(), QStringLiteral("10001的名字 [在线]"));
    EXPECT_EQ(fForm->TrayIcon->Hint(), fForm->windowTitle() + QStringLiteral(" - 10001的名字 [在线]"));
}

TEST_F(MainFormTest, WrongPasswordKeepsTheLoginPanelAndSaysWhy)
{
    // LogIn reports false when the server refuses, and the window stays on the logout panel.
    ASSERT_FALSE(LogIn(QStringLiteral("10001"), QStringLiteral("wrong")));
    EXPECT_EQ(fForm->pnlAll->currentWidget(), fForm->pnlLogout);
    // The refusal is a message box with the tries left.
    QMessageBox* box = nullptr;
    // The message box and the re-enabled login button both appear later, so both are polled in one
    // condition. The enabled button shows that the login attempt has ended.
    ASSERT_TRUE(qxtest::WaitFor([&] {
        box = fForm->findChild<QMessageBox*>(QStringLiteral("LoginMessageBox"));
        return box != nullptr && fForm->btLogin->isEnabled();
    }));
    EXPECT_TRUE(box->text().startsWith(QStringLiteral("用户名或密码错误")));
    // The box is closed here so it does not outlive the test.
    box->button(QMessageBox::Ok)->click();
}

TEST_F(MainFormTest, CloseHidesToTheTrayAndSavesTheBounds)
{
    TMainForm& form = Form();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Known bounds are set first so the values saved at close can be compared as exact numbers.
    form.setGeometry(150, 120, 300, 640);
    // Closing does not quit. fQuits stays 0, the window only hides and sets MainFormHidden, and
    // the four bounds are written to the default config.
    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.MainFormHidden);
    EXPECT_EQ(fQuits, 0);
    EXPECT_EQ(ReadDefaultConfigValue(QStringLiteral("MainFormLeft")), QStringLiteral("150"));
    EXPECT_EQ(ReadDefaultConfigValue(QStringLiteral("MainFormTop")), QStringLiteral("120"));
    EXPECT_EQ(ReadDefaultConfigValue(QStringLiteral("MainFormWidth")), QStringLiteral("300"));
    EXPECT_EQ(ReadDefaultConfigValue(QStringLiteral("MainFormHeight")), QStringLiteral("640"));
    // The first close also writes FirstRun as false.
    EXPECT_EQ(ReadDefaultConfigValue(QStringLiteral("FirstRun")), QStringLiteral("false"));
    // Other settings of the file stay.
    EXPECT_EQ(ReadDefaultConfigValue(QStringLiteral("TalkingFormWidth")), QStringLiteral("540"));

    // The tray brings it back; a maximised window keeps the last saved bounds.
    form.TrayIcon->DoubleClick();
    // A double click on the tray shows the window again and clears MainFormHidden.
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.MainFormHidden);
    // Closing while maximised leaves the earlier saved bounds in place, so 150 and 300 are still
    // read back rather than the maximised size.
    form.showMaximized();
    form.actClose->trigger();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(ReadDefaultConfigValue(QStringLiteral("MainFormLeft")), QStringLiteral("150"));
    EXPECT_EQ(ReadDefaultConfigValue(QStringLiteral("MainFormWidth")), QStringLiteral("300"));
}

// Bounds and the show-on-start flag are set on one window, saved with SaveDefaultConfig, and read
// by a second window built after fForm.reset(). The second window's geometry must match exactly:
// 33, 44, 320 and 700.
TEST_F(MainFormTest, SavedBoundsAndShowOnStartAreReadAtCreation)
{
    TMainForm& first = Form();
    first.MainFormLeft = 33;
    first.MainFormTop = 44;
    first.MainFormWidth = 320;
    first.MainFormHeight = 700;
    first.ShowMainFormOnStart = false;
    ASSERT_TRUE(first.SaveDefaultConfig());
    fForm.reset();
    TMainForm& second = Form();
    EXPECT_EQ(second.geometry(), QRect(33, 44, 320, 700));
    EXPECT_FALSE(second.ShowMainFormOnStart);
}

// A window saved against the screen's right edge at the narrowest width stays
// whole on the screen when its rows need more width, at the login panel and
// after the login.
TEST_F(MainFormTest, AWindowWidenedByItsRowsStaysOnTheScreen)
{
    TMainForm& first = Form();
    const QRect area = first.screen()->availableGeometry();
    first.MainFormWidth = 280;
    // The left edge is chosen so that the right edge touches the screen's right. For example, with
    // area.right() at 1919 the left is 1640 and the right is 1919.
    first.MainFormLeft = area.right() + 1 - 280;
    first.MainFormTop = area.top();
    first.MainFormHeight = 616;
    ASSERT_TRUE(first.SaveDefaultConfig());
    fForm.reset();
    TMainForm& second = Form();
    second.show();
    // Pending layout and move events are processed before the geometry is read.
    QCoreApplication::processEvents();
    // The width is printed on failure to show how far the rows widened the window.
    EXPECT_LE(second.geometry().right(), area.right()) << second.geometry().width();
    ASSERT_TRUE(LogIn());
    QCoreApplication::processEvents();
    EXPECT_GE(second.geometry().left(), area.left());
    // After login the window may widen again. It must stay within both the left and the right
    // edges of the available area.
    EXPECT_LE(second.geometry().right(), area.right()) << second.geometry().width();
}

TEST_F(MainFormTest, AlwaysOnTopTwiceIsBackToNormal)
{
    TMainForm& form = Form();
    form.show();
    // Qt hides a visible widget when its window flags change, which is why visibility is checked
    // after the toggle.
    form.actAlwaysOnTop->trigger();
    EXPECT_TRUE(form.AlwaysOnTop);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(form.actAlwaysOnTop->isChecked());
    EXPECT_TRUE(form.isVisible());  // re-shown after the flag
    // The flag is written to the config at once on each toggle, not only at close.
    EXPECT_EQ(ReadDefaultConfigValue(QStringLiteral("AlwaysOnTop")), QStringLiteral("true"));
    form.actAlwaysOnTop->trigger();
    EXPECT_FALSE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(form.actAlwaysOnTop->isChecked());
    EXPECT_EQ(ReadDefaultConfigValue(QStringLiteral("AlwaysOnTop")), QStringLiteral("false"));
}

TEST_F(MainFormTest, QuitWhileNotConnectedAsksNothing)
{
    // Two chat windows are open but there is no connection. Quitting asks no question and makes no
    // chat-host call.
    fChat.SetOpen(2);
    Form().actQuit->trigger();
    EXPECT_EQ(fQuits, 1);
    EXPECT_EQ(Form().QuitQuestion(), nullptr);
    EXPECT_TRUE(fChat.Calls.isEmpty());
}

TEST_F(MainFormTest, QuitWhileLoggedInLogsOut)
{
    ASSERT_TRUE(LogIn());
    // When logged in with a room open, quitting leaves the room and makes no other chat-host call.
    // The server session ends asynchronously.
    fChat.RoomOpen = true;
    fForm->actQuit->trigger();
    EXPECT_EQ(fQuits, 1);
    EXPECT_EQ(fChat.Calls, QStringList{QStringLiteral("LeaveRoom")});
    EXPECT_FALSE(fForm->QuorvixClient->Connected());
    EXPECT_TRUE(qxtest::WaitFor([&] { return fServer->Sessions().empty(); }));
}

TEST_F(MainFormTest, DroppedByTheServerQuitsOnlyWhenTheUserClosesTheReason)
{
    ASSERT_TRUE(LogIn());
    const QString reason = QStringLiteral("您的帐号在另一地点登录，<b>您被迫下线</b>。");
    TStandinSession* session = fService->OnlineSession(QStringLiteral("10001"));
    ASSERT_NE(session, nullptr);
    // The Dropped packet carries the reason as text. The server-side session of 10001 sends it to
    // the logged-in client.
    const TPacketWriter dropped = TPacketWriter(QxCmd::Dropped).WriteTextToEnd(reason, "reason");
    session->Send(dropped);
    auto boxes = [&] { return fForm->findChildren<QMessageBox*>(QStringLiteral("DroppedBox")); };
    // The test waits until exactly one DroppedBox exists and the client has disconnected.
    ASSERT_TRUE(qxtest::WaitFor([&] { return boxes().size() == 1 && !fForm->QuorvixClient->Connected(); }));
    QMessageBox* box = boxes().front();
    // A second drop while the box is up adds no box.
    fForm->QuorvixClient->Dispatcher().Feed(dropped.Frame());
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes().size(), 1);
    EXPECT_EQ(box->text(), reason);
    // The reason contains <b> tags. Plain-text format shows them literally instead of rendering
    // them.
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("提示"));
    // The program waits for the reader.
    QCoreApplication::processEvents();
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(fQuits, 0);
    EXPECT_FALSE(fForm->Quitting());
    box->button(QMessageBox::Ok)->click();
    // The quit follows the Ok click and arrives asynchronously.
    EXPECT_TRUE(qxtest::WaitFor([&] { return fQuits == 1; }));
}

TEST_F(MainFormTest, QuitWithChatWindowsAsksAndCancelKeepsEverything)
{
    ASSERT_TRUE(LogIn());
    fForm->show();
    fChat.SetOpen(2);
    fForm->actQuit->trigger();
    // QuitQuestion returns the pending confirmation box, which does not block the test. It returns
    // null when no question is up.
    QMessageBox* box = fForm->QuitQuestion();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("此操作将会关闭所有的对话窗口，确定要退出吗？"));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("提示"));
    // Cancel leaves everything as it was: the window stays logged in and visible, and no chat-host
    // call is made.
    box->button(QMessageBox::Cancel)->click();
    EXPECT_TRUE(qxtest::WaitFor([&] { return fForm->QuitQuestion() == nullptr; }));
    EXPECT_EQ(fQuits, 0);
    EXPECT_TRUE(fChat.Calls.isEmpty());
    EXPECT_TRUE(fForm->IsLoggedIn());
    EXPECT_TRUE(fForm->isVisible());
    EXPECT_FALSE(fForm->Quitting());
}

TEST_F(MainFormTest, QuitWithChatWindowsOkClosesThemAndLogsOut)
{
    ASSERT_TRUE(LogIn());
    fForm->show();
    fChat.SetOpen(2);
    fForm->actQuit->trigger();
    ASSERT_NE(fForm->QuitQuestion(), nullptr);
    // Ok hides the window at once. The quit comes later, after the chat host has been asked once
    // to free all talking forms.
    fForm->QuitQuestion()->button(QMessageBox::Ok)->click();
    EXPECT_FALSE(fForm->isVisible());
    ASSERT_TRUE(qxtest::WaitFor([&] { return fQuits == 1; }));
    EXPECT_EQ(fChat.Calls, QStringList{QStringLiteral("FreeAllTalkingForms")});
    EXPECT_EQ(fChat.TalkingFormCount(), 0);
    EXPECT_FALSE(fForm->QuorvixClient->Connected());
}

TEST_F(MainFormTest, AStuckChatWindowIsGivenUpAfterTheWait)
{
    ASSERT_TRUE(LogIn());
    fChat.SetOpen(2);
    // Stuck = 1 keeps one chat window from closing. The quit still happens after the wait, that
    // window is left counted, and the log records the give-up.
    fChat.Stuck = 1;
    fForm->actQuit->trigger();
    fForm->QuitQuestion()->button(QMessageBox::Ok)->click();
    ASSERT_TRUE(qxtest::WaitFor([&] { return fQuits == 1; }));
    EXPECT_EQ(fChat.TalkingFormCount(), 1);
    EXPECT_FALSE(fForm->QuorvixClient->Connected());
    // The give-up is written down.
    QFile log(fProgramFolder + QStringLiteral("Logs.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("quitting anyway"));
}

TEST_F(MainFormTest, QuitDuringALoginAndDestroyingTheWindow)
{
    TMainForm& form = Form();
    form.edLoginName->setText(QStringLiteral("10001"));
    form.edPassword->setText(QStringLiteral("secret"));
    // The click starts a login that has not finished when quit is triggered. The form is then
    // destroyed with the login half done, and the test passes if that completes.
    form.btLogin->click();
    form.actQuit->trigger();
    EXPECT_EQ(fQuits, 1);
    fForm.reset();  // the engine goes with its login half done
    SUCCEED();
}

TEST_F(MainFormTest, QuitDuringAReconnectCountdown)
{
    ASSERT_TRUE(LogIn());
    TQuorvixClient& c = *fForm->QuorvixClient;
    c.SetAutoConnect(true);
    // A 30-second interval keeps the countdown on screen long enough to be seen.
    c.SetAutoConnectInterval(30);
    // The server goes away: the window counts down to a reconnect.
    const auto sessions = fServer->Sessions();
    for (TStandinSession* session : sessions)
        session->Close(QStringLiteral("server restart"));
    // The login-state label shows the countdown text once every server session is closed.
    ASSERT_TRUE(qxtest::WaitFor([&] { return fForm->lblLoginState->text().contains(QStringLiteral("秒后重新建立连接")); }));
    // QuitForUpdate during the countdown quits once, and the window can still be destroyed
    // afterwards.
    fForm->QuitForUpdate();
    EXPECT_EQ(fQuits, 1);
    fForm.reset();
}

TEST_F(MainFormTest, SessionEndLogsOutAndQuitsWithoutAsking)
{
    ASSERT_TRUE(LogIn());
    fChat.SetOpen(1);
    // Ending the system session quits without the confirmation question, even with a chat window
    // open, and logs out on the server.
    fForm->QueryEndSession();
    ASSERT_TRUE(qxtest::WaitFor([&] { return fQuits == 1; }));
    EXPECT_EQ(fForm->QuitQuestion(), nullptr);
    EXPECT_FALSE(fForm->QuorvixClient->Connected());
    EXPECT_TRUE(qxtest::WaitFor([&] { return fServer->Sessions().empty(); }));
}

TEST_F(MainFormTest, SuspendLogsOut)
{
    ASSERT_TRUE(LogIn());
    // Suspend only disconnects; the program keeps running.
    fForm->PowerSuspend();
    EXPECT_FALSE(fForm->QuorvixClient->Connected());
    EXPECT_EQ(fQuits, 0);  // suspend only logs out
}

// The messenger answers "who is logged in" over the channel; with nobody logged in it says nothing.
TEST_F(MainFormTest, LoginQueryIsAnsweredWithPidAndLogin)
{
    TMainForm& form = Form();
    // The form's channel is opened so that messages sent to MessengerWindowClass reach it.
    ASSERT_TRUE(form.OpenChannel(true));
    const QString asker = QStringLiteral("QX2010.QX2011.Asker");
    TCopyDataChannel channel;
    // The asker listens under its own name. That name is the query's text, which tells the form
    // where to answer.
    ASSERT_TRUE(channel.Listen(asker, true));
    QList<QPair<int, QString>> answers;
    QObject::connect(&channel, &TCopyDataChannel::CopyDataReceived,
                     [&](int code, const QString& text) { answers.append({code, text}); });
    ASSERT_TRUE(TCopyDataChannel::Send(MessengerWindowClass, WM_QUERYIMLOGIN, asker));
    // A marker behind the query shows that the query was handled (and not answered).
    ASSERT_TRUE(TCopyDataChannel::Send(MessengerWindowClass, CopyDataShowMainForm, QString()));
    ASSERT_TRUE(qxtest::WaitFor([&] { return form.isVisible(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(answers.isEmpty());

    ASSERT_TRUE(LogIn());
    ASSERT_TRUE(TCopyDataChannel::Send(MessengerWindowClass, WM_QUERYIMLOGIN, asker));
    ASSERT_TRUE(qxtest::WaitFor([&] { return !answers.isEmpty(); }));
    EXPECT_EQ(answers.first().first, WM_QUERYIMLOGIN);
    // The answer is the process id, a newline and the login name.
    EXPECT_EQ(answers.first().second, QString::number(QCoreApplication::applicationPid()) + QStringLiteral("\n10001"));
}

TEST_F(MainFormTest, ShownWindowTellsTheBrowserItsColourAndAsksForCredentials)
{
    TCopyDataChannel browser;
    ASSERT_TRUE(browser.Listen(BrowserWindowClass, true));
    QList<QPair<int, QString>> got;
    QObject::connect(&browser, &TCopyDataChannel::CopyDataReceived,
                     [&](int code, const QString& text) { got.append({code, text}); });
    TMainForm& form = Form();
    // The colour is set before show(). The browser first receives it as decimal text, then a
    // credentials request with empty text.
    form.UIMainColor = 0x123456;
    form.show();
    ASSERT_TRUE(qxtest::WaitFor([&] { return got.size() >= 2; }));
    EXPECT_EQ(got.at(0), (QPair<int, QString>{CopyDataUIColor, QString::number(0x123456)}));
    EXPECT_EQ(got.at(1), (QPair<int, QString>{CopyDataAskCredentials, QString()}));
}

TEST_F(MainFormTest, QuitForUpdateFromTheBrowserNeedsNoAnswer)
{
    ASSERT_TRUE(LogIn());
    fChat.SetOpen(1);
    TMainForm& form = Form();
    ASSERT_TRUE(form.OpenChannel(true));
    // A quit-for-update sent over the channel asks no question, frees the chat windows and
    // disconnects. It also closes the channel, so MessengerWindowClass no longer exists.
    ASSERT_TRUE(TCopyDataChannel::Send(MessengerWindowClass, CopyDataQuitForUpdate, QString()));
    ASSERT_TRUE(qxtest::WaitFor([&] { return fQuits == 1; }));
    EXPECT_EQ(form.QuitQuestion(), nullptr);
    EXPECT_EQ(fChat.Calls, QStringList{QStringLiteral("FreeAllTalkingForms")});
    EXPECT_FALSE(form.QuorvixClient->Connected());
    EXPECT_FALSE(TCopyDataChannel::Exists(MessengerWindowClass));
}

TEST_F(MainFormTest, FailedHostQueryTellsTheUserAndKeepsThePanel)
{
    TMainForm& form = Form();
    form.show();
    // The state label is shown by hand so that its hiding can be seen.
    form.lblGetServerHostState->show();
    form.WMGetServerHostFailed();
    EXPECT_FALSE(form.lblGetServerHostState->isVisible());
    auto* box = form.findChild<QMessageBox*>(QStringLiteral("HostQueryFailedBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("网络故障，请重新登录！"));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("提示"));
    // After the failed host query the window stays on the logout panel, with a box saying why.
    EXPECT_EQ(form.pnlAll->currentWidget(), form.pnlLogout);
    box->button(QMessageBox::Ok)->click();
}

}  // namespace

// The item is found by its caption in the tools submenu. It is disabled before login and enabled
// after. ChatHost keeps a single manager window, and a second trigger returns the same one.
TEST_F(MainFormTest, TheFaceManagerIsInTheToolsMenuWhileLoggedIn)
{
    TMainForm& form = Form();
    auto* tools = form.ppMenu->findChild<QMenu*>(QStringLiteral("miTools"));
    ASSERT_NE(tools, nullptr);
    QAction* item = nullptr;
    for (QAction* a : tools->actions())
        if (a->text() == QStringLiteral("管理自定义表情(&I)..."))
            item = a;
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isEnabled());
    ASSERT_TRUE(LogIn());
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    TCustomFacesManagerForm* manager = form.ChatHost().CustomFacesManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(qxtest::WaitFor([&] { return manager->isVisible(); }));
    // A second choice brings the same window forward.
    item->trigger();
    EXPECT_EQ(form.ChatHost().CustomFacesManager(), manager);
}

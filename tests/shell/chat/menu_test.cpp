// The main menu and the work area's buttons with the real dialogs: each
// window opens once, the browser's service pages go to a running browser or
// start it, the desktop programs, the filter's cancel button and the
// browser's chat and add-friend requests.
#include "ChatFixture.h"

#include "suite/about/AboutForm.h"
#include "chat/capture/CopyScreenForm.h"
#include "suite/about/IMAboutForm.h"
#include "chat/dialogs/ContactDialogs.h"
#include "chat/dialogs/groups/GroupManagerForm.h"
#include "chat/dialogs/options/OptionsForm.h"
#include "chat/dialogs/requests/AddFriendForm.h"
#include "chat/dialogs/search/SearchForm.h"
#include "chat/dialogs/search/SearchTeamForm.h"
#include "chat/manager/MessagesManagerForm.h"
#include "ui/controls/QuorvixRichEdit.h"
#include "platform/CopyDataChannel.h"
#include "platform/IniFile.h"
#include "suite/config/UserSettings.h"
#include "suite/links/GXProcessMessages.h"
#include "suite/links/GXUtils.h"
#include "ui/contacts/QuorvixContacterListView.h"
#include "ui/contacts/QuorvixContacterTreeView.h"
#include "ui/controls/QuorvixNavigater.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QToolButton>

namespace {

// A program that writes its arguments, one a line, into a file.
QString WriteRecorder(const QString& path, const QString& record)
{
    // Open with WriteOnly truncates, so each call writes a fresh script; the script itself appends
    // one line per argument to the record with >>, so lines pile up across runs until the record
    // file is removed.
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '%1'\n")
                .arg(record)
                .toUtf8());
    f.close();
    // Owner read, write and execute are set so the script can be started as a program by its path
    // or through PATH.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

class MenuTest : public ChatTest {
protected:
    // The newest box of the menu's actions: its text; it must be on top when asked; it goes.
    QString TakeMessage(bool topmost)
    {
        // TakeMessage looks for the box by its object name under fForm; if the wait ends without
        // one, it returns "<no box>" so the caller's comparison fails with readable text rather
        // than a null dereference.
        QMessageBox* box = nullptr;
        qxtest::WaitFor([&] {
            box = fForm->findChild<QMessageBox*>(QStringLiteral("MenuMessageBox"));
            return box != nullptr;
        });
        if (!box)
            return QStringLiteral("<no box>");
        EXPECT_EQ(box->windowTitle(), QStringLiteral("提示"));
        // The box's text is streamed on failure so a wrong on-top flag names the message it came
        // with.
        EXPECT_EQ(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint), topmost) << qPrintable(box->text());
        const QString text = box->text();
        // Deleting the box keeps the next findChild by the same name from finding this one again.
        delete box;
        return text;
    }
};

}  // namespace

TEST_F(MenuTest, MenuAndButtonsOpenEachWindowOnceAndModalOnesDoNotReenter)
{
    TMainForm& form = Alice();
    // Visible actions only, the "所有服务" entry skipped and separators written as "-", so the
    // comparison fixes both the entries and their order.
    QStringList captions;
    for (QAction* a : form.ppMenu->actions())
        if (a->isVisible() && a->text() != QStringLiteral("所有服务"))
            captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(captions, (QStringList{QStringLiteral("工具(&T)"), QStringLiteral("系统设置(&S)"), QStringLiteral("-"),
                                     QStringLiteral("修改密码(&P)..."), QStringLiteral("更改用户(&U)"),
                                     QStringLiteral("-"), QStringLiteral("帮助(&H)..."), QStringLiteral("退出(&X)")}));

    QTest::mouseClick(form.btnMenu, Qt::LeftButton);
    ASSERT_TRUE(qxtest::WaitFor([&] { return form.ppMenu->isVisible(); }));
    // Its corner on the button's, unless the screen's bottom pushes it up.
    const QPoint corner = form.btnMenu->mapToGlobal(QPoint(0, 0));
    // QRect::bottom() is one less than top plus height, hence the +1; with a button top at 700, a
    // screen bottom edge of 768 and a menu 200 high, the menu lands at min(700, 568) = 568.
    const int bottom = form.screen()->availableGeometry().bottom() + 1;
    EXPECT_EQ(form.ppMenu->pos(), QPoint(corner.x(), std::min(corner.y(), bottom - form.ppMenu->height())));
    form.ppMenu->hide();

    // Options: the second opening neither opens another nor turns the page.
    QTest::mouseClick(form.spbSysSet, Qt::LeftButton);
    // TContactDialogs keeps the open options window and returns null when none is open.
    TContactDialogs* dialogs = fWindows.ContactDialogs();
    ASSERT_NE(dialogs->OptionsWindow(), nullptr);
    TOptionsForm* options = dialogs->OptionsWindow();
    EXPECT_EQ(options->StartPage, 0);
    EXPECT_TRUE(options->isModal());
    // A second request while the window is open must return the same window on the same page; the
    // count of 1 shows no second one was made.
    form.actConnectSet->trigger();
    EXPECT_EQ(dialogs->OptionsWindow(), options);
    EXPECT_EQ(options->StartPage, 0);
    EXPECT_EQ(OpenWindows<TOptionsForm>(), 1);
    options->close();
    // The next trigger must find no window open, or it would reuse this one and its page.
    ASSERT_TRUE(qxtest::WaitFor([&] { return dialogs->OptionsWindow() == nullptr; }));
    // Each action opens a fresh window on its own page: 0 for the personal settings, 5 for the
    // connection settings.
    const std::pair<QAction*, int> pages[] = {{form.actPersonalSet, 0}, {form.actConnectSet, 5}};
    for (const auto& [action, page] : pages) {
        action->trigger();
        ASSERT_NE(dialogs->OptionsWindow(), nullptr) << qPrintable(action->text());
        EXPECT_EQ(dialogs->OptionsWindow()->StartPage, page);
        dialogs->OptionsWindow()->close();
        ASSERT_TRUE(qxtest::WaitFor([&] { return dialogs->OptionsWindow() == nullptr; }));
    }
    // The login panel's network link leads to the same page (checked once logged out below).

    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(form.spbFindContact, Qt::LeftButton);
        QTest::mouseClick(form.spbFindTeam, Qt::LeftButton);
        QTest::mouseClick(form.spbMessageM, Qt::LeftButton);
        form.actGroupManager->trigger();
        form.actAbout->trigger();
        form.A2->trigger();
    }
    EXPECT_EQ(OpenWindows<TSearchForm>(), 1);
    EXPECT_EQ(OpenWindows<TSearchTeamForm>(), 1);
    EXPECT_EQ(OpenWindows<TMessagesManagerForm>(), 1);
    EXPECT_EQ(OpenWindows<TGroupManagerForm>(), 1);
    EXPECT_EQ(OpenWindows<TAboutForm>(), 1);
    EXPECT_EQ(OpenWindows<TIMAboutForm>(), 1);
    ASSERT_NE(form.AboutWindow(), nullptr);
    EXPECT_TRUE(form.AboutWindow()->isModal());
    form.AboutWindow()->close();
    ASSERT_TRUE(qxtest::WaitFor([&] { return form.AboutWindow() == nullptr; }));
    // Once closed, the same action opens a new About window.
    form.actAbout->trigger();
    EXPECT_NE(form.AboutWindow(), nullptr);  // closed, it opens again
    form.AboutWindow()->close();
    form.IMAboutWindow()->close();

    // The network link on the login panel is only shown when logged out, so the check waits for
    // both.
    form.actLogoutExecute();
    ASSERT_TRUE(qxtest::WaitFor([&] { return !form.IsLoggedIn() && form.lblNetworkConfig->isVisible(); }));
    // The signal is emitted directly instead of clicking; page 5 is the same page actConnectSet
    // opens.
    form.lblNetworkConfig->linkActivated(QStringLiteral("#"));
    ASSERT_NE(dialogs->OptionsWindow(), nullptr);
    EXPECT_EQ(dialogs->OptionsWindow()->StartPage, 5);
    dialogs->OptionsWindow()->close();
}

TEST_F(MenuTest, ServicePagesGoToARunningBrowserElseStartItWithTheAddress)
{
    TMainForm& form = Alice();
    const QString record = fTemp.path() + QStringLiteral("/browser-args");
    // The recorder stands in for the browser under fRoot, so starting the browser leaves its
    // arguments in the record.
    WriteRecorder(fRoot + QStringLiteral("QXExplorer"), record);
    const QString hostConfig = fRoot + QStringLiteral("HostConfig");
    const QString base = fWeb->BaseURL();
    WriteIniString(hostConfig, QStringLiteral("LoginHosts"), QStringLiteral("ModifyInforHost"),
                   base + QStringLiteral("/modifyinfo.aspx"));
    WriteIniString(hostConfig, QStringLiteral("WebHost"), QStringLiteral("OnlineHelp"), base + QStringLiteral("/help.aspx"));
    WriteIniString(hostConfig, QStringLiteral("WebHost"), QStringLiteral("Feedback"), base + QStringLiteral("/feedback.aspx"));

    struct TCase {
        QAction* action;
        int code;
        QString page;
        QString title;  // what the stand-in's page shows
        bool addressSent;  // rule 1 sends the address, rule 2 only the code
    };
    // Each case pairs an action with the code it sends to a running browser and the page address
    // used when none runs.
    const TCase cases[] = {
        {form.actChangePass, CopyDataShowModifyUser, QStringLiteral("/modifyinfo.aspx"), QStringLiteral("修改密码和个人资料"), false},
        {form.H5, CopyDataShowHelp, QStringLiteral("/help.aspx"), QStringLiteral("使用帮助"), false},
        {form.Q2, CopyDataOpenUrlFront, QStringLiteral("/feedback.aspx"), QStringLiteral("反馈问题"), true},
    };
    QNetworkAccessManager web;
    for (const TCase& c : cases) {
        // Removing the record first lets the wait see only what this trigger wrote.
        QFile::remove(record);
        c.action->trigger();
        // Waiting for the newline avoids reading a line the script is still writing; the expected
        // content is exactly one argument, the full address.
        ASSERT_TRUE(qxtest::WaitFor([&] { return qxtest::ReadFileBytes(record).contains('\n'); }))
            << qPrintable(c.action->text());
        EXPECT_EQ(QString::fromUtf8(qxtest::ReadFileBytes(record)), base + c.page + QLatin1Char('\n'));
        // The stand-in serves the page the browser is started with.
        QNetworkReply* reply = web.get(QNetworkRequest(QUrl(base + c.page)));
        ASSERT_TRUE(qxtest::WaitFor([&] { return reply->isFinished(); }));
        EXPECT_TRUE(QString::fromUtf8(reply->readAll()).contains(QStringLiteral("<title>") + c.title));
        reply->deleteLater();
    }

    // With a browser running: the code goes there and the ini is not read.
    WriteIniString(hostConfig, QStringLiteral("LoginHosts"), QStringLiteral("ModifyInforHost"), QString());
    TCopyDataChannel browser;
    // Listening under BrowserWindowClass makes this channel the running browser the form looks
    // for.
    ASSERT_TRUE(browser.Listen(BrowserWindowClass, true));
    QList<QPair<int, QString>> received;
    QObject::connect(&browser, &TCopyDataChannel::CopyDataReceived, &browser,
                     [&](int code, const QString& text) { received.append({code, text}); });
    QFile::remove(record);
    for (const TCase& c : cases)
        c.action->trigger();
    // The three messages arrive in the order the actions were triggered, which the indices below
    // depend on.
    ASSERT_TRUE(qxtest::WaitFor([&] { return received.size() == 3; }));
    EXPECT_EQ(received[0], qMakePair(int(CopyDataShowModifyUser), QString()));
    EXPECT_EQ(received[1], qMakePair(int(CopyDataShowHelp), QString()));
    EXPECT_EQ(received[2], qMakePair(int(CopyDataOpenUrlFront), base + QStringLiteral("/feedback.aspx")));
    // No record means the recorder was never started, and no message box was raised either.
    EXPECT_FALSE(QFile::exists(record));
    EXPECT_EQ(fForm->findChild<QMessageBox*>(QStringLiteral("MenuMessageBox")), nullptr);
    // Closing the channel leaves no running browser for the last step.
    browser.Close();

    // No browser and no address: the user is told, nothing starts.
    form.actChangePass->trigger();
    EXPECT_TRUE(TakeMessage(false).contains(QStringLiteral("HostConfig")));
    EXPECT_FALSE(QFile::exists(record));
}

TEST_F(MenuTest, DesktopProgramsStartOrTheUserIsToldWhatIsMissing)
{
    TMainForm& form = Alice();
    // The bin folder is put first on PATH so the recorders named xdg-open and sound-settings are
    // found before any others.
    const QString bin = fTemp.path() + QStringLiteral("/bin");
    QDir().mkpath(bin);
    const QString record = fTemp.path() + QStringLiteral("/opened");
    WriteRecorder(bin + QStringLiteral("/xdg-open"), record);
    WriteRecorder(bin + QStringLiteral("/sound-settings"), record);
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin) + ':' + oldPath);

    // The received-files folder, as one argument, created when it went missing.
    const QString folder = form.UserConfig->ReceiveFile.RecvFileDir;
    ASSERT_FALSE(folder.isEmpty());
    // Removing the folder makes the action create it again before opening it.
    QDir(folder).removeRecursively();
    form.actOpenRecvFileDir->trigger();
    EXPECT_TRUE(qxtest::WaitFor([&] { return qxtest::ReadFileBytes(record).contains('\n'); }));
    // A single line holding the whole folder path shows it was passed as one argument.
    EXPECT_EQ(QString::fromUtf8(qxtest::ReadFileBytes(record)), folder + QLatin1Char('\n'));
    EXPECT_TRUE(QDir(folder).exists());

    QFile::remove(record);
    // The program is looked up by name on PATH, so the recorder in bin is what starts.
    form.AVSetProgram = QStringLiteral("sound-settings");
    form.actAVSet->trigger();
    EXPECT_TRUE(qxtest::WaitFor([&] { return QFile::exists(record); }));
    // A name found nowhere on PATH makes the form tell the user, in a box that is not on top.
    form.AVSetProgram = QStringLiteral("qx-no-such-sound-program");
    form.actAVSet->trigger();
    EXPECT_TRUE(TakeMessage(false).contains(QStringLiteral("没有安装音频设置程序")));

    // The help topics do nothing at all.
    const int before = QApplication::topLevelWidgets().size();
    form.actHelp->trigger();
    EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
    // PATH is set back so later tests find the real programs.
    qputenv("PATH", oldPath);
}

TEST_F(MenuTest, CancelFilterShowsTheGreyHintAndTheContactPage)
{
    TMainForm& form = Alice();
    // The friends page index is kept to check the cancel button returns to it.
    const int friendsPage = form.navForContacters->ActiveGroupIndex();
    EXPECT_FALSE(form.spbCancelFilter->isVisible());
    form.edFilterKeyword->setFocus();
    // Typing into the filter starts the search, shows the cancel button and moves the navigator
    // off the friends page.
    QTest::keyClicks(form.edFilterKeyword, QStringLiteral("Bo"));
    ASSERT_TRUE(form.Searching);
    EXPECT_TRUE(form.spbCancelFilter->isVisible());
    EXPECT_NE(form.navForContacters->ActiveGroupIndex(), friendsPage);

    QTest::mouseClick(form.spbCancelFilter, Qt::LeftButton);
    EXPECT_FALSE(form.Searching);
    EXPECT_EQ(form.edFilterKeyword->text(), QStringLiteral("查找联系人..."));
    // The grey (0x80, 0x80, 0x80) text colour marks the hint as a hint rather than typed text.
    EXPECT_EQ(form.edFilterKeyword->palette().color(QPalette::Text), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(form.navForContacters->ActiveGroupIndex(), friendsPage);
    // Focus may sit on the navigator itself, on one of its children, or nowhere.
    EXPECT_TRUE(form.navForContacters->hasFocus() || QApplication::focusWidget() == nullptr ||
                form.navForContacters->isAncestorOf(QApplication::focusWidget()));
    EXPECT_FALSE(form.spbCancelFilter->isVisible());
}

TEST_F(MenuTest, BrowserChatAndAddFriendRequestsFollowTheFriendList)
{
    TMainForm& form = Alice();
    // A friend: the chat window opens.
    form.WMCopyData(CopyDataChatWith, QStringLiteral("10002"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return WindowOf(QStringLiteral("10002")) != nullptr; }));

    struct TCase {
        int code;
        QString login;
        QString message;
    };
    // Requests naming alice's own login or an existing friend are refused, each with a box on top.
    const TCase cases[] = {
        {CopyDataChatWith, QStringLiteral("10001"), QStringLiteral("对不起，当前不支持与自己发起会话。")},
        {CopyDataAddFriend, QStringLiteral("10001"), QStringLiteral("对不起，当前不支持加自己为好友。")},
        {CopyDataAddFriend, QStringLiteral("10003"), QStringLiteral("用户10003已经是您的好友。")},
    };
    for (const TCase& c : cases) {
        form.WMCopyData(c.code, c.login);
        EXPECT_EQ(TakeMessage(true), c.message) << c.code << " " << qPrintable(c.login);
    }

    // Someone who is no friend: asked first; Yes opens the add-friend request.
    fStore->AddAccount([] {
        TAccountStore::Account a;
        a.Login = QStringLiteral("10009");
        a.DisplayName = QStringLiteral("Dan");
        return a;
    }(), QStringLiteral("pw"));
    form.WMCopyData(CopyDataChatWith, QStringLiteral("10009"));
    // No wait here: the question box already exists when WMCopyData returns.
    QMessageBox* ask = form.findChild<QMessageBox*>(QStringLiteral("MenuMessageBox"));
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->text(), QStringLiteral("用户10009还不是您的好友，是否加为好友？"));
    // The QPointer turns null once the box is deleted after Yes.
    QPointer<QMessageBox> asked(ask);
    ask->button(QMessageBox::Yes)->click();
    ASSERT_TRUE(qxtest::WaitFor([&] { return asked.isNull(); }));
    EXPECT_TRUE(qxtest::WaitFor([] { return OpenWindows<TAddFriendForm>() == 1; }));
    // A direct add-friend request for the same login asks nothing; at least one request window is
    // open.
    form.WMCopyData(CopyDataAddFriend, QStringLiteral("10009"));
    EXPECT_TRUE(qxtest::WaitFor([] { return OpenWindows<TAddFriendForm>() >= 1; }));
    EXPECT_EQ(form.findChild<QMessageBox*>(QStringLiteral("MenuMessageBox")), nullptr);

    // Logging out with a chat window open raises a question, answered with Ok.
    form.actLogoutExecute();  // the chat window is open: it asks first
    auto* logout = form.findChild<QMessageBox*>(QStringLiteral("LogoutQuestion"));
    ASSERT_NE(logout, nullptr);
    logout->button(QMessageBox::Ok)->click();
    ASSERT_TRUE(qxtest::WaitFor([&] { return !form.IsLoggedIn(); }));
    // Once logged out, both kinds of request are refused with a box on top.
    form.WMCopyData(CopyDataChatWith, QStringLiteral("10002"));
    EXPECT_EQ(TakeMessage(true), QStringLiteral("请先登录后才能发消息！"));
    form.WMCopyData(CopyDataAddFriend, QStringLiteral("10002"));
    EXPECT_EQ(TakeMessage(true), QStringLiteral("请先登录后才能加好友！"));
}

TEST_F(MenuTest, ViewKeyOpensTheNewestUnreadChatAndScreenKeyOpensOneCapture)
{
    TMainForm& form = Alice();
    TQuorvixClient& bob = Engine(QStringLiteral("10002"));
    ASSERT_TRUE(AliceSeesOnline(QStringLiteral("10002")));
    Send(bob, QStringLiteral("10001"), QStringLiteral("看这里"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return form.ChatHost().Unread().Contains(QStringLiteral("10002")); }));

    // In front with a message waiting: the key opens the conversation instead of hiding the window.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.ViewMsgHotKeyPressed();
    TTalkingForm* chat = nullptr;
    ASSERT_TRUE(qxtest::WaitFor([&] { return (chat = WindowOf(QStringLiteral("10002"))) != nullptr; }));
    EXPECT_TRUE(DisplayShows(chat, QStringLiteral("看这里")));
    EXPECT_FALSE(form.MainFormHidden);

    // The capture goes to the chat window used last; a second press opens no second capture.
    chat->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(chat));
    form.ScreenHotKeyPressed();
    // Instance holds the single capture form; a second press must return the same one.
    TCopyScreenForm* capture = TCopyScreenForm::Instance();
    ASSERT_NE(capture, nullptr);
    form.ScreenHotKeyPressed();
    EXPECT_EQ(TCopyScreenForm::Instance(), capture);
    EXPECT_EQ(OpenWindows<TCopyScreenForm>(), 1);
    // The selection lands as a picture in that chat window's input.
    ASSERT_FALSE(chat->RichEdInputer()->toHtml().contains(QStringLiteral("<img")));
    // Pressing at (50, 40), moving in two steps and releasing at (150, 120) selects a 100 by 80
    // area.
    QTest::mousePress(capture, Qt::LeftButton, {}, QPoint(50, 40));
    QTest::mouseMove(capture, QPoint(100, 80));
    QTest::mouseMove(capture, QPoint(150, 120));
    QTest::mouseRelease(capture, Qt::LeftButton, {}, QPoint(150, 120));
    // Sending the selection puts it into the chat input as an <img> and then closes the capture,
    // so Instance returns to null.
    capture->SendSelection();
    EXPECT_TRUE(qxtest::WaitFor([&] { return chat->RichEdInputer()->toHtml().contains(QStringLiteral("<img")); }));
    EXPECT_TRUE(qxtest::WaitFor([] { return TCopyScreenForm::Instance() == nullptr; }));
}

TEST_F(MenuTest, FlashOnOnlineNeverReachesStrangersBlacklistOrLatestContacts)
{
    TMainForm& form = Alice();
    // These three list views must never flash a caption when a contact comes online.
    const QStringList never{TMainForm::LVStrangers, TMainForm::LVBlacklists, TMainForm::LVLatests};
    ASSERT_NE(form.FindContactListView(TMainForm::LVLatests), nullptr);
    // On, off, then on again, so a value left over from the previous round would show up.
    for (const bool value : {true, false, true}) {
        form.ApplyFlashCaptionOnOnline(value);
        // List views follow the value except the three above; tree views always follow it.
        for (const auto& [caption, view] : form.ContactListViews)
            EXPECT_EQ(view->FlashCaptionOnOnline, value && !never.contains(caption)) << qPrintable(caption);
        for (const auto& [caption, tree] : form.ContactTreeViews)
            EXPECT_EQ(tree->FlashCaptionOnOnline, value) << qPrintable(caption);
    }
}

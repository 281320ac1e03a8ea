// The main window's copy-data and protocol commands, login state, update road,
// favourites and posters, against the stand-in and a messenger peer.
#include "WindowFixture.h"
#include "support/WindowCheck.h"

#include "browser/main/TitleBar.h"
#include "browser/nav/Navigation.h"
#include "browser/services/ShareLogs.h"
#include "browser/services/WebRequest.h"
#include "engine/crypto/AesCipher.h"
#include "browser/tabs/GXWebPage.h"
#include "browser/tabs/WebBrowserPage.h"
#include "suite/links/GXProcessMessages.h"
#include "suite/links/GXUtils.h"
#include "suite/links/WebParams.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QComboBox>
#include <QToolButton>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTest>
#include <QWebEnginePage>
#include <zlib.h>

namespace {

QString Cmd(const QString& fields)
{
    return QStringLiteral("gxbrowserprotocol://") + fields;
}

QStringList Addresses(TGXFrmMain& w)
{
    QStringList list;
    for (TGXWebBrowserPage* p : w.Pages())
        list << p->CurrentAddress();
    return list;
}

}  // namespace

TEST_F(ServicesWindowTest, MessengerSessionLogsInAndOut)
{
    StartMessengerPeer();
    MakeWindow();
    WriteIniString(fRoot + "UserHostConfig", "OnlineCommentHost", "WebNoteHost", "http://notes.example/");
    WriteIniString(fRoot + "UserHostConfig", "OnlineCommentHost", "CommentViewBaseHost", "http://view.example/");
    fMain->OpenUrlInTab(fWeb->BaseURL() + "/second", true, false);
    FromMessenger(CopyDataAskCredentials);  // nobody logged in: nothing goes out
    FromMessenger(CopyDataUserId, "10001");
    FromMessenger(CopyDataPassword, "demo");
    FromMessenger(CopyDataDisplayName, QStringLiteral("演示一"));
    FromMessenger(CopyDataHeadImage, "ABC.JPG");
    FromMessenger(CopyDataOtherIMAccounts, "a#b#c");
    FromMessenger(CopyDataFavoritesFlag, "0");
    EXPECT_TRUE(fMain->IsLoggedIn());
    EXPECT_EQ(fMain->MnItemLogin->text(), QStringLiteral("用户登录"));
    EXPECT_EQ(fMain->acLogin->toolTip(), QStringLiteral("用户演示一(10001)已登录"));
    EXPECT_EQ(fMain->imgHead->toolTip(), QStringLiteral("演示一\n\r用户(10001)已登录"));
    EXPECT_TRUE(fMain->imgHead->property("defaultPicture").toBool());  // the file is missing
    EXPECT_EQ(fMain->Hosts.WebNoteHost, "http://notes.example/");
    // The pages already open take the user's hosts; a missing ad host is blank again.
    ASSERT_EQ(fMain->Pages().size(), 2);
    for (TGXWebBrowserPage* page : fMain->Pages()) {
        EXPECT_EQ(page->CommentViewBaseHost, "http://view.example/");
        EXPECT_EQ(page->OnlineAdHost, "about:blank");
    }
    EXPECT_EQ(fMain->OtherIMAccounts, "a#b#c");
    EXPECT_EQ(fMain->IsFav, 0);
    // The screen is narrower than the first start's window: the online panel
    // gives way rather than lying past the right edge; with room it is back.
    const QStringList unseen = qxtest::UnseenControls(fMain.get());
    EXPECT_TRUE(unseen.isEmpty()) << unseen.join(QLatin1Char('\n')).toStdString();
    fMain->showNormal();
    fMain->resize(1300, 700);
    EXPECT_TRUE(Wait([&] { return fMain->pnlOnline->isVisible(); })) << fMain->width();
    EXPECT_EQ(qxtest::UnseenControls(fMain.get()), QStringList());
    // A 1024-pixel screen: the bottom bar's last links give way rather than
    // holding the window wider, and come back with room.
    fMain->resize(1010, 700);
    EXPECT_TRUE(Wait([&] { return fMain->width() == 1010 && !fMain->tbnYue->isVisible(); })) << fMain->width();
    EXPECT_EQ(qxtest::UnseenControls(fMain.get()), QStringList());
    fMain->resize(1300, 700);
    EXPECT_TRUE(Wait([&] { return fMain->tbnYue->isVisible(); }));

    FromMessenger(CopyDataAskCredentials);
    ASSERT_TRUE(WaitReceived(2));
    EXPECT_EQ(Received()[0], std::make_pair(CopyDataFavoritesState, QStringLiteral("1")));  // isfav 0: no download
    EXPECT_EQ(Received()[1], std::make_pair(CopyDataCredentials, QStringLiteral("userid=10001@psw=demo@")));

    FromMessenger(CopyDataLogout);
    EXPECT_FALSE(fMain->IsLoggedIn());
    EXPECT_EQ(fMain->MnItemLogin->text(), QStringLiteral("用户登录(&L)"));
    EXPECT_EQ(fMain->imgHead->toolTip(), QStringLiteral("当前没有用户登录"));
    EXPECT_EQ(fMain->OtherIMAccounts, "a#b#c");  // kept across a log-out
}

TEST_F(ServicesWindowTest, PendingRequestReachesTheMessengerOnceAfterItLogsIn)
{
    MakeWindow();
    LogIn();
    // Two requests while the messenger starts: only the second is kept.
    FromMessenger(CopyDataProtocolCommand, Cmd("action=1@userid=20002@"));
    FromMessenger(CopyDataProtocolCommand, Cmd("action=2@userid=30003@"));
    EXPECT_EQ(fMessengerStarts, 2);
    EXPECT_EQ(fMain->PendingRequest.Code, CopyDataChatWith);
    StartMessengerPeer();
    FromMessenger(CopyDataFlushPending);
    FromMessenger(CopyDataFlushPending);
    FromMessenger(CopyDataAskCredentials);  // a marker after whatever the flushes sent
    ASSERT_TRUE(WaitReceived(2));
    EXPECT_EQ(Received()[0], std::make_pair(CopyDataChatWith, QStringLiteral("30003")));
    EXPECT_EQ(Received()[1].first, CopyDataCredentials);

    // A log-out drops a waiting recommendation.
    fPeer->Close();
    fMain->CurrentPage()->Navigate(fWeb->BaseURL() + "/page");
    FromMessenger(CopyDataProtocolCommand, Cmd("action=8@"));
    EXPECT_EQ(fMain->PendingRequest.Code, CopyDataRecommendPage);
    EXPECT_TRUE(fMain->PendingRequest.Text.endsWith(fWeb->BaseURL() + "/page"));
    FromMessenger(CopyDataLogout);
    EXPECT_FALSE(fMain->PendingRequest.IsPending());
}

TEST_F(ServicesWindowTest, LoggedOutRequestsWarnAndOfferTheMessenger)
{
    StartMessengerPeer();
    MakeWindow();
    FromMessenger(CopyDataProtocolCommand, Cmd("action=1@userid=20002@"));
    ASSERT_TRUE(WaitBox(QStringLiteral("登录之后才能加好友！")));
    EXPECT_EQ(Box()->windowTitle(), QStringLiteral("提示"));
    ASSERT_TRUE(WaitReceived(1));
    EXPECT_EQ(Received()[0].first, CopyDataShowMainForm);
    Answer(QMessageBox::Ok);

    FromMessenger(CopyDataProtocolCommand, Cmd("action=5@userid=55555@"));
    ASSERT_TRUE(WaitBox(QStringLiteral("系统繁忙，注册失败，请重新注册！55555")));
    Answer(QMessageBox::Ok);

    FromMessenger(CopyDataProtocolCommand, Cmd("action=8@"));
    ASSERT_TRUE(WaitBox(QStringLiteral("要登录后才能推荐，是否登录？")));
    Answer(QMessageBox::Yes);
    ASSERT_TRUE(WaitReceived(2));
    EXPECT_EQ(Received()[1], std::make_pair(CopyDataLoginAs, QString()));
}

TEST_F(ServicesWindowTest, OpeningCommandsOpenOnlyWebAddresses)
{
    MakeWindow();
    const QString page = fWeb->BaseURL() + "/a";
    const struct {
        QString command;
        bool opens;
    } cases[] = {
        {Cmd("action=13@url=" + page + "@"), true},
        {Cmd("action=13@url=javascript:alert(1)@"), false},
        {Cmd("action=13@url=file:///etc/passwd@"), false},
        {Cmd("url=" + page + "@"), false},
        {Cmd("action=6@url=" + page + "@"), false},
        {Cmd("action=18@url=" + page + "@"), false},
        {Cmd("action=x@url=" + page + "@"), false},
    };
    for (const auto& c : cases) {
        fMain->acCloseAllPages->trigger();
        FromMessenger(CopyDataProtocolCommand, c.command);
        EXPECT_EQ(Addresses(*fMain).contains(page), c.opens) << c.command.toStdString();
        EXPECT_EQ(fMain->Pages().size(), 1) << c.command.toStdString();  // the blank tab is reused
    }
}

// A forwarded start brings the running browser to the front whatever it
// carries, a protocol command as much as an address or nothing.
TEST_F(ServicesWindowTest, ForwardedStartsBringTheWindowToTheFront)
{
    MakeWindow();
    const QString page = fWeb->BaseURL() + "/a";
    for (const auto& [code, text] : {std::pair{CopyDataProtocolCommand, Cmd("action=13@url=" + page + "@")},
                                     std::pair{CopyDataProtocolCommand, Cmd("action=6@")}, std::pair{9001, page},
                                     std::pair{9009, QString()}}) {
        fMain->showMinimized();
        ASSERT_TRUE(Wait([&] { return fMain->isMinimized(); }, 5000));
        FromMessenger(code, text);
        EXPECT_FALSE(fMain->isMinimized()) << code << ' ' << text.toStdString();
        EXPECT_TRUE(fMain->isVisible());
    }
}

// A vote on its way disables both vote actions (and their buttons); a second
// vote, from them or from a page's command, posts nothing until it came back.
TEST_F(ServicesWindowTest, OneVotePostsAtATime)
{
    StartMessengerPeer();
    MakeWindow();
    LogIn();
    const QString page = fWeb->BaseURL() + "/page?vote=1";
    fMain->CurrentPage()->Navigate(page);
    ASSERT_TRUE(Wait([&] { return fMain->CurrentPage()->CurrentAddress() == page; }));
    EXPECT_TRUE(fMain->acDing->isEnabled());
    fWeb->HoldPostReplies();
    auto* ding = fMain->findChild<QToolButton*>("btnDing");
    ASSERT_NE(ding, nullptr);
    fMain->acDing->trigger();
    // Counted by path: the page's share post may be held beside the vote.
    ASSERT_TRUE(Wait([&] { return Posts().count("/suport") == 1; }));
    EXPECT_FALSE(fMain->acDing->isEnabled());
    EXPECT_FALSE(fMain->acCai->isEnabled());
    EXPECT_FALSE(ding->isEnabled());
    EXPECT_EQ(fMain->pnlSupportHint->text(), QStringLiteral("正在顶……"));
    fMain->acCai->trigger();
    fMain->acDing->trigger();
    fMain->ProtocolCommandFromPage(Cmd("action=4@"), fMain->CurrentPage());
    fMain->ProtocolCommandFromPage(Cmd("action=3@"), fMain->CurrentPage());
    EXPECT_FALSE(Wait([&] { return Posts().count("/suport") > 1 || Posts().count("/unsuport") > 0; }, 1000));
    EXPECT_EQ(Box(), nullptr);
    fWeb->ReleasePostReplies();
    ASSERT_TRUE(Wait([&] { return fMain->pnlSupportHint->text() == QStringLiteral("您已顶TA一次！"); }));
    EXPECT_TRUE(fMain->acDing->isEnabled());
    EXPECT_TRUE(fMain->acCai->isEnabled());
    EXPECT_EQ(Posts().count("/suport"), 1) << Posts().constData();
    EXPECT_EQ(Posts().count("/unsuport"), 0);
}

// A page's policy passed the command at the press; by the time it arrives
// the user may have switched tabs.
TEST_F(ServicesWindowTest, PageCommandsRunOnlyForTheCurrentTab)
{
    MakeWindow();
    TGXWebBrowserPage* first = fMain->CurrentPage();
    first->Navigate(fWeb->BaseURL() + "/first");
    TGXWebBrowserPage* second = fMain->OpenUrlInTab(fWeb->BaseURL() + "/second", true, false);
    fMain->ActivateTab(first, first->TabButton);
    const QString target = fWeb->BaseURL() + "/target";
    const QString open = Cmd("action=13@url=" + target + "@");

    fMain->ProtocolCommandFromPage(open, second);
    EXPECT_FALSE(Addresses(*fMain).contains(target));

    fMain->ActivateTab(second, second->TabButton);
    fMain->ProtocolCommandFromPage(open, second);
    EXPECT_TRUE(Addresses(*fMain).contains(target));

    fMain->ActivateTab(second, second->TabButton);
    fMain->ProtocolCommandFromPage(Cmd("action=16@url=" + fWeb->BaseURL() + "/about?@"), second);
    EXPECT_TRUE(Addresses(*fMain).contains(fWeb->BaseURL() + "/about?url=" + EncodeUrlParam(fWeb->BaseURL() + "/second")
                                           + "&title="))
        << Addresses(*fMain).join(' ').toStdString();
}

// A page may put any amount into a field; the messenger drops a frame over
// the channel's limit together with everything after it.
TEST_F(ServicesWindowTest, OversizedFieldsStayHome)
{
    StartMessengerPeer();
    MakeWindow();
    LogIn();
    const int before = int(Received().size());
    fMain->ProtocolCommandFromPage(Cmd("action=1@userid=" + QString(100 * 1024, u'7') + "@"), fMain->CurrentPage());
    fMain->ProtocolCommandFromPage(Cmd("action=1@userid=10002@"), fMain->CurrentPage());
    ASSERT_TRUE(WaitReceived(before + 1));
    const auto received = Received();
    EXPECT_EQ(received.back(), std::make_pair(int(CopyDataAddFriend), QString("10002")));
    for (int i = before; i < int(received.size()); ++i)
        EXPECT_LT(received[i].second.size(), TCopyDataChannel::MaxFrameBytes) << received[i].first;
    EXPECT_TRUE(qxtest::ReadFileBytes(fRoot + "Logs.txt").contains("copy-data 9007 to the messenger refused"))
        << qxtest::ReadFileBytes(fRoot + "Logs.txt").toStdString();
}

// 9021 from the messenger opens the help page in front; a page's "write a
// comment" puts the caret in the comment box.
TEST_F(ServicesWindowTest, HelpFromTheMessengerAndTheCommentBoxFromAPage)
{
    const QString help = fWeb->BaseURL() + "/help.htm";
    WriteIniString(fRoot + "HostConfig", "WebHost", "OnlineHelp", help);
    MakeWindow();
    fMain->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fMain.get()));
    FromMessenger(CopyDataShowHelp);
    EXPECT_EQ(fMain->CurrentPage()->CurrentAddress(), help);
    EXPECT_EQ(fMain->Pages().size(), 1);  // the blank tab took it

    fMain->cbURL->setFocus();
    TGXWebBrowserPage* page = fMain->CurrentPage();
    fMain->ProtocolCommandFromPage(Cmd("action=9@"), page);
    EXPECT_TRUE(Wait([&] { return fMain->memoComment->hasFocus(); }, 5000));
}

// The main menu's login and register items and the bottom bar's messenger button.
TEST_F(ServicesWindowTest, LoginEntriesOfTheMenuAndTheBottomBar)
{
    MakeWindow();
    QMenu* menu = fMain->Nav->pmMainMenu;
    ASSERT_TRUE(menu->actions().contains(fMain->MnItemLogin));
    ASSERT_TRUE(menu->actions().contains(fMain->acResiter));
    EXPECT_EQ(fMain->MnItemLogin->text(), QStringLiteral("用户登录(&L)"));
    EXPECT_EQ(fMain->acResiter->text(), QStringLiteral("注册账户(&R)"));
    fMain->acResiter->trigger();
    EXPECT_EQ(fMain->CurrentPage()->CurrentAddress(), fWeb->BaseURL() + "/register.aspx");

    // Without a messenger the bottom-bar button starts it; with one it shows it.
    ASSERT_NE(fMain->btnLogin, nullptr);
    EXPECT_EQ(fMain->btnLogin->toolTip(), QStringLiteral("启动翠鸣聊聊"));
    EXPECT_TRUE(fMain->btnLogin->isVisible());
    QTest::mouseClick(fMain->btnLogin, Qt::LeftButton);
    EXPECT_EQ(fMessengerStarts, 1);
    StartMessengerPeer();
    QTest::mouseClick(fMain->btnLogin, Qt::LeftButton);
    ASSERT_TRUE(WaitReceived(1));
    EXPECT_EQ(Received()[0].first, CopyDataShowMainForm);
    EXPECT_EQ(fMessengerStarts, 1);
    // The menu item asks the running messenger too, instead of a dialog.
    fMain->MnItemLogin->trigger();
    ASSERT_TRUE(WaitReceived(2));
    EXPECT_EQ(Received()[1].first, CopyDataShowMainForm);
}

TEST_F(ServicesWindowTest, FavouriteItemsAndOtherIMLinks)
{
    MakeWindow();
    const QString title = QString(25, u'中');
    FromMessenger(CopyDataProtocolCommand, Cmd("action=17@url=http://a.example/@title=" + title + "@"));
    FromMessenger(CopyDataProtocolCommand, Cmd("action=17@url=http://b.example/@title=" + title + "@"));
    ASSERT_EQ(fMain->FavoriteMenuMap.size(), 1);
    EXPECT_EQ(fMain->FavoriteMenuMap.first()->text(), QString(10, u'中') + "...");
    EXPECT_EQ(fMain->FavoriteMenuMap.first()->toolTip(), "http://a.example/");

    WriteIniString(fRoot + "GXQM/OtherIMProtocl.ini", "IMs", "QQ", "tencent://message/?uin=%s");
    fMain->LoadOtherIMProtocols();
    const QString cipher = AESEncryptStr(EncodeBase64("12345"), OtherIMKey);
    FromMessenger(CopyDataProtocolCommand, Cmd("action=10@OtherIMid=" + cipher + "@"));
    FromMessenger(CopyDataProtocolCommand, Cmd("action=10@OtherIMid=garbage@"));
    ASSERT_EQ(fExternal.size(), 1u);
    EXPECT_EQ(fExternal[0].toString(), "tencent://message/?uin=12345");
}

TEST_F(ServicesWindowTest, UpdaterThatDoesNotStartKeepsEverythingRunning)
{
    StartMessengerPeer();
    MakeWindow();
    fMain->CurrentPage()->Navigate(fWeb->BaseURL() + "/one");
    fMain->OpenUrlInTab("about:blank", true, false);
    fMain->OpenUrlInTab(fWeb->BaseURL() + "/two", true, false);
    fMain->WMUpdateChecked(2);
    ASSERT_TRUE(WaitBox(QStringLiteral("您有新版本可以升级，升级后将拥有最新的功能！\n\r是否马上升级？")));
    Answer(QMessageBox::Yes);
    EXPECT_EQ(fUpdaterCalls, 1);
    ASSERT_TRUE(WaitBox(QStringLiteral("无法启动升级程序 QXUpdate，请重新安装翠鸣或稍后再试。")));
    Answer(QMessageBox::Ok);
    EXPECT_TRUE(fMain->isVisible());
    FromMessenger(CopyDataAskCredentials);
    LogIn();
    FromMessenger(CopyDataAskCredentials);
    ASSERT_TRUE(WaitReceived(1));
    EXPECT_EQ(Received()[0].first, CopyDataCredentials);  // no 9019 went out before

    fUpdaterStarts = true;
    WriteIniString(fRoot + "Update/Session.ini", "MustUpdate", "Default", "1");
    fMain->WMUpdateChecked(2);
    ASSERT_TRUE(WaitBox(QStringLiteral("对不起，您的翠鸣必须升级到最新版本才能继续使用！")));
    EXPECT_EQ(Box()->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));  // no choice
    Answer(QMessageBox::Ok);
    ASSERT_TRUE(WaitReceived(2));
    EXPECT_EQ(Received()[1], std::make_pair(CopyDataQuitForUpdate, QString()));
    EXPECT_FALSE(fMain->isVisible());
    EXPECT_EQ(qxtest::ReadFileBytes(fRoot + "RURLSAUpdate"),
              (fWeb->BaseURL() + "/one\r\n" + fWeb->BaseURL() + "/two\r\n").toUtf8());
}

TEST_F(ServicesWindowTest, RestoreAfterUpdateReopensTabsAndTheUpdatePage)
{
    MakeWindow();
    const QString base = fWeb->BaseURL();
    ASSERT_TRUE(qxtest::WriteFileBytes(fRoot + "RURLSAUpdate", (base + "/one\r\n\r\n" + base + "/two\r\n").toUtf8()));
    fMain->OpenUrlInTab(base + "/old", true, false);
    FromMessenger(CopyDataAfterUpdate, "afterautoupdate**gx**");
    EXPECT_EQ(Addresses(*fMain), (QStringList{base + "/one", base + "/two", base + "/update.htm"}));

    QFile::remove(fRoot + "RURLSAUpdate");
    FromMessenger(CopyDataAfterUpdate, "afterautoupdate**gx**");
    EXPECT_EQ(Addresses(*fMain).last(), base + "/update.htm");
    EXPECT_EQ(Addresses(*fMain).size(), 2);  // the blank tab and the update page
}

TEST_F(ServicesWindowTest, UpdateChecksAgainstTheStandin)
{
    MakeWindow();
    // Manual check, same version.
    fMain->StartUpdateCheck(true);
    ASSERT_TRUE(WaitBox(QStringLiteral("您的版本是最新的，不需要升级！")));
    Answer(QMessageBox::Ok);
    // Failures: the manual check says so, the automatic one stays silent.
    fWeb->SetFault(TStandinWebService::TFault::ServerError);
    fMain->StartUpdateCheck(false);
    fMain->StartUpdateCheck(true);
    ASSERT_TRUE(WaitBox(QStringLiteral("检测失败，请检查网络设置！")));
    Answer(QMessageBox::Ok);
    EXPECT_FALSE(Wait([&] { return Box() != nullptr; }, 500));
    // A new version.
    fWeb->SetFault(TStandinWebService::TFault::None);
    fWeb->SetBrowserVersion("2.2", false);
    fMain->StartUpdateCheck(false);
    ASSERT_TRUE(WaitBox(QStringLiteral("您有新版本可以升级，升级后将拥有最新的功能！\n\r是否马上升级？")));
    Answer(QMessageBox::No);
    EXPECT_EQ(fUpdaterCalls, 0);
    // No address at all.
    WriteIniString(fRoot + "HostConfig", "Hosts", "UpdateSessionFile", "");
    fMain->StartUpdateCheck(true);
    ASSERT_TRUE(WaitBox(QStringLiteral("检测失败，请检查网络设置！")));
}

namespace {

QByteArray Zlib(const QByteArray& data)
{
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.constData()),
              uLong(data.size()), Z_DEFAULT_COMPRESSION);
    out.resize(qsizetype(size));
    return out;
}

}  // namespace

TEST_F(ServicesWindowTest, FavouritesRoundTripAndBadDownloadsKeepTheFile)
{
    MakeWindow();
    LogIn();
    QSignalSpy changed(fMain.get(), &TGXFrmMain::NetworkFavoritesChanged);
    const QString bookmarks = fRoot + "Extensions/10001/GXBookMarks.htm";
    const QByteArray mine = "<!DOCTYPE NETSCAPE-Bookmark-file-1><DL><DT><A HREF=\"http://a/\">甲</A></DL>";
    // The service holds no file for the user yet: the upload says so, and
    // after it the user has one.
    FromMessenger(CopyDataFavoritesFlag, "0");
    QDir().mkpath(fRoot + "Extensions/10001");
    ASSERT_TRUE(qxtest::WriteFileBytes(bookmarks, mine));
    fMain->UploadNetworkFavorites();
    ASSERT_TRUE(Wait([&] { return changed.size() == 1; }));
    EXPECT_TRUE(changed[0][0].toBool());
    EXPECT_EQ(fWeb->FavoritesStream("10001"), Zlib(mine));
    EXPECT_EQ(fWeb->UploadedFavoritesFlag("10001"), "0");
    EXPECT_EQ(fMain->IsFav, 1);
    fMain->UploadNetworkFavorites();
    ASSERT_TRUE(Wait([&] { return changed.size() == 2; }));
    EXPECT_EQ(fWeb->UploadedFavoritesFlag("10001"), "1");
    changed.removeFirst();

    ASSERT_TRUE(QFile::remove(bookmarks));
    FromMessenger(CopyDataFavoritesFlag, "1");
    ASSERT_TRUE(Wait([&] { return changed.size() == 2; }));
    EXPECT_TRUE(changed[1][0].toBool());
    EXPECT_EQ(qxtest::ReadFileBytes(bookmarks), mine);

    using F = TStandinWebService::TFault;
    for (const F fault : {F::NotZlib, F::TruncatedZlib, F::ServerError, F::HugeBody}) {
        fWeb->SetFault(fault);
        const qsizetype before = changed.size();
        FromMessenger(CopyDataFavoritesFlag, "1");
        ASSERT_TRUE(Wait([&] { return changed.size() == before + 1; }, 60000)) << int(fault);
        EXPECT_FALSE(changed.last()[0].toBool()) << int(fault);
        ASSERT_NE(Box(), nullptr);
        Answer(QMessageBox::No);
        EXPECT_EQ(qxtest::ReadFileBytes(bookmarks), mine) << int(fault);
    }
    // A result for someone else changes nothing.
    fMain->WMFavoritesDownloaded(true, "20002");
    EXPECT_EQ(changed.size(), 6);
}

// Share browsing: every page reached is shared once a day, without a word to the user.
TEST_F(ServicesWindowTest, ShareBrowsingPostsEachPageReachedOncePerDay)
{
    StartMessengerPeer();
    MakeWindow();
    LogIn();
    TGXWebBrowserPage* tab = fMain->CurrentPage();
    tab->ShareMode = true;
    const QString hall = fWeb->BaseURL() + "/comments/", notes = fWeb->BaseURL() + "/notes/",
                  welcome = fWeb->BaseURL() + "/fun.htm";
    auto shares = [&](const QString& address) { return Posts().count(("\"Data\":\"" + address + "\"").toUtf8()); };
    for (const QString& address : {hall, notes}) {
        // The page loads first (slow when the machine's cores are busy); then its
        // share waits for the service as long as the browser's own request does.
        QSignalSpy reached(tab->WebPage(), &QWebEnginePage::loadFinished);
        tab->Navigate(address);
        ASSERT_TRUE(Wait([&] { return !reached.isEmpty(); }, 120000)) << address.toStdString();
        ASSERT_TRUE(Wait([&] { return IsUrlSharedToday(fRoot, "10001", address); }, 2 * TWebRequest::ReadTimeout))
            << address.toStdString() << Posts().constData();
    }
    EXPECT_TRUE(Posts().contains("\"path\":\"/onlineadd.aspx\"")) << Posts().constData();
    // Back to the first page: its title differs from the last one shared, so the
    // page asks (its last shared title turns), and the window finds it in today's log.
    const QString lastShared = tab->LastSharedTitle;
    tab->Navigate(hall);
    ASSERT_TRUE(Wait([&] { return tab->LastSharedTitle != lastShared; }));
    QCoreApplication::sendPostedEvents();
    // The service's own account pages are never shared.
    const QString signUp = fWeb->BaseURL() + "/register.aspx";
    QSignalSpy loaded(tab->WebPage(), &QWebEnginePage::loadFinished);
    tab->Navigate(signUp);
    ASSERT_TRUE(Wait([&] { return !loaded.isEmpty() && tab->GetLocationURL() == signUp; }));
    tab->Navigate(welcome);
    ASSERT_TRUE(Wait([&] { return IsUrlSharedToday(fRoot, "10001", welcome); }));
    EXPECT_EQ(shares(signUp), 0);
    EXPECT_EQ(shares(hall), 1);
    EXPECT_EQ(shares(notes), 1);
    EXPECT_EQ(shares(welcome), 1);
    EXPECT_EQ(Box(), nullptr);
}

TEST_F(ServicesWindowTest, SharesReachTheServiceOncePerDayAndCommentsFreeTheBar)
{
    WriteIniString(fRoot + "UserHostConfig", "OnlineCommentHost", "WebNoteHost", fWeb->BaseURL() + "/notes/");
    StartMessengerPeer();
    MakeWindow();
    LogIn();
    const QString page = fWeb->BaseURL() + "/page?x=1";
    fMain->CurrentPage()->ShareMode = false;  // the button alone, not share browsing
    fMain->CurrentPage()->Navigate(page);
    fMain->SharePage();
    ASSERT_TRUE(Wait([&] { return IsUrlSharedToday(fRoot, "10001", page); }));
    EXPECT_TRUE(Posts().contains("\"path\":\"/onlineadd.aspx\"")) << Posts().constData();
    EXPECT_TRUE(Posts().contains(("\"Data\":\"" + page + "\"").toUtf8()));
    fMain->SharePage();
    ASSERT_TRUE(WaitBox(QStringLiteral("您今天已经分享过这个网页了！")));
    Answer(QMessageBox::Ok);
    EXPECT_EQ(Posts().count("/onlineadd.aspx"), 1);

    QSignalSpy posted(fMain.get(), &TGXFrmMain::CommentPostFinished);
    const auto comment = [&](const QString& text) {
        fMain->memoComment->setPlainText(text);
        fMain->acAddComment->trigger();
    };
    fWeb->SetFault(TStandinWebService::TFault::ServerError);
    comment(QStringLiteral("好文"));
    EXPECT_TRUE(fMain->CommentPosting);
    ASSERT_TRUE(Wait([&] { return posted.size() == 1; }));
    EXPECT_FALSE(posted[0][0].toBool());
    EXPECT_FALSE(fMain->CommentPosting);
    fWeb->SetFault(TStandinWebService::TFault::None);
    // Comment sharing is off for a new installation: the followers hear nothing.
    comment(QStringLiteral("好文"));
    ASSERT_TRUE(Wait([&] { return posted.size() == 2; }));
    EXPECT_TRUE(posted[1][0].toBool());
    EXPECT_TRUE(Posts().contains(QStringLiteral("\"Data\":\"好文\"").toUtf8()));
    // Switched on in the options: the next comment is announced with its page.
    WriteIniString(fRoot + "Extensions/CommentShareConfig", "CommentShare", "Default", "1");
    fMain->LoadSettings();
    const QString title = fMain->CurrentPage()->PageTitle;  // as the comment was posted
    comment(QStringLiteral("再评"));
    ASSERT_TRUE(Wait([&] { return posted.size() == 3; }));
    ASSERT_TRUE(WaitReceived(1));
    EXPECT_EQ(Received()[0].first, CopyDataCommentNotice);
    EXPECT_EQ(Received()[0].second, QStringLiteral("4AAE-BD2F您的好友演示一对网页“") + title
                                        + QStringLiteral("”发表了新的评论，赶紧去看看吧：") + page);
    // A note is never announced.
    fMain->memoComment->setPlainText(QStringLiteral("笔记"));
    fMain->acAddWebNote->trigger();
    ASSERT_TRUE(Wait([&] { return posted.size() == 4; }));
    EXPECT_TRUE(posted[3][0].toBool());
        EXPECT_FALSE(Wait([&] { return Received().size() > 1; }, 500));

    fMain->VotePage(true);
    ASSERT_TRUE(Wait([&] { return IsUrlSupported(fRoot, "10001", page); }));
    fMain->VotePage(false);  // already voted: refused here, nothing more is sent
    ASSERT_TRUE(WaitBox(QStringLiteral("您已经评价过了，欢迎下次再来！")));
    Answer(QMessageBox::Ok);
    EXPECT_FALSE(Wait([&] { return Posts().contains("/unsuport"); }, 500));
}

TEST_F(ServicesWindowTest, ClosingWhileLoggedInWithoutMessengerSignsOutFirst)
{
    MakeWindow();
    fMain->SignOutWaitMs = 120000;  // only the answer can close it within the wait below
    LogIn();
    QSignalSpy closed(fMain.get(), &TGXFrmMain::WindowClosed);
    EXPECT_FALSE(fMain->close());
    EXPECT_FALSE(fMain->isVisible());  // gone for the user at once
    EXPECT_TRUE(fMain->SigningOutOnClose());
    ASSERT_TRUE(fMain->CookieWebBrowser);
    EXPECT_TRUE(fMain->CookieWebBrowser->requestedUrl().query().startsWith("action=0&UserID=10001&"))
        << fMain->CookieWebBrowser->requestedUrl().toString().toStdString();
    ASSERT_TRUE(Wait([&] { return closed.size() == 1; }, 60000));
    EXPECT_FALSE(fMain->SigningOutOnClose());
}

TEST_F(ServicesWindowTest, SignOutOnCloseGivesUpAfterThreeSeconds)
{
    QTcpServer silent;  // accepts and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    WriteIniString(fRoot + "HostConfig", "LoginHosts", "WebCookiesHost",
                   QString("http://127.0.0.1:%1/cookie").arg(silent.serverPort()));
    MakeWindow();
    LogIn();
    QSignalSpy closed(fMain.get(), &TGXFrmMain::WindowClosed);
    QElapsedTimer clock;
    clock.start();
    fMain->close();
    ASSERT_TRUE(Wait([&] { return closed.size() == 1; }, 15000));
    EXPECT_GE(clock.elapsed(), 2900);
}

TEST_F(ServicesWindowTest, ClosingWithTheMessengerRunningLeavesTheSignOutToIt)
{
    StartMessengerPeer();
    MakeWindow();
    LogIn();
    QSignalSpy closed(fMain.get(), &TGXFrmMain::WindowClosed);
    EXPECT_TRUE(fMain->close());
    EXPECT_EQ(closed.size(), 1);
    EXPECT_FALSE(fMain->CookieWebBrowser && fMain->CookieWebBrowser->requestedUrl().query().startsWith("action=0"));
}

TEST_F(ServicesWindowTest, ShowingTakesTheSkinColourAndAsksTheMessenger)
{
    ASSERT_TRUE(qxtest::WriteFileBytes(fRoot + "GXQM/StyleConfig.XML",
                                       "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n"
                                       "<Config><SkinName Value=\"x\"/><UIMainColor Value=\"255\"/></Config>"));
    StartMessengerPeer();
    MakeWindow();
    EXPECT_EQ(fMain->UIMainColor, 255);  // red: the low byte
    EXPECT_EQ(fMain->tbarTitle->Tint, QColor(255, 0, 0));
    ASSERT_EQ(fShowMessages.size(), 2u);
    EXPECT_EQ(fShowMessages[0], std::make_pair(CopyDataQuerySession, QString()));
    EXPECT_EQ(fShowMessages[1], std::make_pair(CopyDataQueryUIColor, QString()));

    // The messenger's answer re-tints; a text that is no number changes nothing.
    FromMessenger(CopyDataUIColor, QString::number(0xFF0000));
    EXPECT_EQ(fMain->tbarTitle->Tint, QColor(0, 0, 255));
    FromMessenger(CopyDataUIColor, "blue");
    EXPECT_EQ(fMain->UIMainColor, 0xFF0000);
}

TEST_F(ServicesWindowTest, WithoutStyleFileTheSkinKeepsItsColours)
{
    ASSERT_TRUE(qxtest::WriteFileBytes(fRoot + "GXQM/StyleConfig.XML", "<Config><UIMainColor/></Config>"));
    MakeWindow();
    EXPECT_EQ(fMain->UIMainColor, -1);
    EXPECT_FALSE(fMain->tbarTitle->Tint.isValid());
}

TEST_F(ServicesWindowTest, HeadPictureFramesUnderTheMouseAndOpensTheLoginMenu)
{
    MakeWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fMain.get()));
    QLabel* head = fMain->imgHead;
    ASSERT_TRUE(head->isVisible());
    EXPECT_FALSE(head->pixmap().isNull());  // the default offline head
    EXPECT_LT(head->mapTo(fMain.get(), QPoint(0, 0)).x(), 60);  // at the window's left

    QTest::mouseMove(head, QPoint(20, 20));
    ASSERT_TRUE(Wait([&] { return fMain->imgHeadBorder->property("hoverFrame").toBool(); }, 5000));
    QTest::mouseMove(fMain->tbarTitle, QPoint(300, 5));
    ASSERT_TRUE(Wait([&] { return !fMain->imgHeadBorder->property("hoverFrame").toBool(); }, 5000));

    // Logged in with a head picture on disk: it is shown; a click pops the login menu up.
    QImage picture(44, 44, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    QDir().mkpath(fRoot + "GXQM/Users/10001/HeadImages");
    ASSERT_TRUE(picture.save(fRoot + "GXQM/Users/10001/HeadImages/ABC.png"));
    LogIn();
    FromMessenger(CopyDataHeadImage, "ABC.png");
    EXPECT_FALSE(head->property("defaultPicture").toBool());
    EXPECT_EQ(head->pixmap().toImage().pixelColor(20, 20), QColor(10, 200, 30));
    QTest::mouseClick(head, Qt::LeftButton);
    ASSERT_TRUE(Wait([&] { return fMain->pmLogin->isVisible(); }, 5000));
    fMain->pmLogin->close();
}

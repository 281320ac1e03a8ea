// The main window's link with the messenger and the login state: the
// copy-data commands from the messenger and the login dialog, the protocol
// actions, the user panel and the login menu.
#include "MainFrm.h"

#include "browser/login/GXLoginFrm.h"
#include "browser/nav/Navigation.h"
#include "browser/services/DesktopProtocol.h"
#include "browser/services/ProtocolRules.h"
#include "browser/tabs/BrowserProfile.h"
#include "browser/tabs/WebBrowserPage.h"
#include "suite/links/GXDownLoadHosts.h"
#include "suite/links/GXProcessMessages.h"
#include "suite/links/GXUtils.h"
#include "platform/CopyDataChannel.h"
#include "platform/Logs.h"

#include <QAction>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPixmap>
#include <QTimer>
#include <QToolButton>
#include <QWebEnginePage>

namespace {

// Trims the text before parsing and writes value only when parsing succeeds, so a bad message
// leaves the caller's old value in place: " 12 " sets 12 and returns true, while "12a" returns
// false and leaves value as it was.
bool ReadInteger(const QString& text, int& value)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok)
        value = v;
    return ok;
}

}  // namespace

// Sets up the messenger and login pieces: host settings first, then the start and open hooks, the
// favorites, comment and user panels, the login actions and menu, and finally the login dialog
// factory. The handlers connected here run only when triggered, so the acLogin handler may use
// pmLogin even though pmLogin is created a few lines further down.
void TGXFrmMain::ServicesCreate()
{
    // Only the installed browser is the scheme's handler (not a test holding this window).
    if (QFileInfo(QCoreApplication::applicationFilePath()).fileName() == QLatin1String("QXExplorer"))
        RegisterBrowserProtocolHandler(QCoreApplication::applicationFilePath());
    LoadHostConfig();
    LoadOtherIMProtocols();
    // These are stored as replaceable hooks rather than called directly. RunMessengerFromBrowser
    // treats a false return from StartMessenger as a failed start, and protocol actions 10 and 11
    // open their links through OpenExternal.
    StartMessenger = [this] { return RunMessenger(fFolder); };
    StartUpdaterProgram = [this] { return RunUpdaterProgram(fFolder); };
    OpenExternal = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    pmFav = new QMenu(this);
    FavoritesCreate();
    CommentCreate();
    BuildUserPanel();
    // MnItemLogin only forwards to acLogin, so the menu item, OpenCommunityPage's warning box and
    // protocol actions 14 and 15 all take the same login path.
    MnItemLogin = new QAction(QStringLiteral("用户登录(&L)"), this);
    acLogin = new QAction(this);
    connect(MnItemLogin, &QAction::triggered, acLogin, &QAction::trigger);
    // Chooses one of three routes. A running messenger owns the login, so it is asked to show its
    // main form. Otherwise a logged-in user gets the login menu just below the head image border.
    // Otherwise the dialog opens in mode 0.
    connect(acLogin, &QAction::triggered, this, [this] {
        const TWindowHandle messenger = FindMessengerWindow();
        if (!messenger.isEmpty())
            SendCopyData(messenger, CopyDataShowMainForm, QString());
        else if (IsLoggedIn())
            pmLogin->popup(imgHeadBorder->mapToGlobal(QPoint(0, imgHeadBorder->height())));
        else if (ShowLoginDialog)
            ShowLoginDialog(0);
    });
    pmLogin = new QMenu(this);
    // Switching user opens the dialog in mode 1; the dialog then clears the current session
    // through its LogoutForUserChange hook.
    acChangeUser = pmLogin->addAction(QStringLiteral("切换用户(&C)"), this, [this] {
        if (ShowLoginDialog)
            ShowLoginDialog(1);
    });
    pmLogin->addSeparator();
    acQuitUser = pmLogin->addAction(QStringLiteral("退出登录(&Q)"), this, [this] {
        // The id is copied before Logout because Logout clears UserID, and the web sign-out still
        // needs the old id.
        const QString user = UserID;
        ClearFavoritesJson();
        Logout();
        // With the messenger running, it signs the web pages out itself.
        if (FindMessengerWindow().isEmpty())
            SignOutWebPages(user);
    });
    // Only one login dialog exists at a time. WA_DeleteOnClose frees it when it closes. Its
    // messages go through WMCopyData exactly like the messenger's, and an accepted login asks for
    // the web session cookie.
    ShowLoginDialog = [this](int mode) {
        if (LoginDialogWnd)
            return;  // one login dialog at a time
        auto* dialog = new TGXLoginForm(fFolder, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->LoginMode = mode;
        dialog->SendToMain = [this](int code, const QString& text) { WMCopyData(code, text); };
        dialog->LogoutForUserChange = [this] {
            ClearFavoritesJson();
            Logout();
        };
        dialog->ShowRegister = [this] { WMCopyData(CopyDataShowRegister, QString()); };
        dialog->ShowFindPassword = [this] { WMCopyData(CopyDataShowFindPassword, QString()); };
        connect(dialog, &QDialog::accepted, this, &TGXFrmMain::RequestWebCookie);
        LoginDialogWnd = dialog;
        dialog->Start();
    };
    // The head stays in the logged-out state until a CopyDataUserId message arrives.
    ShowLoggedOutHead();
    // The first activation comes with the first show, also where no window
    // manager ever makes the window active; the steps keep to once a spell.
    QTimer::singleShot(0, this, [this] {
        // The zero-delay timer fires after construction returns to the event loop; if the window
        // is still hidden by then, FormActivate is skipped.
        if (isVisible())
            FormActivate();
    });
}

void TGXFrmMain::SendToMessenger(int code, const QString& text)
{
    // Pages choose these fields; the messenger drops a frame over the limit,
    // and the connection with it, so everything sent after it.
    if (TCopyDataChannel::EncodeFrame(code, text).size() > TCopyDataChannel::MaxFrameBytes) {
        // Nothing is sent for an oversized frame: the refusal is only logged under fFolder, so the
        // connection to the messenger stays usable for later messages.
        AppendLog(QStringLiteral("copy-data %1 to the messenger refused: %2 characters do not fit the %3-byte frame")
                      .arg(code)
                      .arg(text.size())
                      .arg(TCopyDataChannel::MaxFrameBytes),
                  fFolder);
        return;
    }
    SendCopyData(FindMessengerWindow(), code, text);
}

void TGXFrmMain::RunMessengerFromBrowser()
{
    // Does nothing if the messenger is already running. A missing StartMessenger hook also skips
    // silently; only a start that reports failure shows the warning.
    if (!FindMessengerWindow().isEmpty())
        return;
    if (StartMessenger && !StartMessenger())
        ShowBox(QMessageBox::Warning, QStringLiteral("无法启动翠鸣聊聊：找不到 GXQM/QXIM，请重新安装。"),
                QMessageBox::Ok);
}

void TGXFrmMain::ShowOrStartMessenger()
{
    if (!FindMessengerWindow().isEmpty())
        SendToMessenger(CopyDataShowMainForm, QString());
    else
        RunMessengerFromBrowser();
}

// Depends on MnItemLogin from ServicesCreate, so it must run after that. The two entries and a
// separator go in front of whatever was first in the main menu.
void TGXFrmMain::LoginEntriesCreate()
{
    acResiter = new QAction(QStringLiteral("注册账户(&R)"), this);
    connect(acResiter, &QAction::triggered, this, [this] {
        if (!Hosts.RegisterHost.isEmpty())
            OpenUrlInTab(Hosts.RegisterHost, true, true);
    });
    QMenu* menu = Nav->pmMainMenu;
    // On an empty menu value(0) gives null, and both inserts with a null "before" action append at
    // the end instead.
    QAction* first = menu->actions().value(0);
    menu->insertActions(first, {MnItemLogin, acResiter});
    menu->insertSeparator(first);
    if (!pnlBottom)
        return;
    // Inserted at index 0, so it becomes the leftmost widget of the bottom bar; it has no text,
    // and the fixed size matches the picture the skin draws on it.
    btnLogin = new QToolButton(pnlBottom);
    btnLogin->setObjectName(QStringLiteral("btnLogin"));
    btnLogin->setToolTip(QStringLiteral("启动翠鸣聊聊"));
    btnLogin->setFixedSize(24, 22);  // its picture, drawn by the skin
    btnLogin->setAutoRaise(true);
    if (auto* row = qobject_cast<QBoxLayout*>(pnlBottom->layout()))
        row->insertWidget(0, btnLogin);
    connect(btnLogin, &QToolButton::clicked, this, &TGXFrmMain::ShowOrStartMessenger);
}

// Shows a non-blocking box through open() and returns at once. The box deletes itself on close,
// and the optional callback receives the standard button that was clicked.
QMessageBox* TGXFrmMain::ShowBox(int icon, const QString& text, int buttons, std::function<void(int)> then)
{
    auto* box = new QMessageBox(QMessageBox::Icon(icon), QStringLiteral("提示"), text,
                                QMessageBox::StandardButtons(buttons), this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [box, then] {
        if (then)
            then(box->standardButton(box->clickedButton()));
    });
    box->open();
    return box;
}

// Dispatches each copy-data code from the messenger or the login dialog to a single state change;
// unknown codes are ignored. Only the protocol-command and after-update codes are also reported to
// OnUnhandledCommand, and that report comes before they are handled.
void TGXFrmMain::ServiceCopyData(int code, const QString& text)
{
    switch (code) {
    case CopyDataProtocolCommand:
        if (OnUnhandledCommand)
            OnUnhandledCommand(code, text);
        // In front first: a command may send the window down again (action 7).
        ForceForegroundWindow();
        DoProtocolCommand(text, TCommandSource::CommandLine);
        break;
    case CopyDataAfterUpdate:
        if (OnUnhandledCommand)
            OnUnhandledCommand(code, text);
        RestoreAfterUpdate();
        break;
    case CopyDataUserId:
        // The previous user's favorites are cleared before the id changes; UserLoggedIn then
        // updates the menu captions and reloads the per-user hosts.
        ClearFavoritesJson();
        UserID = text;
        UserLoggedIn();
        break;
    case CopyDataHeadImage:
        HeadImageFile = text;
        ShowHeadImage();
        break;
    case CopyDataDisplayName:
        DisplayName = text;
        SetLoginMenuCaption(IsLoggedIn());  // the login hint names the user
        break;
    case CopyDataFavoritesFlag:
        // A non-numeric flag keeps the previous IsFav, but the network favorites are reloaded
        // either way.
        ReadInteger(text, IsFav);
        LoadNetworkFavorites();
        break;
    case CopyDataFavoritesReady:
        // The messenger fetched the file already: show it as a finished download,
        // after this message, for the user logged in now.
        QMetaObject::invokeMethod(this, [this, id = UserID] { WMFavoritesDownloaded(true, id); }, Qt::QueuedConnection);
        break;
    case CopyDataLogout:
        ClearFavoritesJson();
        Logout();
        break;
    case CopyDataShowRegister:
        // Each of these pages opens only when its host is configured, but the window is brought
        // forward in every case.
        if (!Hosts.RegisterHost.isEmpty())
            OpenUrlInTab(Hosts.RegisterHost, true, true);
        ForceForegroundWindow();
        break;
    case CopyDataShowFindPassword:
        if (!Hosts.GetPSWHost.isEmpty())
            OpenUrlInTab(Hosts.GetPSWHost, true, true);
        ForceForegroundWindow();
        break;
    case CopyDataShowModifyUser:
        if (IsLoggedIn() && !Hosts.ModifyInforHost.isEmpty())
            OpenUrlInTab(Hosts.ModifyInforHost + QStringLiteral("?UserID=") + UserID, true, true);
        ForceForegroundWindow();
        break;
    case CopyDataShowHelp:
        Nav->acHelp->trigger();
        ForceForegroundWindow();
        break;
    case CopyDataShowBrowser:
        ForceForegroundWindow();
        break;
    case CopyDataOpenUrlFront:
        if (!text.isEmpty()) {
            OpenUrlInTab(text, true, true);
            ForceForegroundWindow();
        }
        break;
    case CopyDataOtherIMAccounts:
        OtherIMAccounts = text;
        break;
    case CopyDataFlushPending:
        // Sends the single request that actions 1 and 2 parked while the messenger was starting,
        // then clears it so it is sent only once.
        if (PendingRequest.IsPending()) {
            SendToMessenger(PendingRequest.Code, PendingRequest.Text);
            PendingRequest.Clear();
        }
        break;
    case CopyDataAskCredentials:
        // Answers only for a logged-in user, in the form "userid=<id>@psw=<password>@".
        if (IsLoggedIn())
            SendToMessenger(CopyDataCredentials, QStringLiteral("userid=") + UserID + QStringLiteral("@psw=")
                                                     + BrowserLoginPassword + QLatin1Char('@'));
        break;
    case CopyDataPassword:
        BrowserLoginPassword = text;
        break;
    case CopyDataUIColor: {
        int color = 0;
        // Text that is not a number leaves the current color unchanged.
        if (ReadInteger(text, color))
            ApplyUIColor(color);
        break;
    }
    default:
        break;
    }
}

void TGXFrmMain::DoProtocolCommand(const QString& command, TCommandSource source)
{
    // A negative action number means the command did not parse, and the command source can also
    // refuse the action. field returns the value that follows a key in the command text.
    const int action = ProtocolAction(command);
    if (action < 0 || !ProtocolActionAllowed(source))
        return;
    auto field = [&command](const char* key) { return ExtractAfterKey(QLatin1String(key), command); };
    switch (action) {
    case 1:
    // With the messenger running, the request goes to it at once. Otherwise it is parked in
    // PendingRequest, where a newer request replaces an older one, and the messenger is started;
    // the parked request is sent on CopyDataFlushPending. A user who is not logged in gets a
    // warning and the messenger, where they can log in.
    case 2: {
        const int code = action == 1 ? CopyDataAddFriend : CopyDataChatWith;
        if (IsLoggedIn()) {
            if (!FindMessengerWindow().isEmpty()) {
                SendToMessenger(code, field("userid="));
            } else {
                PendingRequest = {code, field("userid=")};
                RunMessengerFromBrowser();
            }
        } else {
            ShowBox(QMessageBox::Warning,
                    action == 1 ? QStringLiteral("登录之后才能加好友！") : QStringLiteral("登录之后才能发消息！"),
                    QMessageBox::Ok);
            ShowOrStartMessenger();
        }
        break;
    }
    case 3:
    case 4:
        VotePage(action == 3);
        break;
    case 5:
        // The current tab closes only when both userid and username came back; otherwise the error
        // box shows the message followed by the userid field, which may be empty.
        if (!field("userid=").isEmpty() && !field("username=").isEmpty()) {
            if (FCurrentPage)
                CloseTab(FCurrentPage, FCurrentTabButton);
        } else {
            ShowBox(QMessageBox::Critical, QStringLiteral("系统繁忙，注册失败，请重新注册！") + field("userid="),
                    QMessageBox::Ok);
        }
        break;
    case 7: {
        // With no userid nothing happens. Otherwise the window is minimized if the messenger is
        // already running, or the messenger is started, and CopyDataLoginAs is sent in both cases.
        const QString id = field("userid=");
        if (id.isEmpty())
            break;
        if (!FindMessengerWindow().isEmpty())
            showMinimized();
        else
            RunMessengerFromBrowser();
        SendToMessenger(CopyDataLoginAs, id);
        break;
    }
    case 8:
        RecommendToFriends();
        break;
    case 9:
        memoComment->setFocus(Qt::OtherFocusReason);
        break;
    case 10:
    case 11:
    case 12: {
        // Each of the three actions picks its own template, and OtherIMLink fills it with the
        // OtherIMid field. An empty link stops here. Action 12 opens in a tab, but only when the
        // link is an openable web address; 10 and 11 are handed to the desktop, and their link is
        // remembered in LastOtherIMLink.
        const QString& linkTemplate =
            action == 10 ? Hosts.QQLinkTemplate : action == 11 ? Hosts.MSNLinkTemplate : Hosts.AliWLinkTemplate;
        const QString link = OtherIMLink(linkTemplate, field("OtherIMid="));
        if (link.isEmpty())
            break;
        if (action == 12) {
            if (IsOpenableWebAddress(link))
                OpenUrlInTab(link, true, true);
        } else {
            // Another program speaks this scheme; the desktop knows which.
            LastOtherIMLink = link;
            if (OpenExternal)
                OpenExternal(QUrl(link));
        }
        break;
    }
    case 13: {
        const QString url = field("url=");
        if (IsOpenableWebAddress(url))
            OpenUrlInTab(url, true, true);
        break;
    }
    case 14:
        // A logged-in user first gets the session cookie requested. A valid url then opens in a
        // tab; with no url, the current page is refreshed if it has an address. A user who is not
        // logged in gets the warning, and closing it starts the login.
        if (IsLoggedIn()) {
            RequestWebCookie();
            const QString url = field("url=");
            if (IsOpenableWebAddress(url))
                OpenUrlInTab(url, true, true);
            else if (url.isEmpty() && FCurrentPage && !FCurrentPage->CurrentAddress().isEmpty())
                acRefresh->trigger();
        } else {
            ShowBox(QMessageBox::Warning, QStringLiteral("请先登录之后才能看您的评论！"), QMessageBox::Ok,
                    [this](int) { acLogin->trigger(); });
        }
        break;
    case 15:
        acLogin->trigger();
        if (FCurrentPage && !FCurrentPage->CurrentAddress().isEmpty())
            acRefresh->trigger();
        break;
    case 16: {
        // Needs a current page and an openable base address. The about page is built from the base
        // plus the current page's address and title.
        const QString base = field("url=");
        if (!FCurrentPage || !IsOpenableWebAddress(base))
            break;
        OpenUrlInTab(AboutPageAddress(base, FCurrentPage->CurrentAddress(), FCurrentPage->PageTitle), true, true);
        break;
    }
    case 17:
        AddFavoriteItem(field("url="), field("title="));
        break;
    default:
        break;  // 0, 6 and unknown numbers do nothing
    }
}

void TGXFrmMain::AddFavoriteItem(const QString& url, const QString& title)
{
    // The key is a backslash plus the lower-cased title, so titles that differ only in case count
    // as the same item: "News" and "news" both give "\news", and the second one is skipped.
    // Invalid addresses are skipped too. The icon is set only if the cached favicon file loads.
    const QString key = (QStringLiteral("\\") + title).toLower();
    if (FavoriteMenuMap.contains(key) || !IsOpenableWebAddress(url))
        return;
    auto* item = new QAction(FavoriteItemCaption(title), pmFav);
    item->setToolTip(url);
    const QString icon = fFolder + QStringLiteral("Cache/") + GetFaviconCacheName(url);
    const QPixmap pixmap(icon);
    if (!pixmap.isNull())
        item->setIcon(QIcon(pixmap));
    connect(item, &QAction::triggered, this, [this, url] { OpenUrlInTab(url, true, true); });
    pmFav->addAction(item);
    FavoriteMenuObjects.emplace_back(item);
    FavoriteMenuMap.insert(key, item);
}

void TGXFrmMain::SetLoginMenuCaption(bool loggedIn)
{
    // Once logged in, the menu text loses its &L accelerator, and acLogin shows the user id, with
    // the display name in its hint.
    MnItemLogin->setText(loggedIn ? QStringLiteral("用户登录") : QStringLiteral("用户登录(&L)"));
    if (loggedIn) {
        acLogin->setText(UserID);
        acLogin->setToolTip(QStringLiteral("用户") + DisplayName + QStringLiteral("(") + UserID + QStringLiteral(")已登录"));
    } else {
        acLogin->setText(QString());
        acLogin->setToolTip(QStringLiteral("网络账号：当前没有用户登录"));
    }
}

void TGXFrmMain::UserLoggedIn()
{
    SetLoginMenuCaption(true);
    LoadUserHostConfig();
}

// Loads the per-user hosts, then copies them into every open page so that pages opened before the
// login see the new hosts.
void TGXFrmMain::LoadUserHostConfig()
{
    Hosts.LoadUserHostConfig(fFolder);
    for (TGXWebBrowserPage* page : Pages())
        CopyHostsToPage(page);
}

// The page gets copies of these values, so a later change to Hosts reaches a page only through
// another call to this method.
void TGXFrmMain::CopyHostsToPage(TGXWebBrowserPage* page) const
{
    page->OnlineAdHost = Hosts.OnlineAdHost;
    page->OnlineViewBaseHost = Hosts.OnlineViewBaseHost;
    page->CommentAdHost = Hosts.CommentAdHost;
    page->CommentViewBaseHost = Hosts.CommentViewBaseHost;
    page->TrustedHosts = {Hosts.RegisterHost, Hosts.GetPSWHost, Hosts.ModifyInforHost};
}

// Clears all per-user state, including the parked messenger request, so a chat asked for by this
// user is never sent on behalf of the next one. It also resets the once-per-spell login offer.
void TGXFrmMain::Logout()
{
    FavoritesJson.clear();
    UserID.clear();
    DisplayName.clear();
    HeadImageFile.clear();
    SetLoginMenuCaption(false);
    PendingRequest.Clear();
    fLoginOfferedThisSpell = false;
    ShowLoggedOutHead();
    FavoritesLoggedOut();
}

void TGXFrmMain::ShowHeadImage()
{
    imgHead->setToolTip(DisplayName + QStringLiteral("\n\r") + QStringLiteral("用户(") + UserID + QStringLiteral(")已登录"));
    const QString file = fFolder + QStringLiteral("GXQM/Users/") + UserID + QStringLiteral("/HeadImages/") + HeadImageFile;
    QPixmap picture;
    if (!HeadImageFile.isEmpty() && QFileInfo::exists(file) && picture.load(file))
        SetHeadPicture(picture.scaled(44, 44, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        SetHeadPicture(QPixmap());
}

void TGXFrmMain::ShowLoggedOutHead()
{
    imgHead->setToolTip(QStringLiteral("当前没有用户登录"));
    SetHeadPicture(QPixmap());
}

void TGXFrmMain::RequestWebCookie()
{
    // The cookie address is the WebCookiesHost key in the LoginHosts section of HostConfig. With
    // no address or no user, nothing is requested; otherwise the executor hands its URL to
    // NavigateCookieBrowser.
    const QString address = ReadIniString(fFolder + QStringLiteral("HostConfig"), QStringLiteral("LoginHosts"),
                                          QStringLiteral("WebCookiesHost"), QString());
    if (address.isEmpty() || UserID.isEmpty())
        return;
    TRequireGetCookieExcuter(UserID, [this](const QUrl& url) { NavigateCookieBrowser(url); }, address,
                             BrowserLoginPassword)
        .Request();
}

bool TGXFrmMain::SignOutWebPages(const QString& userId)
{
    const QString address = ReadIniString(fFolder + QStringLiteral("HostConfig"), QStringLiteral("LoginHosts"),
                                          QStringLiteral("WebCookiesHost"), QString());
    if (address.isEmpty() || userId.isEmpty())
        return false;
    // The result is true whenever a cookie page exists, including one left over from an earlier
    // request, and not only when this request created it.
    TRequireEraserCookieExcuter(userId, [this](const QUrl& url) { NavigateCookieBrowser(url); }, address, QString())
        .Request();
    return CookieWebBrowser != nullptr;
}

bool TGXFrmMain::DeferCloseForSignOut()
{
    // Returning true keeps the window open. While a sign-out is Running, every close attempt is
    // held back. Once the state is Done, or when there is nothing to sign out (no user logged in)
    // or the messenger is running, the close goes ahead.
    if (fCloseSignOut == TCloseSignOut::Running)
        return true;
    if (fCloseSignOut == TCloseSignOut::Done || !IsLoggedIn() || !FindMessengerWindow().isEmpty())
        return false;
    // Done is set first, so if the sign-out below cannot start, the state stays Done and later
    // close attempts pass straight through.
    fCloseSignOut = TCloseSignOut::Done;
    FormClose();  // the saves come first, whatever the sign-out does
    if (!SignOutWebPages(UserID))
        return false;
    fCloseSignOut = TCloseSignOut::Running;
    hide();
    // Whichever comes first, the page's load or the timer, sets Done and calls close(), which
    // re-enters here and returns false. The later of the two finds the state no longer Running and
    // does nothing.
    const auto finish = [this] {
        if (fCloseSignOut != TCloseSignOut::Running)
            return;
        fCloseSignOut = TCloseSignOut::Done;
        close();
    };
    connect(CookieWebBrowser.get(), &QWebEnginePage::loadFinished, this, finish);
    QTimer::singleShot(SignOutWaitMs, Qt::PreciseTimer, this, finish);  // a coarse timer may come 5 % early
    return true;
}

void TGXFrmMain::NavigateCookieBrowser(const QUrl& url)
{
    // A view-less page of the browser's own profile, made afresh for each
    // request, so the pages the user opens carry the session cookie.
    CookieWebBrowser = std::make_unique<QWebEnginePage>(BrowserProfile());
    // Replacing the pointer destroys any earlier cookie page, and with it the loadFinished
    // connection that an earlier sign-out made.
    CookieWebBrowser->load(url);
}

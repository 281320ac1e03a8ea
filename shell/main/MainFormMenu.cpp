// The main menu and the buttons of the work area: options, managers, finders,
// about boxes, the service pages of the browser, the received-files folder,
// the sound settings; and the browser's chat and add-friend requests.
#include "MainForm.h"
#include "MainFormEvents.h"

#include "chat/ChatWindows.h"
#include "suite/about/AboutForm.h"
#include "suite/about/IMAboutForm.h"
#include "chat/dialogs/ContactDialogs.h"
#include "chat/manager/MessagesManagerForm.h"
#include "chat/manager/NoticeWindows.h"
#include "shell/main/MainFormChatHost.h"
#include "engine/core/QuorvixClient.h"
#include "engine/model/ContactModel.h"
#include "engine/model/QuorvixUser.h"
#include "platform/IniFile.h"
#include "platform/Logs.h"
#include "platform/OpenFolder.h"
#include "suite/config/UserSettings.h"
#include "suite/links/GXProcessMessages.h"
#include "suite/links/GXUtils.h"
#include "shell/util/ShellUtils.h"
#include "ui/controls/Panel.h"
#include "ui/lang/QuorvixMultiLanguage.h"
#include "ui/controls/QuorvixNavBar.h"
#include "ui/controls/QuorvixNavigater.h"

#include <QBoxLayout>
#include <algorithm>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QToolButton>

namespace {

// Each action gets an object name as well as a caption. Code can then find it with findChild, the
// way the menu's service list finds its actions by name.
QAction* NewMenuAction(const QString& caption, const char* name, QObject* parent)
{
    auto* a = new QAction(caption, parent);
    a->setObjectName(QLatin1String(name));
    return a;
}

// Bar buttons are flat (auto-raise) and never take focus. Clicking one leaves keyboard focus where
// it was, for example in the filter box or the contact navigator.
QToolButton* NewBarButton(const QString& text, const QString& hint, const char* name, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace

// The popup menu and the menu-bar menus share the same QAction objects. Enabling an action through
// ApplyLoginActions therefore changes every menu and button that shows it. The code uses
// actShowTree, actAlwaysOnTop, actLogout, actQuit, the show-name and head-image actions,
// itmConnection, itmPersonal, mnuTools, mnuHelp, ppChangeStates, navForContacters, fEvents,
// pnlWorkArea and pnlLogout without checking them. All of these must already exist when it runs.
// Only edFilterKeyword is tested for null.
void TMainForm::BuildMainMenu()
{
    actOptions = NewMenuAction(QStringLiteral("选项(&O)..."), "actOptions", this);
    actPersonalSet = NewMenuAction(QStringLiteral("个人资料(&V)..."), "actPersonalSet", this);
    actConnectSet = NewMenuAction(QStringLiteral("网络设置(&C)..."), "actConnectSet", this);
    actFindUsers = NewMenuAction(QStringLiteral("查找/添加好友(&S)..."), "actFindUsers", this);
    actGroupManager = NewMenuAction(QStringLiteral("管理组(&M)..."), "actGroupManager", this);
    actMsgManager = NewMenuAction(QStringLiteral("消息管理器(&H)"), "actMsgManager", this);
    actAbout = NewMenuAction(QStringLiteral("关于(&A)..."), "actAbout", this);
    actChangePass = NewMenuAction(QStringLiteral("更改密码(&P)..."), "actChangePass", this);
    actOpenRecvFileDir = NewMenuAction(QStringLiteral("打开接收的文件(&R)..."), "actOpenRecvFileDir", this);
    actAVSet = NewMenuAction(QStringLiteral("音频视频调节向导(&W)..."), "actAVSet", this);
    actHelp = NewMenuAction(QStringLiteral("帮助主题(&T)..."), "actHelp", this);
    actCustomFacesManager = NewMenuAction(QStringLiteral("管理自定义表情(&I)..."), "actCustomFacesManager", this);
    // The action starts disabled. ApplyLoginActions enables it together with the other session
    // actions once the user is logged in, connected and not registering.
    actCustomFacesManager->setEnabled(false);
    connect(actOptions, &QAction::triggered, this, &TMainForm::actOptionsExecute);
    connect(actPersonalSet, &QAction::triggered, this, &TMainForm::actPersonalSetExecute);
    // The same action is added to the state menu, so it is enabled or disabled in both places at
    // once.
    ppChangeStates->addAction(actPersonalSet);
    connect(actConnectSet, &QAction::triggered, this, &TMainForm::actConnectSetExecute);
    connect(actFindUsers, &QAction::triggered, this, &TMainForm::actFindUsersExecute);
    connect(actGroupManager, &QAction::triggered, this, &TMainForm::actGroupManagerExecute);
    connect(actMsgManager, &QAction::triggered, this, &TMainForm::actMsgManagerExecute);
    connect(actAbout, &QAction::triggered, this, &TMainForm::actAboutExecute);
    connect(actChangePass, &QAction::triggered, this, &TMainForm::actChangePassExecute);
    connect(actOpenRecvFileDir, &QAction::triggered, this, &TMainForm::actOpenRecvFileDirExecute);
    connect(actAVSet, &QAction::triggered, this, &TMainForm::actAVSetExecute);
    connect(actHelp, &QAction::triggered, this, &TMainForm::actHelpExecute);
    connect(actCustomFacesManager, &QAction::triggered, this, &TMainForm::actCustomFacesManagerExecute);

    ppMenu = new QMenu(this);
    ppMenu->setObjectName(QStringLiteral("ppMenu"));
    // The view submenu is filled in, but its own entry is hidden, so it never appears in this
    // popup. Its actions keep their checked and enabled state, and ApplyLoginActions still changes
    // their visibility.
    QMenu* view = ppMenu->addMenu(QStringLiteral("视图(&V)"));
    view->setObjectName(QStringLiteral("N7"));
    view->addActions({actShowLoginName, actShowDisplayName, actShowAllName});
    view->addSeparator();
    view->addActions({actShowBigHeadImage, actShowMiddleHeadImage, actShowSmallHeadImage, actShowNormalHeadImage});
    view->addSeparator();
    view->addActions({actShowRemark, actShowTree});
    view->menuAction()->setVisible(false);
    // This separator is hidden together with the view entry before it.
    ppMenu->addSeparator()->setVisible(false);
    // The service pages' actions belong to the web pages; the submenu lists
    // those that exist and hides itself when there are none.
    QMenu* services = ppMenu->addMenu(QStringLiteral("所有服务"));
    services->setObjectName(QStringLiteral("miAllServices"));
    QMenu* tools = ppMenu->addMenu(QStringLiteral("工具(&T)"));
    tools->setObjectName(QStringLiteral("miTools"));
    tools->addAction(actAlwaysOnTop);
    tools->addAction(actAVSet);
    // The sound-settings entry is added to the tools submenu but hidden. It can still be triggered
    // through the action itself.
    actAVSet->setVisible(false);
    tools->addSeparator();
    // This is a separate menu entry with its own caption that forwards its click to actFindUsers.
    // Because it is not the same object, ApplyLoginActions does not change its enabled state or
    // visibility.
    QAction* findUsers = tools->addAction(QStringLiteral("查找/添加联系人(&S)..."));
    findUsers->setObjectName(QStringLiteral("miFindUsers"));
    connect(findUsers, &QAction::triggered, actFindUsers, &QAction::trigger);
    tools->addAction(actGroupManager);
    tools->addSeparator();
    tools->addAction(actMsgManager);
    tools->addAction(actCustomFacesManager);
    // These popup entries forward to the shared actions: system settings to actOptions, change
    // password to actChangePass, and change user to actLogout.
    QAction* o3 = ppMenu->addAction(QStringLiteral("系统设置(&S)"));
    o3->setObjectName(QStringLiteral("O3"));
    connect(o3, &QAction::triggered, actOptions, &QAction::trigger);
    ppMenu->addSeparator();
    QAction* n33 = ppMenu->addAction(QStringLiteral("修改密码(&P)..."));
    n33->setObjectName(QStringLiteral("N33"));
    connect(n33, &QAction::triggered, actChangePass, &QAction::trigger);
    QAction* n37 = ppMenu->addAction(QStringLiteral("更改用户(&U)"));
    n37->setObjectName(QStringLiteral("N37"));
    connect(n37, &QAction::triggered, actLogout, &QAction::trigger);
    ppMenu->addSeparator();
    QMenu* help = ppMenu->addMenu(QStringLiteral("帮助(&H)..."));
    help->setObjectName(QStringLiteral("miHelp"));
    // H5, Q2 and A2 belong to the help submenu. H5 and Q2 are also added to mnuHelp below, so the
    // same objects appear in both menus.
    H5 = NewMenuAction(QStringLiteral("使用帮助(&H)"), "H5", help);
    Q2 = NewMenuAction(QStringLiteral("反馈问题(&Q)"), "Q2", help);
    A2 = NewMenuAction(QStringLiteral("关于(&A)"), "A2", help);
    help->addActions({H5, Q2, A2});
    connect(H5, &QAction::triggered, this, &TMainForm::H5Click);
    connect(Q2, &QAction::triggered, this, &TMainForm::Q2Click);
    connect(A2, &QAction::triggered, this, &TMainForm::A2Click);
    QAction* n39 = ppMenu->addAction(QStringLiteral("退出(&X)"));
    n39->setObjectName(QStringLiteral("N39"));
    connect(n39, &QAction::triggered, actQuit, &QAction::trigger);
    // The service list is rebuilt each time the popup opens. It takes whichever of the five named
    // actions currently exist anywhere among the form's descendants, because findChild searches
    // recursively. When none exist, the list is empty and its submenu entry is hidden.
    connect(ppMenu, &QMenu::aboutToShow, this, [this, services] {
        services->clear();
        for (const char* name : {"acDH", "acMyComm", "acMyNote", "acCommCenter", "acNoteCenter"})
            if (auto* a = findChild<QAction*>(QLatin1String(name)))
                services->addAction(a);
        // Example: if only acDH and acMyNote are found, the submenu shows those two. If none are
        // found, isEmpty() is true and the submenu entry disappears.
        services->menuAction()->setVisible(!services->isEmpty());
        // The style is applied again on every opening, after the rebuild, so the new entries get
        // it as well.
        StylePopupMenu(ppMenu);
    });

    // The main menu bar's items of the same meaning.
    connect(itmConnection, &QAction::triggered, actConnectSet, &QAction::trigger);
    // The menu bar's connection and personal items forward to the shared actions, so every path
    // leads to the same handlers.
    connect(itmPersonal, &QAction::triggered, actPersonalSet, &QAction::trigger);
    // These are the same action objects as in the popup menu, so the tools menu follows the login
    // state with no extra code.
    mnuTools->addActions({actFindUsers, actGroupManager, actMsgManager, actCustomFacesManager, actOpenRecvFileDir});
    mnuTools->addSeparator();
    mnuTools->addAction(actOptions);
    mnuHelp->addActions({actHelp, H5, Q2, actAbout});

    // The bar at the bottom of the work area.
    auto* bar = new QWidget(pnlWorkArea);
    bar->setObjectName(QStringLiteral("pnlMainButtons"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    btnMenu = NewBarButton(QStringLiteral("菜单"), QStringLiteral("菜单"), "btnMenu", bar);
    spbSysSet = NewBarButton(QStringLiteral("设置"), QStringLiteral("系统设置"), "spbSysSet", bar);
    spbMessageM = NewBarButton(QStringLiteral("消息"), QStringLiteral("消息管理"), "spbMessageM", bar);
    spbFindContact = NewBarButton(QStringLiteral("查找"), QStringLiteral("查找联系人"), "spbFindContact", bar);
    row->addWidget(btnMenu);
    // The stretch pushes the menu button to the left end and the three buttons added after it to
    // the right end.
    row->addStretch(1);
    for (QToolButton* b : {spbSysSet, spbMessageM, spbFindContact})
        row->addWidget(b);
    // Creating and finding teams sit at the right end of the teams page's own bar.
    QWidget* teamsBar = navForContacters->Groups().Bar(3);
    // The tooltip is copied once from the create-team action's text, so fEvents and its
    // actCreateTeam must already exist here.
    spbCreateTeam = NewBarButton(QStringLiteral("建群"), fEvents->actCreateTeam->text(), "spbCreateTeam", teamsBar);
    spbFindTeam = NewBarButton(QStringLiteral("找群"), QStringLiteral("查找/添加群"), "spbFindTeam", teamsBar);
    auto* teamsRow = new QHBoxLayout(teamsBar);
    // Without a size constraint, the layout does not force a minimum size on the bar, whose height
    // the navigator controls.
    teamsRow->setSizeConstraint(QLayout::SetNoConstraint);
    teamsRow->setContentsMargins(0, 1, 2, 1);
    teamsRow->addStretch(1);
    for (QToolButton* b : {spbCreateTeam, spbFindTeam}) {
        // The navigator gives its bars their height; the buttons fit inside it.
        b->setFixedHeight(std::max(12, teamsBar->height() - 2));
        teamsRow->addWidget(b);
    }
    // The create-team button fires the same action used elsewhere, so its enabled state does not
    // follow that action.
    connect(spbCreateTeam, &QToolButton::clicked, fEvents->actCreateTeam, &QAction::trigger);
    if (auto* column = qobject_cast<QBoxLayout*>(pnlWorkArea->layout()))
        column->addWidget(bar);
    // The menu button opens the popup. The other three buttons forward to actOptions,
    // actMsgManager and actFindUsers.
    connect(btnMenu, &QToolButton::clicked, this, &TMainForm::QuorvixSpeedButton3Click);
    connect(spbSysSet, &QToolButton::clicked, actOptions, &QAction::trigger);
    connect(spbMessageM, &QToolButton::clicked, actMsgManager, &QAction::trigger);
    connect(spbFindContact, &QToolButton::clicked, actFindUsers, &QAction::trigger);
    connect(spbFindTeam, &QToolButton::clicked, this, &TMainForm::spbFindTeamClick);

    // The filter box's cancel button shows while a keyword is typed.
    if (edFilterKeyword) {
        // The cancel button is created in the filter edit's parent widget. It is placed right
        // after the edit only if that parent's layout is a QBoxLayout.
        spbCancelFilter = NewBarButton(QStringLiteral("×"), QStringLiteral("取消查找"), "spbCancelFilter",
                                       edFilterKeyword->parentWidget());
        if (auto* filterRow = qobject_cast<QBoxLayout*>(edFilterKeyword->parentWidget()->layout()))
            filterRow->insertWidget(filterRow->indexOf(edFilterKeyword) + 1, spbCancelFilter);
        // The button stays hidden until the first text change. After each change, the Searching
        // member decides whether it is shown.
        spbCancelFilter->hide();
        connect(spbCancelFilter, &QToolButton::clicked, this, &TMainForm::spbCancelFilterClick);
        connect(edFilterKeyword, &QLineEdit::textChanged, this, [this] { spbCancelFilter->setVisible(Searching); });
    }

    // The login panel's network link.
    lblNetworkConfig = new QLabel(pnlLogout);
    lblNetworkConfig->setObjectName(QStringLiteral("lblNetworkConfig"));
    // The link's target is never opened. Activating the link only emits linkActivated, which
    // triggers actConnectSet. The style removes the underline.
    lblNetworkConfig->setText(QStringLiteral("<a href=\"#\" style=\"text-decoration:none\">网络设置</a>"));
    lblNetworkConfig->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    lblNetworkConfig->setCursor(Qt::PointingHandCursor);
    // The link is centred in the login panel's column only when that layout is a QBoxLayout.
    if (auto* column = qobject_cast<QBoxLayout*>(pnlLogout->layout()))
        column->addWidget(lblNetworkConfig, 0, Qt::AlignHCenter);
    connect(lblNetworkConfig, &QLabel::linkActivated, actConnectSet, &QAction::trigger);
}

// With no chat host, the action does nothing.
void TMainForm::actCustomFacesManagerExecute()
{
    if (fChatHost)
        fChatHost->ShowCustomFacesManager();
}

// mapToGlobal(0,0) gives the button's top-left corner in screen coordinates. Qt moves the popup if
// it would not fit on the screen.
void TMainForm::QuorvixSpeedButton3Click()
{
    // The menu opens over the button, its corner on the button's corner.
    ppMenu->popup(btnMenu->mapToGlobal(QPoint(0, 0)));
}

// These three handlers differ only in the argument they pass to ShowOptionsForm. Each one does
// nothing when there are no contact dialogs.
void TMainForm::actOptionsExecute()
{
    if (TContactDialogs* dialogs = fChatWindows.ContactDialogs())
        dialogs->ShowOptionsForm();
}

void TMainForm::actPersonalSetExecute()
{
    if (TContactDialogs* dialogs = fChatWindows.ContactDialogs())
        dialogs->ShowOptionsForm(0);
}

void TMainForm::actConnectSetExecute()
{
    if (TContactDialogs* dialogs = fChatWindows.ContactDialogs())
        dialogs->ShowOptionsForm(5);
}

// The contact finder and the team finder both open from the contact dialogs. Each does nothing
// when those dialogs are absent.
void TMainForm::actFindUsersExecute()
{
    if (TContactDialogs* dialogs = fChatWindows.ContactDialogs())
        dialogs->ShowSearchWindow();
}

void TMainForm::spbFindTeamClick()
{
    if (TContactDialogs* dialogs = fChatWindows.ContactDialogs())
        dialogs->ShowSearchTeamWindow();
}

void TMainForm::actGroupManagerExecute()
{
    if (TContactDialogs* dialogs = fChatWindows.ContactDialogs())
        dialogs->ShowGroupManager();
}

// ShowMessagesManager below is the public way to reach the same handler.
void TMainForm::actMsgManagerExecute()
{
    if (TNoticeWindows* notices = fChatWindows.NoticeWindows())
        notices->ShowMessagesManager();
}

void TMainForm::ShowMessagesManager() { actMsgManagerExecute(); }

// History selection goes to the notice windows and is dropped when there are none.
void TMainForm::SelectHistoryUser(const QString& login)
{
    if (TNoticeWindows* notices = fChatWindows.NoticeWindows())
        notices->SelectHistoryUser(login);
}

void TMainForm::SelectHistoryTeam(int teamId)
{
    if (TNoticeWindows* notices = fChatWindows.NoticeWindows())
        notices->SelectHistoryTeam(teamId);
}

// A second click while the box is open does nothing. The language file is empty when no
// multi-language object exists.
void TMainForm::actAboutExecute()
{
    if (fAboutWindow)
        return;  // modal and running: not re-entered
    const QString language = MultiLanguage() ? MultiLanguage()->FileName() : QString();
    auto* about = new TAboutForm(SkinName(), UIMainColor, language, this);  // modal, freed on close
    fAboutWindow = about;
    about->show();
}

// The box is application-modal and deletes itself on close. It gets the parent of the program
// folder and the site read from the WebHost section of the host configuration.
void TMainForm::A2Click()
{
    if (fIMAboutWindow)
        return;
    const QString root = GetParentFolder(fProgramFolder);
    const QString site = ReadIniString(HostConfigFile(), QStringLiteral("WebHost"), QStringLiteral("QXWEB"), QString());
    auto* about = new TIMAboutForm(root, site);
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->setWindowModality(Qt::ApplicationModal);
    fIMAboutWindow = about;
    about->show();
}

// When the browser is already running, only the message code is sent, with empty text, and the
// configured address is never read. Otherwise the address is read from the given section and key
// and the browser is started with it. Example: H5Click with the browser open sends
// CopyDataShowHelp. With the browser closed, it reads WebHost/OnlineHelp and starts the browser at
// that address.
void TMainForm::OpenBrowserPage(int code, const QString& section, const QString& key)
{
    const TWindowHandle browser = FindBrowserWindow();
    if (!browser.isEmpty()) {
        SendCopyData(browser, code, QString());
        return;
    }
    const QString address = ReadIniString(HostConfigFile(), section, key, QString());
    // A missing address is reported only on the path that starts the browser.
    if (address.isEmpty()) {
        ShowMenuMessage(QStringLiteral("安装文件 HostConfig 中没有这个页面的地址，请重新安装本软件。"), false,
                        QMessageBox::Warning);
        return;
    }
    if (!RunBrowserIn(fProgramFolder, address))
        ShowMenuMessage(QStringLiteral("无法启动浏览器，请检查安装目录中的 QXExplorer 程序。"), false,
                        QMessageBox::Warning);
}

void TMainForm::H5Click()
{
    OpenBrowserPage(CopyDataShowHelp, QStringLiteral("WebHost"), QStringLiteral("OnlineHelp"));
}

void TMainForm::actChangePassExecute()
{
    OpenBrowserPage(CopyDataShowModifyUser, QStringLiteral("LoginHosts"), QStringLiteral("ModifyInforHost"));
}

// Unlike OpenBrowserPage, the address is read first and sent to a running browser with
// CopyDataOpenUrlFront. A missing address is therefore reported even when the browser is open.
void TMainForm::Q2Click()
{
    // The feedback page of the service's site (installation data).
    const QString address =
        ReadIniString(HostConfigFile(), QStringLiteral("WebHost"), QStringLiteral("Feedback"), QString());
    if (address.isEmpty()) {
        ShowMenuMessage(QStringLiteral("安装文件 HostConfig 中没有反馈问题的地址，请重新安装本软件。"), false,
                        QMessageBox::Warning);
        return;
    }
    const TWindowHandle browser = FindBrowserWindow();
    if (!browser.isEmpty())
        SendCopyData(browser, CopyDataOpenUrlFront, address);
    else if (!RunBrowserIn(fProgramFolder, address))
        ShowMenuMessage(QStringLiteral("无法启动浏览器，请检查安装目录中的 QXExplorer 程序。"), false,
                        QMessageBox::Warning);
}

// The folder is empty when there are no user settings or the setting itself is empty. Both cases
// get the login message.
void TMainForm::actOpenRecvFileDirExecute()
{
    const QString folder = UserConfig ? UserConfig->ReceiveFile.RecvFileDir : QString();
    if (folder.isEmpty()) {
        ShowMenuMessage(QStringLiteral("请先登录，登录后才能打开接收的文件。"), false);
        return;
    }
    QDir().mkpath(folder);  // a folder removed since the login is made again
    // Native separators are used for the path handed to the file manager.
    if (!OpenFolderInFileManager(QDir::toNativeSeparators(folder)))
        ShowMenuMessage(QStringLiteral("无法打开文件夹“%1”：没有找到文件管理器（xdg-open）。").arg(folder), false,
                        QMessageBox::Warning);
}

// The program is looked up by name on the executable search path and started detached, so it runs
// on its own, separate from this process. If it is not found, or fails to start, the user gets an
// information message.
void TMainForm::actAVSetExecute()
{
    const QString program = QStandardPaths::findExecutable(AVSetProgram);
    if (program.isEmpty() || !QProcess::startDetached(program, {})) {
        ShowMenuMessage(QStringLiteral("本机没有安装音频设置程序（pavucontrol）。请在“系统设置”的音频和视频页中选择设备。"),
                        false);
        return;
    }
}

void TMainForm::spbCancelFilterClick()
{
    // Focus then moves to the contact navigator, away from the emptied filter box.
    CancelFilter();  // the change handler leaves the search page
    navForContacters->setFocus();
}

// open() shows the box window-modal and returns at once. The box deletes itself on close. The
// returned pointer lets callers change its buttons and connect to finished, but it must not be
// used after the box closes.
QMessageBox* TMainForm::ShowMenuMessage(const QString& text, bool topmost, QMessageBox::Icon icon)
{
    auto* box = new QMessageBox(icon, QStringLiteral("提示"), text, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("MenuMessageBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    if (topmost)
        box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box->open();
    return box;
}

void TMainForm::ChatWithFromBrowser(const QString& login)
{
    // The checks run in this order: logged in, already a friend, then not oneself. Only when all
    // pass does a chat window open.
    if (!IsLoggedIn()) {
        ShowMenuMessage(QStringLiteral("请先登录后才能发消息！"), true);
        return;
    }
    if (!QuorvixClient->Model().Friends.Find(login)) {
        auto* box = ShowMenuMessage(QStringLiteral("用户") + login + QStringLiteral("还不是您的好友，是否加为好友？"),
                                    true, QMessageBox::Question);
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // The answer arrives later, so IsLoggedIn is checked again: the user may have logged out
        // while the question was open. The login is captured by value for the same reason.
        connect(box, &QMessageBox::finished, this, [this, login](int result) {
            if (result == QMessageBox::Yes && IsLoggedIn())
                fChatWindows.ShowAddFriendForm(login, login, 1, QString());
        });
        return;
    }
    // Here the own login is matched without regard to case.
    if (login.compare(QuorvixClient->LoginName(), Qt::CaseInsensitive) == 0) {
        ShowMenuMessage(QStringLiteral("对不起，当前不支持与自己发起会话。"), true);
        return;
    }
    fChatWindows.OpenTalkingFormById(login, true, true);
}

void TMainForm::AddFriendFromBrowser(const QString& login)
{
    if (!IsLoggedIn()) {
        ShowMenuMessage(QStringLiteral("请先登录后才能加好友！"), true);
        return;
    }
    // Here the own login is compared with ==, which is case-sensitive. The friend check comes
    // after it.
    if (login == QuorvixClient->LoginName()) {
        ShowMenuMessage(QStringLiteral("对不起，当前不支持加自己为好友。"), true);
        return;
    }
    if (QuorvixClient->Model().Friends.Find(login)) {
        ShowMenuMessage(QStringLiteral("用户") + login + QStringLiteral("已经是您的好友。"), true);
        return;
    }
    fChatWindows.ShowAddFriendForm(login, login, 1, QString());
}

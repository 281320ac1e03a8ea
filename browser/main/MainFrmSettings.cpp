// Settings of Extensions/Config at start and after the options dialog: the
// start pages, the bottom bar's switches and ad-filter counter, compact mode,
// the options, connection and about dialogs.
#include "MainFrm.h"

#include "TitleBar.h"
#include "browser/data/DefaultBrowser.h"
#include "browser/data/SearchRules.h"
#include "browser/nav/ClearForm.h"
#include "browser/nav/Navigation.h"
#include "browser/options/BrowserSettings.h"
#include "browser/options/ConnectionForm.h"
#include "browser/options/GXAboutForm.h"
#include "browser/options/GXOptionFrm.h"
#include "browser/tabs/WebBrowserPage.h"
#include "suite/links/GXUtils.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

namespace {

// Binds the button to its action with setDefaultAction, so the button's text, check state and hint
// follow the action. The button is added at the end of the bar's row.
QToolButton* BarButton(QWidget* bar, QAction* a, const char* name)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setDefaultAction(a);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    if (auto* row = qobject_cast<QBoxLayout*>(bar->layout()))
        row->addWidget(b);
    return b;
}

}  // namespace

// pnlBottom is looked up here, before the create steps below that test it (LoginEntriesCreate,
// OnlineCreate). LoadSettings runs only after every piece exists, because it sets their visibility
// and pushes the options to pages; the start pages open last.
void TGXFrmMain::SettingsCreate()
{
    BrowserSettings::ApplyConnection(ConfigFile());
    pnlBottom = findChild<QWidget*>(QStringLiteral("pnlCommentBar"));
    // Adding each action to the window makes its shortcut work across the whole window, as F11
    // does for acFullScreen.
    auto make = [this](const QString& text, bool checkable) {
        auto* a = new QAction(text, this);
        a->setCheckable(checkable);
        addAction(a);
        return a;
    };
    // Each switch writes its key at once; the caption and hint show the state.
    acEnterNewPageSet = make(QStringLiteral("新页面"), true);
    acNavNoRecord = make(QStringLiteral("隐私"), true);
    acShareNav = make(QStringLiteral("分享"), true);
    acKillSet = make(QStringLiteral("0"), false);
    // Each handler receives the new checked state. It updates the model, writes the key, and
    // re-syncs the captions and hints; the private and share switches also push the change to the
    // open pages right away.
    connect(acEnterNewPageSet, &QAction::triggered, this, [this](bool on) {
        EnterNewPage = on;
        WriteIniBool(ConfigFile(), QStringLiteral("EnterNewPage"), QStringLiteral("Default"), on);
        UpdateBottomSwitches();
    });
    connect(acNavNoRecord, &QAction::triggered, this, [this](bool on) {
        PageOptions.PrivateMode = on;
        WriteIniBool(ConfigFile(), QStringLiteral("WebNavStyle"), QStringLiteral("default"), on);
        PushPageOptions();
        UpdateBottomSwitches();
    });
    connect(acShareNav, &QAction::triggered, this, [this](bool on) {
        PageOptions.ShareMode = on;
        WriteIniBool(ConfigFile(), QStringLiteral("WebShare"), QStringLiteral("default"), on);
        PushPageOptions();
        UpdateBottomSwitches();
    });
    pmAdFilter = new QMenu(this);
    pmAdFilter->setObjectName(QStringLiteral("pmAdFilter"));
    pmAdFilter->addActions({Nav->acKillPopWindow, Nav->acKillSpashAdd});
    pmAdFilter->addSeparator();
    pmKillPro->setTitle(QStringLiteral("打开已被过滤的窗口"));
    pmAdFilter->addMenu(pmKillPro);
    // The items are the current page's blocked windows, each holding its address.
    connect(pmKillPro, &QMenu::triggered, this, [this](QAction* item) {
        // An item with an empty address is ignored.
        const QString address = item->data().toString();
        if (!address.isEmpty())
            OpenUrlInTab(address, true, true);
    });
    connect(acKillSet, &QAction::triggered, this, [this] { pmAdFilter->popup(QCursor::pos()); });
    // Toggling either filter refreshes the counter's hint and copies the new check states into
    // PageOptions and the pages.
    for (QAction* a : {Nav->acKillPopWindow, Nav->acKillSpashAdd})
        connect(a, &QAction::triggered, this, [this] {
            UpdateAdFilterCounter();
            PushPageOptions();
        });
    if (pnlBottom) {
        BarButton(pnlBottom, acEnterNewPageSet, "btnEnterNewPageSet");
        BarButton(pnlBottom, acNavNoRecord, "btnNavNoRecord");
        BarButton(pnlBottom, acShareNav, "btnShareNav");
        BarButton(pnlBottom, acKillSet, "btnKillSet");
    }

    acGXSet = make(QStringLiteral("翠鸣浏览器选项(&E)"), false);
    connect(acGXSet, &QAction::triggered, this, &TGXFrmMain::ShowOptions);
    // The main menu's own about item opens our box.
    acAbout = Nav->acAbout;
    // Nav's own about action is reused, and its hook is pointed at this window's about box.
    Nav->ShowAbout = [this] { ShowAbout(); };
    acFullScreen = make(QStringLiteral("切换精简/正常模式显示(&F)"), false);
    acFullScreen->setShortcut(QKeySequence(Qt::Key_F11));
    acFullScreen->setShortcutContext(Qt::WindowShortcut);
    connect(acFullScreen, &QAction::triggered, this, &TGXFrmMain::ToggleCompactMode);
    // The Internet options are our connection settings.
    Nav->acIESet->setEnabled(true);
    connect(Nav->acIESet, &QAction::triggered, this, &TGXFrmMain::ShowConnectionSettings);
    // If there is no pmTools menu, the two actions appear in no menu; acFullScreen still answers
    // F11 because it was added to the window.
    if (QMenu* tools = Nav->pmMainMenu->findChild<QMenu*>(QStringLiteral("pmTools"))) {
        tools->addAction(acFullScreen);
        tools->addSeparator();
        tools->addAction(acGXSet);
    }

    SideBarCreate();
    LayoutCreate();
    ShareCreate();
    LoginEntriesCreate();
    OnlineCreate();
    ButtonsCreate();
    SkinCreate();
    BarsCreate();
    LoadSettings();
    OpenStartPages();
}

// Also runs after the options dialog closes. The defaults are: new pages not activated, bottom bar
// shown, close button shown, TabAppendStyle 1, and the address bar not opening new tabs. The
// filter checks set here are read back into PageOptions by PushPageOptions at the end.
void TGXFrmMain::LoadSettings()
{
    const QString config = ConfigFile();
    PageOptions = LoadPageOptions(config);
    Nav->acKillPopWindow->setChecked(PageOptions.BlockPopups);
    Nav->acKillSpashAdd->setChecked(PageOptions.BlockFloatAds);
    EnterNewPage = ReadIniBool(config, QStringLiteral("EnterNewPage"), QStringLiteral("Default"), false);
    SetBottomBarVisible(ReadIniBool(config, QStringLiteral("BottomBar"), QStringLiteral("Default"), true));
    CloseButtonShow = ReadIniBool(config, QStringLiteral("OtherCon"), QStringLiteral("CloseButtonShow"), true);
    if (tbHoldTabClose)
        tbHoldTabClose->setVisible(CloseButtonShow);
    TabAppendStyle = ReadIniInteger(config, QStringLiteral("OtherCon"), QStringLiteral("TabAppendStyle"), 1);
    Nav->AddressOpensNewTab = ReadIniBool(config, QStringLiteral("OtherCon"), QStringLiteral("AddressAppendPage"), false);
    CommentShareOn = ReadIniBool(fFolder + QStringLiteral("Extensions/CommentShareConfig"), QStringLiteral("CommentShare"),
                                 QStringLiteral("Default"), false);
    ApplyCommentSideBarSettings();
    // An edited search file takes effect without a restart; without one the prefixes stay.
    Nav->SearchPrefixes = SearchRules::LoadSearchPrefixes(fFolder, Nav->SearchPrefixes);
    WMPlaceTabCloseButton();
    UpdateAdFilterCounter();
    PushPageOptions();
    UpdateBottomSwitches();
}

// The two filter flags come from the menu checks, while private and share mode come from
// PageOptions as the bottom switches set them; all four are then copied to every open page.
void TGXFrmMain::PushPageOptions()
{
    PageOptions.BlockPopups = Nav->acKillPopWindow->isChecked();
    PageOptions.BlockFloatAds = Nav->acKillSpashAdd->isChecked();
    for (TGXWebBrowserPage* p : Pages()) {
        p->BlockPopups = PageOptions.BlockPopups;
        p->BlockFloatAds = PageOptions.BlockFloatAds;
        p->PrivateMode = PageOptions.PrivateMode;
        p->ShareMode = PageOptions.ShareMode;
    }
}

// setChecked emits toggled but not triggered, so re-syncing the check states here does not re-run
// the switch handlers.
void TGXFrmMain::UpdateBottomSwitches()
{
    acEnterNewPageSet->setChecked(EnterNewPage);
    acEnterNewPageSet->setToolTip(EnterNewPage ? QStringLiteral("新页面：总是激活")
                                               : QStringLiteral("新页面：不激活(后台打开)"));
    acNavNoRecord->setChecked(PageOptions.PrivateMode);
    acNavNoRecord->setToolTip(PageOptions.PrivateMode
                                  ? QStringLiteral("隐私保护模式，浏览时不留下历史记录\n\r适合公用电脑使用")
                                  : QStringLiteral("非隐私保护模式，浏览时会留下历史记录\n\r适合个人电脑使用"));
    acShareNav->setChecked(PageOptions.ShareMode);
    acShareNav->setToolTip(PageOptions.ShareMode
                               ? QStringLiteral("网页分享浏览模式(推荐)\n\r能找到与您志同道合的网友\n\r广大网友一起帮您解决问题")
                               : QStringLiteral("非网页分享浏览模式"));
}

QString TGXFrmMain::AdFilterStateText() const
{
    const bool pop = Nav->acKillPopWindow->isChecked(), fly = Nav->acKillSpashAdd->isChecked();
    if (pop && fly)
        return QStringLiteral("当前开启：弹出窗口拦截、浮动广告过滤");
    if (pop)
        return QStringLiteral("当前开启：弹出窗口拦截");
    if (fly)
        return QStringLiteral("当前开启：浮动广告过滤");
    return QStringLiteral("当前没有开启广告过滤功能");
}

void TGXFrmMain::UpdateAdFilterCounter()
{
    if (!acKillSet)
        return;
    // The action's data is 0 while either filter is on and 1 when both are off.
    acKillSet->setData(Nav->acKillPopWindow->isChecked() || Nav->acKillSpashAdd->isChecked() ? 0 : 1);
    // The counter shows the current page's blocked windows: with 3 blocked it reads "3" and the
    // submenu is enabled. With no current page it reads "0" and the submenu is disabled.
    const int n = FCurrentPage ? int(FCurrentPage->BlockedPopups.size()) : 0;
    acKillSet->setText(QString::number(n));
    acKillSet->setToolTip(AdFilterStateText() + QStringLiteral("\n\r已拦截：") + QString::number(n) +
                          QStringLiteral("个窗口"));
    pmKillPro->setEnabled(n > 0);
}

// Opens the first page and then the rest, in order. The welcome page opens only on the first run,
// after which FirstRunDone records that the first run is over.
void TGXFrmMain::OpenStartPages()
{
    const TStartPagePlan plan = BrowserSettings::StartPagePlan(fFolder);
    OpenUrlInTab(plan.FirstPage, true, false);
    for (const QString& address : plan.MorePages)
        OpenUrlInTab(address, true, false);
    if (plan.FirstRun) {
        if (!plan.WelcomePage.isEmpty())
            OpenUrlInTab(plan.WelcomePage, true, false);
        BrowserSettings::FirstRunDone(fFolder);
        // The file says the first run is over; this session still restores to
        // the first start's window size.
        FirstRun = true;
    }
}

void TGXFrmMain::SetBottomBarVisible(bool visible)
{
    BottomBarVisible = visible;
    // BottomBarVisible keeps the user's choice, while the bar actually shows only outside compact
    // mode, so leaving compact mode brings back the chosen state.
    if (pnlBottom)
        pnlBottom->setVisible(visible && !CompactMode);
    PlaceStatusPanel();
}

void TGXFrmMain::ToggleCompactMode()
{
    // Compact mode hides the navigation row and the title bar, then re-applies the stored
    // bottom-bar choice.
    CompactMode = !CompactMode;
    if (QWidget* major = findChild<QWidget*>(QStringLiteral("pnlMajor")))
        major->setVisible(!CompactMode);
    tbarTitle->setVisible(!CompactMode);
    SetBottomBarVisible(BottomBarVisible);
}

void TGXFrmMain::ShowOptions()
{
    // Only one options dialog exists at a time; asking again raises the open one.
    if (OptionsDialog) {
        OptionsDialog->raise();
        OptionsDialog->activateWindow();
        return;
    }
    auto* form = new TGXOptionForm(fFolder, this);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->CurrentAddress = [this] { return FCurrentPage ? FCurrentPage->CurrentAddress() : QString(); };
    form->AskIsDefaultBrowser = [this](QObject* receiver, std::function<void(std::optional<bool>)> answer) {
        DefaultBrowser::AskIsDefaultBrowser(Nav->ProgramPath(), receiver, std::move(answer));
    };
    form->SetAsDefaultBrowser = [this](std::function<void()> done) {
        Nav->SetAsDefaultBrowser(true, [done](bool) { done(); });
    };
    form->ClearNow = [this] { TGXClearForm::ShowFor(this, Nav); };
    form->ConnectionSettings = [this] { ShowConnectionSettings(); };
    form->LoadControls();
    connect(form, &QDialog::finished, this, [this] {
        LoadSettings();
        LayoutTabs();
        // The dialog may have made us the default; the start set the check.
        DefaultBrowser::AskIsDefaultBrowser(Nav->ProgramPath(), Nav, [this](std::optional<bool> isDefault) {
            if (isDefault)
                Nav->acGXDefault->setChecked(*isDefault);
        });
    });
    OptionsDialog = form;
    form->open();
}

void TGXFrmMain::ShowConnectionSettings()
{
    // When the options dialog is open, the connection dialog is parented to it so it stacks above
    // that dialog.
    QWidget* over = OptionsDialog ? static_cast<QWidget*>(OptionsDialog.data()) : this;
    auto* form = new TConnectionForm(ConfigFile(), over);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->open();
}

void TGXFrmMain::ShowAbout()
{
    auto* form = new TGXAboutForm(fFolder, this);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->OpenAddress = [this](const QString& address) { OpenUrlInTab(address, true, false); };
    form->open();
}

/*
 * Builds and runs the browser's main window. The constructor sets up the folder, skin, layout,
 * actions and settings in a fixed order, and the application-wide event filter then passes each
 * event through page gestures, the comment box, layout handling and navigation. Pages push their
 * title, status, progress and address into the shared widgets through the IGXMainForm methods,
 * while UpdateFromCurrentPage refreshes all of them from FCurrentPage. A close may be refused
 * while a web sign-out runs; the destructor removes the filter and deletes the pages before the
 * other children.
 */
#include "MainFrm.h"

#include "TitleBar.h"
#include "browser/nav/Navigation.h"
#include "browser/tabs/GXWebPage.h"
#include "browser/tabs/TabContainer.h"
#include "browser/tabs/TabRules.h"
#include "browser/tabs/ToolButton.h"
#include "browser/tabs/WebBrowserPage.h"
#include "browser/tabs/WebIconDownLoader.h"
#include "platform/FileSetAside.h"
#include "platform/IniFile.h"
#include "platform/Logs.h"
#include "platform/UserNotice.h"
#include "ui/controls/UserNoticeBoxes.h"
#include "suite/links/GXUtils.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineView>

TGXFrmMain::TGXFrmMain(const QString& programFolder, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      fFolder(programFolder.isEmpty() ? GetApplicationPath() : programFolder)
{
    // ConfigFile and the other paths append to fFolder directly, so "/opt/gx" becomes "/opt/gx/"
    // here.
    if (!fFolder.endsWith(u'/'))
        fFolder += u'/';
    // A damaged file set aside (favourites, history, hosts) is told once, in a
    // box of its own that does not block the window.
    ShowUserNoticesInBoxes(this);
    FormCreate();
}

TGXFrmMain::~TGXFrmMain()
{
    // The notice handler and the application-wide filter go first, so neither calls into this
    // window while it is torn down.
    SetUserNoticeHandler(nullptr);
    qApp->removeEventFilter(this);
    FormClose();
    // Pages go before the window's other children: their views hold the
    // profile, and the side bars host their panels. Closed pages still
    // waiting for deletion count too.
    for (TGXWebBrowserPage* p : findChildren<TGXWebBrowserPage*>())
        delete p;
}

QString TGXFrmMain::ConfigFile() const
{
    return fFolder + QStringLiteral("Extensions/Config");
}

void TGXFrmMain::FormCreate()
{
    setObjectName(QStringLiteral("TGXFrmMain"));
    // Closing only hides the window; the object stays alive.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(TabRules::kBrowserName);
    FWindowTitleText = TabRules::kBrowserName;
    setFont(QFont(QStringLiteral("宋体"), 9));
    setGeometry(152, 61, 1178, 788);
    TGXPageForm::CacheRoot() = fFolder;
    // Runs before RunCreationSteps and SettingsCreate read the file, so a damaged file is already
    // aside and they get their defaults.
    KeepDamagedConfigAside();
    MakeIcons();
    BuildLayout();
    BuildActions();
    RunCreationSteps();
    Nav = new TGXNavigation(this);
    qApp->installEventFilter(this);
    // A done status starts this single-shot timer, which hides the status panel 500 ms later; any
    // other status stops it.
    TimerStatusBar.setInterval(500);
    TimerStatusBar.setSingleShot(true);
    connect(&TimerStatusBar, &QTimer::timeout, pnlStatus, &QWidget::hide);
    SettingsCreate();
}

void TGXFrmMain::KeepDamagedConfigAside()
{
    // Every reader of the settings passes its default, so a file that is no
    // INI text would silently turn them all back: it goes aside and the user
    // hears that the settings start again from the defaults.
    if (!TIniFile(ConfigFile()).IsDamaged())
        return;
    QString why;
    // When SetFileAsideAndTell returns empty, the reason it left in why is written to the log in
    // the program folder.
    if (SetFileAsideAndTell(ConfigFile(), QStringLiteral("浏览器的设置已恢复为默认设置"), &why).isEmpty())
        AppendLog(why, fFolder);
}

void TGXFrmMain::RunCreationSteps()
{
    // Page options and tab switches; the other creation steps (hosts, start
    // pages, search engines, favourites, address box) come with their features.
    PageOptions = LoadPageOptions(ConfigFile());
    // Each read passes its default (style 1, new-page entry off), which is used when the key or
    // the file is missing.
    TabAppendStyle = ReadIniInteger(ConfigFile(), QStringLiteral("OtherCon"), QStringLiteral("TabAppendStyle"), 1);
    EnterNewPage = ReadIniBool(ConfigFile(), QStringLiteral("EnterNewPage"), QStringLiteral("Default"), false);
    SetIEPostPlatformTag();
    RegisterBrowserProtocol();
    ServicesCreate();
}

void TGXFrmMain::MakeIcons()
{
    // The skin comes first: the tabs and bars made next draw from it.
    Icons = std::make_unique<TGXIconsForm>();
    for (const QImage& image : Icons->ImageList(QStringLiteral("ImgTabIcon")))
        fTabIcons << QIcon(QPixmap::fromImage(image));
    for (const QImage& image : Icons->ImageList(QStringLiteral("ImgTabTimerIcon")))
        fLoadingIcons << QIcon(QPixmap::fromImage(image));
    QPixmap app(16, 16);
    app.fill(QColor(60, 110, 170));
    setWindowIcon(QIcon(app));
}

void TGXFrmMain::BuildLayout()
{
    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(1, 1, 1, 1);  // the 1-pixel frame
    all->setSpacing(0);
    tbarTitle = new TGXTitleBar(this);
    all->addWidget(tbarTitle);
    connect(tbarTitle, &TGXTitleBar::ToggleMaximized, this, &TGXFrmMain::ToggleMaximized);
    connect(tbarTitle, &TGXTitleBar::CloseRequested, this, &QWidget::close);

    auto* major = new QWidget(this);
    major->setObjectName(QStringLiteral("pnlMajor"));
    major->setFixedHeight(42);
    auto* row = new QHBoxLayout(major);
    row->setContentsMargins(4, 2, 4, 2);
    // Each call makes a 39 by 38 button and appends it to the row, so the call order below is the
    // left-to-right order of the bar.
    auto nav = [&](const char* name, const QString& text) {
        auto* b = new QToolButton(major);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setFixedSize(39, 38);
        b->setAutoRaise(true);
        row->addWidget(b);
        return b;
    };
    QToolButton* back = btnGoBack = nav("btnGoBack", QStringLiteral("←"));
    QToolButton* forward = btnGoForward = nav("btnGoForward", QStringLiteral("→"));
    QToolButton* stop = nav("btnStop", QStringLiteral("×"));
    QToolButton* refresh = nav("btnRefresh", QStringLiteral("↻"));
    cbURL = new QComboBox(major);
    cbURL->setObjectName(QStringLiteral("cbURL"));
    cbURL->setEditable(true);
    cbURL->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->addWidget(cbURL);
    all->addWidget(major);

    gxTabContainer = new TGXTabContainer(this);
    all->addWidget(gxTabContainer);
    connect(gxTabContainer->NewTabButton(), &QToolButton::clicked, this, &TGXFrmMain::OpenBlankFromStrip);
    connect(gxTabContainer, &TGXTabContainer::DoubleClicked, this, &TGXFrmMain::OpenBlankFromStrip);
    connect(gxTabContainer, &TGXTabContainer::DragWindow, this, [this] { StartWindowDrag(this); });
    connect(gxTabContainer, &TGXTabContainer::TabsReordered, this, [this] {
        WMRefreshTabs();
        WMPlaceTabCloseButton();
    });
    tbTabClose = new QToolButton(gxTabContainer);
    tbTabClose->setObjectName(QStringLiteral("tbTabClose"));
    tbTabClose->setText(QStringLiteral("×"));
    tbTabClose->setFixedSize(17, 17);
    tbTabClose->setAutoRaise(true);

    pcWebMain = new QStackedWidget(this);
    pcWebMain->setObjectName(QStringLiteral("pcWebMain"));
    // Stretch 1 gives the page area all the height the fixed-height rows leave.
    all->addWidget(pcWebMain, 1);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setFixedHeight(4);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();
    all->addWidget(ProgressBar1);

    // The status panel stays out of the layout: it floats over the pages, placed by
    // PlaceStatusPanel and raised when shown.
    pnlStatus = new QWidget(this);
    pnlStatus->setObjectName(QStringLiteral("pnlStatus"));
    auto* statusRow = new QHBoxLayout(pnlStatus);
    statusRow->setContentsMargins(3, 1, 3, 1);
    lblStatus = new QLabel(pnlStatus);
    lblStatus->setTextFormat(Qt::PlainText);  // page texts are never markup
    statusRow->addWidget(lblStatus);
    pnlStatus->setAutoFillBackground(true);
    pnlStatus->hide();

    // Each button acts on the current page only; with no page, a click does nothing.
    connect(back, &QToolButton::clicked, this, [this] { if (FCurrentPage) FCurrentPage->WebBrowser()->back(); });
    connect(forward, &QToolButton::clicked, this, [this] { if (FCurrentPage) FCurrentPage->WebBrowser()->forward(); });
    connect(stop, &QToolButton::clicked, this, [this] {
        if (FCurrentPage) {
            FCurrentPage->WebBrowser()->stop();
            if (FCurrentTabButton)
                FCurrentTabButton->StopLoadingAnimation();
        }
    });
    connect(refresh, &QToolButton::clicked, this, [this] { if (FCurrentPage) FCurrentPage->WebBrowser()->reload(); });
}

void TGXFrmMain::ShowPageTitle(const QString& title)
{
    FWindowTitleText = TabRules::WindowTextFor(title);
    setWindowTitle(FWindowTitleText);
    // The version text comes from Update/Updategrad.ini and is empty when the key is missing.
    tbarTitle->SetTitle(FWindowTitleText,
                        ReadIniString(fFolder + QStringLiteral("Update/Updategrad.ini"), QStringLiteral("Update"),
                                      QStringLiteral("QXShowVer"), QString()));
}

void TGXFrmMain::ShowStatusText(const QString& text)
{
    // A done status leaves the text as it is and only starts the hide timer.
    if (TabRules::IsDoneStatus(text)) {
        TimerStatusBar.start();
        return;
    }
    TimerStatusBar.stop();
    lblStatus->setText(TabRules::StatusCaption(text, width()));
    lblStatus->setToolTip(TabRules::PlainToolTip(text));
    // The panel is a third of the window wide: 392 pixels at the starting width of 1178.
    pnlStatus->setFixedWidth(width() / 3);
    PlaceStatusPanel();
    pnlStatus->show();
    pnlStatus->raise();
}

void TGXFrmMain::ShowProgress(int position, int maximum)
{
    // The maximum is kept at 1 or more, and the bar shows only mid-load: 30 of 100 shows it, 0 or
    // 100 of 100 hides it.
    ProgressBar1->setMaximum(qMax(1, maximum));
    ProgressBar1->setValue(position);
    ProgressBar1->setVisible(position != 0 && position != maximum);
}

void TGXFrmMain::ShowAddress(const QString& url)
{
    if (url.isEmpty())
        return;
    cbURL->setEditText(IsHistoryPageUrl(url) ? QStringLiteral("GX: History") : url);
    if (FCurrentPage && CommentPanelStale(FCurrentPage))
        LoadCommentPanel(FCurrentPage);
    // A panel the address has just given something to show comes to the front.
    ShowPageSidePanels(FCurrentPage);
}

void TGXFrmMain::UpdateFromCurrentPage()
{
    if (!FCurrentPage)
        return;
    ShowPageTitle(FCurrentPage->PageTitle);
    // Each guarded step swallows its own exception so the steps after it still run; the title,
    // buttons, navigation and tab refresh are not guarded.
    const auto guarded = [](const std::function<void()>& step) {
        try {
            step();
        } catch (...) {
        }
    };
    guarded([this] {
        const QString address = FCurrentPage->GetLocationURL();
        // A page still at about:blank with a pending NavigationTarget shows that target; a page
        // with no address clears the box.
        if (address == QLatin1String("about:blank") && !FCurrentPage->NavigationTarget.isEmpty())
            ShowAddress(FCurrentPage->NavigationTarget);
        else if (!address.isEmpty())
            ShowAddress(address);
        else
            cbURL->setEditText(QString());
    });
    guarded([this] { ShowProgress(FCurrentPage->ProgressPosition, FCurrentPage->ProgressMaximum); });
    guarded([this] { ShowStatusText(FCurrentPage->StatusText); });
    guarded([this] { UpdatePopupMenu(); });
    UpdateNavigationButtons();
    if (Nav)
        Nav->CurrentPageChanged();
    WMRefreshTabs();
    tbarTitle->update();
}

void TGXFrmMain::UpdateNavigationButtons()
{
    btnGoBack->setEnabled(FCurrentPage && FCurrentPage->CanGoBack);
    btnGoForward->setEnabled(FCurrentPage && FCurrentPage->CanGoForward);
}

void TGXFrmMain::UpdatePopupMenu()
{
    pmKillPro->clear();
    if (FCurrentPage)
        for (QAction* a : FCurrentPage->BlockedPopups)
            pmKillPro->addAction(a);
    UpdateAdFilterCounter();
}

void TGXFrmMain::ToggleMaximized()
{
    if (isMinimized())
        return;
    if (isMaximized()) {
        showNormal();
        tbarTitle->tbarState->setText(QStringLiteral("□"));
        // On a first run the restored window becomes 1085 by 710, centred in the screen's work
        // area.
        if (FirstRun) {
            resize(1085, 710);
            if (QScreen* s = screen())
                move(s->availableGeometry().center() - rect().center());
        }
    } else {
        showMaximized();
        tbarTitle->tbarState->setText(QStringLiteral("❐"));
    }
}

void TGXFrmMain::changeEvent(QEvent* e)
{
    // A frameless window maximizes to the work area.
    if (e->type() == QEvent::WindowStateChange && isMaximized())
        if (QScreen* s = screen())
            if (geometry() != s->availableGeometry())
                setGeometry(s->availableGeometry());
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
    QWidget::changeEvent(e);
}

void TGXFrmMain::ForceForegroundWindow()
{
    // Only the minimized bit is cleared; other state such as maximized is kept, and active is
    // added.
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void TGXFrmMain::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The fill and the light 1-pixel rectangle draw the frame that the layout's 1-pixel margins
    // leave free.
    p.fillRect(rect(), QColor(235, 237, 240));
    p.setPen(QColor(250, 248, 247));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TGXFrmMain::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    LayoutTabs();
    pnlStatus->setFixedWidth(width() / 3);
    PlaceStatusPanel();
    // The caption is rebuilt from the page's full status text for the new width, but only while a
    // caption is showing.
    if (FCurrentPage && !lblStatus->text().isEmpty())
        lblStatus->setText(TabRules::StatusCaption(FCurrentPage->StatusText, width()));
}

void TGXFrmMain::closeEvent(QCloseEvent* e)
{
    // While a sign-out runs, the close is refused; FormClose and WindowClosed come only with an
    // accepted close.
    if (DeferCloseForSignOut()) {
        e->ignore();
        return;
    }
    FormClose();
    e->accept();
    emit WindowClosed();
}

TGXWebPage* TGXFrmMain::PageOfView(QObject* watched) const
{
    // Only the views of this window: a dialog (a page's alert, a file picker)
    // is a window of its own, and input to it is no gesture in the page.
    auto* widget = qobject_cast<QWidget*>(watched);
    // Widgets of other windows, and objects that are not widgets, never count as page input.
    if (!widget || widget->window() != this)
        return nullptr;
    // Walks up from the watched object to the first web view; a view whose page is not a
    // TGXWebPage gives nullptr.
    for (QObject* o = watched; o; o = o->parent())
        if (auto* view = qobject_cast<QWebEngineView*>(o))
            return qobject_cast<TGXWebPage*>(view->page());
    return nullptr;
}

bool TGXFrmMain::eventFilter(QObject* watched, QEvent* event)
{
    // Sees every event without consuming it; the handlers after it run in order, and the first
    // that returns true ends the event.
    GXAppicationEventsMessage(watched, event);
    if (CommentBoxEvent(watched, event))
        return true;
    if (LayoutEvent(watched, event))
        return true;
    if (Nav && Nav->FilterEvent(watched, event))
        return true;
    return QWidget::eventFilter(watched, event);
}

void TGXFrmMain::GXAppicationEventsMessage(QObject* watched, QEvent* event)
{
    // Without a current page nothing is recorded, and the right-edge sizing below is skipped as
    // well.
    if (!FCurrentPage)
        return;
    // One gesture per press: the release belongs to it, a key's auto-repeat
    // to its first stroke.
    const bool gesture = event->type() == QEvent::MouseButtonPress ||
                         (event->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(event)->isAutoRepeat());
    // A press, or the first stroke of a key, in a view of this window counts as a gesture for that
    // view's page; the release is passed on separately.
    if (gesture)
        if (TGXWebPage* page = PageOfView(watched))
            page->Policy.Gesture();
    if (event->type() == QEvent::MouseButtonRelease)
        if (TGXWebPage* page = PageOfView(watched))
            page->Policy.Released();
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        // Sizing is tried only for this window's widgets and not while maximised; the margin 10
        // equals LayoutRules::kEdgeMargin, and the last argument tells a press from a move.
        if (w && w->window() == this && !isMaximized()) {
            auto* me = static_cast<QMouseEvent*>(event);
            HandleRightEdgeSizing(this, me->buttons(), mapFromGlobal(me->globalPosition().toPoint()), 10,
                                  event->type() == QEvent::MouseButtonPress);
        }
    }
}

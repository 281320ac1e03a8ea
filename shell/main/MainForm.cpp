// Construction, showing, hiding to the tray and the quit road of the main window.
#include "MainForm.h"
#include "MainFormAdvert.h"
#include "MainFormEvents.h"
#include "MainFormWebPages.h"
#include "ui/controls/BackgroundDrag.h"

#include "chat/ChatWindows.h"
#include "suite/config/UserSettings.h"
#include "engine/core/QuorvixClient.h"
#include "engine/settings/ClientSettings.h"
#include "platform/CopyDataChannel.h"
#include "platform/Logs.h"
#include "shell/config/DefaultConfig.h"
#include "suite/links/GXProcessMessages.h"
#include "suite/links/GXUtils.h"
#include "shell/main/MainFormChatHost.h"
#include "shell/util/ShellUtils.h"
#include "ui/controls/Panel.h"
#include "ui/tray/QuorvixTrayIcon.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWindow>

TMainForm* TheMainForm = nullptr;

namespace {

const QString kAppTitle = QStringLiteral("翠鸣聊聊");
constexpr uint32_t kInternalVersion = 11010049;
constexpr int kMinimumWidth = 280;

}  // namespace

TMainForm::TMainForm(const QString& programFolder, TChatWindows& chatWindows, const TShellTiming& timing,
                     const Timing& engineTiming, QWidget* parent)
    : TQuorvixSkinForm(parent),
      fProgramFolder(programFolder.endsWith(QLatin1Char('/')) ? programFolder : programFolder + QLatin1Char('/')),
      fDefaultConfig(std::make_unique<TDefaultConfig>(fProgramFolder)),
      fChatWindows(chatWindows),
      fTiming(timing)
{
    TheMainForm = this;
    setObjectName(QStringLiteral("MainForm"));
    // Throws when ClientConfig.XML cannot be read: the creation fails as a whole.
    try {
        QuorvixClient = new TQuorvixClient(this, fProgramFolder, engineTiming);
    } catch (...) {
        TheMainForm = nullptr;
        throw;
    }
    Channel = new TCopyDataChannel(this);
    connect(Channel, &TCopyDataChannel::CopyDataReceived, this, [this](int code, const QString& text) {
        // 9010 carries host tables and protocol commands inside one program
        // only; from another program it could steer the login.
        if (code == CopyDataServerHosts)
            return;
        WMCopyData(code, text);
    });
    fQuitWaitTimer.setInterval(fTiming.QuitWaitStepMs);
    connect(&fQuitWaitTimer, &QTimer::timeout, this, &TMainForm::WaitForChatWindows);
    try {
        FormCreate();
    } catch (...) {
        // No destructor runs for a window that was never built: leave no dangling pointer.
        TheMainForm = nullptr;
        throw;
    }
    fChatHost = new TMainFormChatHost(*this, fChatWindows);
    fChatWindows.Attach(fChatHost->Hosts());
}

TMainForm::~TMainForm()
{
    // FormDestroy: the chat windows hold the hosts, so they go first; then a
    // connected engine logs out.
    fChatWindows.Detach();
    fQuitWaitTimer.stop();
    if (fQuitQuestion)
        delete fQuitQuestion.data();
    try {
        // A room recording is finished even when the connection is gone.
        if (fEvents)
            fEvents->BeforeLogout();
        if (QuorvixClient->Connected())
            QuorvixClient->Logout();
    } catch (const std::exception& e) {
        AppendLog(QStringLiteral("logout at exit failed: %1").arg(QString::fromUtf8(e.what())), fProgramFolder);
    }
    Channel->Close();
    // These unbind their engine events when they go; the engine, the first
    // child made, would already be gone when the children are deleted.
    delete fAdvert;
    fAdvert = nullptr;
    delete fWebPages;
    fWebPages = nullptr;
    if (TheMainForm == this)
        TheMainForm = nullptr;
}

void TMainForm::FormCreate()
{
    // 1. Title with the shown version of the installation.
    const QString version = ReadIniString(GetParentFolder(fProgramFolder) + QStringLiteral("Update/Updategrad.ini"),
                                          QStringLiteral("Update"), QStringLiteral("QXShowVer"), QString());
    const QString title = kAppTitle + version;
    // 5. The version number the login request carries.
    QuorvixClient->InternalVersion = kInternalVersion;
    BuildActions();
    BuildLoginPanel();
    BuildWorkArea();
    // The window is dragged by the backgrounds of both panels, not only its caption.
    new TBackgroundDrag(this, {pnlLogout, pnlWorkArea});
    BuildPresence();
    BuildColorMenu();
    BuildHotKeys();
    // 7. Caption.
    setWindowTitle(title);
    // W, not O: the tray menu lists it under 在线(&O).
    actOpenMainForm->setText(QStringLiteral("打开 ") + title + QStringLiteral(" 主界面(&W)"));
    setMinimumSize(kMinimumWidth, 616);
    // 11. Skin, colour, bounds, show-on-start, always-on-top.
    LoadDefaultConfig();
    LoadOtherIMProtocols();
    BindEngineEvents();
    BindContactEvents();
    fEvents = new TMainFormEvents(*this, fChatWindows, fTiming);
    fEvents->BindEngineEvents();
    WatchSession();
    // 15. Language; ends with the login panel update, which shows the tray icon.
    ApplyLanguage(fProgramFolder + QStringLiteral("Languages/简体中文.ini"));
    // The contact pages are registered under the captions just read.
    BuildContactPages();
    BuildMainMenu();
    fWebPages = new TMainFormWebPages(*this);
    fAdvert = new TMainFormAdvert(*this);
    fAdvert->OnNotice = [this] {
        fWebPages->ShowSearchHint();
        fChatWindows.RefreshTalkingFormAdverts();
    };
    // 17. Colour.
    ChangeColor(UIMainColor);
    StylePopupMenusOnShow();
    // 19. Auto-login: the saved login starts with its host query.
    if (QuorvixClient->AutoLogin() && QuorvixClient->Settings().PasswordSaved)
        actLoginAsExecute();
}

void TMainForm::BuildActions()
{
    TrayIcon = new TQuorvixTrayIcon(this);
    actOpenMainForm = new QAction(this);
    actOpenMainForm->setObjectName(QStringLiteral("actOpenMainForm"));
    connect(actOpenMainForm, &QAction::triggered, this, &TMainForm::actOpenMainFormExecute);
    actClose = new QAction(QStringLiteral("关闭(&C)"), this);
    actClose->setObjectName(QStringLiteral("actClose"));
    connect(actClose, &QAction::triggered, this, &TMainForm::actCloseExecute);
    actAlwaysOnTop = new QAction(QStringLiteral("总在最前面(&N)"), this);
    actAlwaysOnTop->setObjectName(QStringLiteral("actAlwaysOnTop"));
    actAlwaysOnTop->setCheckable(true);
    connect(actAlwaysOnTop, &QAction::triggered, this, &TMainForm::actAlwaysOnTopExecute);
    actQuit = new QAction(QStringLiteral("退出(&X)"), this);
    actQuit->setObjectName(QStringLiteral("actQuit"));
    connect(actQuit, &QAction::triggered, this, &TMainForm::actQuitExecute);
    actLogout = new QAction(QStringLiteral("注销(&L)"), this);
    actLogout->setObjectName(QStringLiteral("actLogout"));
    connect(actLogout, &QAction::triggered, this, &TMainForm::actLogoutExecute);

    ppTrayIcon = new QMenu(this);
    ppTrayIcon->setObjectName(QStringLiteral("ppTrayIcon"));
    ppTrayIcon->addAction(actOpenMainForm);
    ppTrayIcon->addAction(actAlwaysOnTop);
    ppTrayIcon->addSeparator();
    ppTrayIcon->addAction(actQuit);
    TrayIcon->SetPopupMenu(ppTrayIcon);
    // Click and double click both open the newest waiting conversation, else the window.
    auto trayClick = [this] {
        if (fChatHost)
            fChatHost->TrayIconDblClick();
        else
            actOpenMainFormExecute();
    };
    connect(TrayIcon, &TQuorvixTrayIcon::DoubleClicked, this, trayClick);
    connect(TrayIcon, &TQuorvixTrayIcon::Clicked, this, trayClick);

    // The main menu; its captions come from the language file.
    mnuFile = new QMenu(QStringLiteral("文件(&F)"), this);
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFile->addAction(actOpenMainForm);
    itmSignOut = mnuFile->addAction(actLogout->text());
    connect(itmSignOut, &QAction::triggered, actLogout, &QAction::trigger);
    mnuFile->addSeparator();
    mnuMyStatus = mnuFile->addMenu(QStringLiteral("我的状态(&M)"));
    mnuFile->addSeparator();
    itmConnection = mnuFile->addAction(QStringLiteral("连接设置(&S)"));
    itmPersonal = mnuFile->addAction(QStringLiteral("个人设置(&P)"));
    mnuFile->addSeparator();
    mnuFile->addAction(actAlwaysOnTop);
    mnuFile->addAction(actQuit);
    mnuEdit = new QMenu(QStringLiteral("视图(&V)"), this);
    mnuTools = new QMenu(QStringLiteral("工具(&T)"), this);
    mnuHelp = new QMenu(QStringLiteral("帮助(&H)"), this);

    ppLanguages = new QMenu(this);
    ppLanguages->setObjectName(QStringLiteral("ppLanguages"));
    connect(ppLanguages, &QMenu::aboutToShow, this,
            [this] { FillLanguageMenu(fProgramFolder + QStringLiteral("Languages/")); });
    addAction(actClose);
    actClose->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // The window's first exposure paints it and puts the frame on the screen;
    // what the login panel does not need comes after that.
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        windowHandle()->removeEventFilter(this);
        QTimer::singleShot(0, this, &TMainForm::StartAfterShown);
    }
    return TQuorvixSkinForm::eventFilter(watched, event);
}

bool TMainForm::event(QEvent* event)
{
    const bool handled = TQuorvixSkinForm::event(event);
    // The set minimum is a floor: a row that needs more (the service links in a
    // larger font) widens the window instead of being squeezed until glyphs are cut.
    if ((event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show) && layout()) {
        const int needed = qMax(kMinimumWidth, layout()->totalMinimumSize().width());
        if (minimumWidth() != needed) {
            setMinimumWidth(needed);
            // Widened past the screen's edge (placed there at the narrower
            // width): the window moves in rather than losing its close button.
            if (const QScreen* s = screen()) {
                const QRect area = s->availableGeometry();
                if (geometry().right() > area.right())
                    move(qMax(area.left(), area.right() + 1 - width()), y());
            }
        }
    }
    return handled;
}

void TMainForm::showEvent(QShowEvent* event)
{
    TQuorvixSkinForm::showEvent(event);
    if (windowHandle())
        windowHandle()->installEventFilter(this);
    if (!event->spontaneous())
        FormShow();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // FormCloseQuery: the bounds are kept whatever the close is for.
    SaveWindowBounds();
    if (fClosingForReal) {
        event->accept();
        return;
    }
    // FormClose: closing never ends the program.
    event->ignore();
    if (TQuorvixTrayIcon::HostAvailable())
        HideToTray();
    else
        showMinimized();  // no tray to come back from
}

void TMainForm::HideToTray()
{
    // The desktop animates a window going to the tray itself.
    hide();
    MainFormHidden = true;
}

void TMainForm::SaveWindowBounds()
{
    if (isMaximized())
        return;  // a maximised window keeps the last saved bounds
    const QRect r = geometry();
    MainFormLeft = r.x();
    MainFormTop = r.y();
    MainFormWidth = r.width();
    MainFormHeight = r.height();
    QString error;
    if (!SaveDefaultConfig(&error))
        AppendLog(error, fProgramFolder);  // the window still hides
}

void TMainForm::actOpenMainFormExecute()
{
    if (isMinimized())
        showNormal();
    else
        show();
    ForceForegroundWindow(this);
    MainFormHidden = false;
}

void TMainForm::actCloseExecute()
{
    close();
}

void TMainForm::actAlwaysOnTopExecute()
{
    AlwaysOnTop = !AlwaysOnTop;
    ApplyStayOnTop();
    QString error;
    if (!SaveDefaultConfig(&error))
        AppendLog(error, fProgramFolder);
}

void TMainForm::ApplyStayOnTop()
{
    actAlwaysOnTop->setChecked(AlwaysOnTop);
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) == AlwaysOnTop)
        return;
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, AlwaysOnTop);
    // Changing the flag recreates the native window, which hides it.
    if (wasVisible)
        show();
}

bool TMainForm::IsLoggedIn() const
{
    return QuorvixClient->LoggedIn() && QuorvixClient->Connected() && QuorvixClient->LoginedUser() != nullptr;
}

void TMainForm::actQuitExecute()
{
    if (fQuitting || fQuitQuestion)
        return;
    try {
        if (QuorvixClient->Connected()) {
            if (TMeetingRoomsWindow* room = fChatWindows.MeetingRoomsWindow())
                room->LeaveRoom();
            fEvents->BeforeLogout();
            if (fChatWindows.TalkingFormCount() > 0) {
                // Asked without a nested loop: the answer continues the road.
                auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("提示"),
                                            QStringLiteral("此操作将会关闭所有的对话窗口，确定要退出吗？"),
                                            QMessageBox::Ok | QMessageBox::Cancel);
                box->setAttribute(Qt::WA_DeleteOnClose);
                fQuitQuestion = box;
                connect(box, &QMessageBox::finished, this, [this](int result) {
                    if (result == QMessageBox::Ok)
                        ContinueQuitAfterQuestion();
                });
                box->open();
                return;
            }
            fQuitting = true;
            QuorvixClient->Logout();
        }
        fQuitting = true;
        FinishQuit();
    } catch (const std::exception& e) {
        QuitFailed(e.what());
    }
}

void TMainForm::QuitForUpdate()
{
    if (fQuitting)
        return;
    if (fQuitQuestion)
        fQuitQuestion->close();
    fQuitting = true;
    if (QuorvixClient->Connected()) {
        if (TMeetingRoomsWindow* room = fChatWindows.MeetingRoomsWindow())
            room->LeaveRoom();
        fEvents->BeforeLogout();
        if (fChatWindows.TalkingFormCount() > 0) {
            if (isVisible())
                close();
            fChatWindows.FreeAllTalkingForms();
            fQuitWaits = 0;
            fQuitWaitTimer.start();
            return;
        }
        try {
            QuorvixClient->Logout();
        } catch (const std::exception& e) {
            AppendLog(QStringLiteral("logout failed: %1").arg(QString::fromUtf8(e.what())), fProgramFolder);
        }
    }
    FinishQuit();
}

void TMainForm::ContinueQuitAfterQuestion()
{
    fQuitting = true;
    try {
        if (isVisible())
            close();
        fChatWindows.FreeAllTalkingForms();
        fQuitWaits = 0;
        fQuitWaitTimer.start();
    } catch (const std::exception& e) {
        QuitFailed(e.what());
    }
}

void TMainForm::WaitForChatWindows()
{
    // Chat windows may take a moment to go; one that never does is given up.
    ++fQuitWaits;
    if (fChatWindows.TalkingFormCount() > 0 && fQuitWaits < fTiming.QuitWaitSteps)
        return;
    fQuitWaitTimer.stop();
    if (fChatWindows.TalkingFormCount() > 0)
        AppendLog(QStringLiteral("quit: %1 chat window(s) still open after %2 ms, quitting anyway")
                      .arg(fChatWindows.TalkingFormCount())
                      .arg(fQuitWaits * fTiming.QuitWaitStepMs),
                  fProgramFolder);
    try {
        // A room recording is finished even when the connection is gone.
        if (fEvents)
            fEvents->BeforeLogout();
        if (QuorvixClient->Connected())
            QuorvixClient->Logout();
        FinishQuit();
    } catch (const std::exception& e) {
        QuitFailed(e.what());
    }
}

void TMainForm::FinishQuit()
{
    if (isVisible())
        close();  // hides to the tray, saving the bounds
    fClosingForReal = true;
    SaveWindowBounds();
    hide();
    TrayIcon->SetVisible(false);
    Channel->Close();
    if (OnQuit)
        OnQuit();
}

void TMainForm::QuitFailed(const char* what)
{
    // Whatever went wrong, a quit ends the program.
    AppendLog(QStringLiteral("quit: %1").arg(QString::fromUtf8(what)), fProgramFolder);
    fQuitWaitTimer.stop();
    fClosingForReal = true;
    hide();
    TrayIcon->SetVisible(false);
    Channel->Close();
    if (OnQuit)
        OnQuit();
}

bool TMainForm::OpenChannel(bool removeStale, QString* error)
{
    return Channel->Listen(MessengerWindowClass, removeStale, error);
}

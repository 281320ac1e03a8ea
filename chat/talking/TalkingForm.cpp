/*
 * Implements a chat window for one contact or one team. The constructor builds the widgets, binds
 * the window's own keys, restores position and size from the host's settings, and only then
 * registers the window. Messages, notices and unread entries become HTML appended to the window's
 * display. RefreshDestination keeps the destination line and the hint bar in step with login
 * state, blacklist and presence, and disables the whole client area when nothing can be sent.
 * Closing goes through closeEvent: running tasks and temporary teams ask first, and a yes calls
 * close() again, which then passes.
 */
#include "chat/talking/TalkingForm.h"

#include "chat/display/ChatWindowParts.h"
#include "chat/display/ChatDisplay.h"
#include "chat/talking/CallPanel.h"
#include "chat/talking/TalkingForms.h"
#include "chat/talking/TalkingTiming.h"
#include "engine/core/QuorvixClient.h"
#include "engine/model/ContactModel.h"
#include "engine/model/ContactNames.h"
#include "engine/model/QuorvixTeam.h"
#include "engine/model/QuorvixUser.h"
#include "engine/util/GeneralHelpers.h"
#include "platform/DayTime.h"
#include "ui/contacts/QuorvixContacterListView.h"
#include "ui/controls/BackgroundDrag.h"
#include "ui/controls/HeadPicture.h"
#include "ui/controls/QuorvixButton.h"
#include "ui/controls/QuorvixRichEdit.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

// A single function-local instance, made on first call and shared by every chat window.
TTalkingTiming& TalkingTiming()
{
    static TTalkingTiming timing;
    return timing;
}

using ChatWindowParts::ToolButton;

namespace {

// The input area's starting height in the splitter; InputAreaMinimum is as far as the user can
// drag it down.
constexpr int InputAreaHeight = 138;
constexpr int InputAreaMinimum = 96;

// A contact's head picture in one of the person panel's frames; a GIF moves
// only while the main window's option asks for it.
void ShowHead(QLabel* label, ITalkingHost* host, const std::shared_ptr<TQuorvixUser>& user)
{
    // Fits inside the person panel's 100x100 boxed labels.
    constexpr int size = 96;
    // The helper returns true once it has shown the user's own picture; only then is the default
    // skipped.
    if (ShowHeadPicture(label, user->GetHeadImageFileName(), user->HeadImageFileType == 1,
                        host->ShowGIFInTalkingForm(), QSize(size, size)))
        return;
    // Falls back to the program's default head bitmap; if that fails to load, a flat light square
    // of the same size is used.
    QPixmap p(host->ProgramFolder() + QStringLiteral("Images/Small/DefaultHeadImage_60.bmp"));
    if (p.isNull()) {
        p = QPixmap(size, size);
        p.fill(QColor(0xE8, 0xEE, 0xF6));
    }
    label->setPixmap(p.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

}  // namespace

TTalkingForm::TTalkingForm(ITalkingHost* host) : TQuorvixSkinForm(host ? host->HostWindow() : nullptr), fHost(host)
{
    // Its own top-level window with a taskbar entry, though the main window owns it.
    setWindowFlag(Qt::Window, true);
    // Closing destroys the window, so the destructor's geometry save and unregistering run on
    // every close.
    setAttribute(Qt::WA_DeleteOnClose);
    ChatWindowParts::TakeHostSkin(*this, fHost->SkinName());
    setMinimumSize(475, 374);
    // The suite's font aliases give this name a face on every system.
    setFont(QFont(QStringLiteral("宋体"), 9));
    BuildLayout();
    BuildWindowKeys();

    // Position and size from the main window's settings, kept inside the work area.
    const TTalkingSettings& s = fHost->Settings();
    // Used only when there is no primary screen.
    QRect area(0, 0, 1024, 768);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // Example: an area 1280 wide, a stored left of 1000 and a width of 475 give 1475 > 1280, so
    // left becomes 805. Negative stored values start at 0, and sizes never go below the minimum of
    // 475x374.
    int left = std::max(0, s.TalkingFormLeft), top = std::max(0, s.TalkingFormTop);
    const int width = std::max(s.TalkingFormWidth, minimumWidth());
    const int height = std::max(s.TalkingFormHeight, minimumHeight());
    if (left + width > area.width())
        left = std::max(0, area.width() - width);
    if (top + height > area.height())
        top = std::max(0, area.height() - height);
    setGeometry(left, top, width, height);
    setWindowFlag(Qt::WindowStaysOnTopHint, s.TalkingFormAlwaysOnTop);

    fClearInputting.setSingleShot(true);
    // Single shot: the state line is cleared once, some time after the timer is started elsewhere.
    connect(&fClearInputting, &QTimer::timeout, this, [this] { fState->clear(); });
    connect(&fShakeTimer, &QTimer::timeout, this, &TTalkingForm::ShakeAnimationStep);

    TFontRec font;
    // The stored message font string becomes the input box's font.
    StringToFont(s.MessageFont, font, true);
    SetInputFont(font);
    connect(fFontButton, &QToolButton::clicked, this, &TTalkingForm::EditFontSetExecute);

    ChangeColor(fHost->UIColor());
    InitFiles();
    LoadAdvert();
    // Registered last, so the registry never holds a half-built window.
    RegisterTalkingForm(this);
}

TTalkingForm::~TTalkingForm()
{
    // A maximized window keeps its stored normal geometry instead of overwriting it with the
    // maximized one.
    if (!isMaximized()) {
        TTalkingSettings& s = fHost->Settings();
        s.TalkingFormLeft = x();
        s.TalkingFormTop = y();
        s.TalkingFormWidth = width();
        s.TalkingFormHeight = height();
        try {
            fHost->SaveDefaultConfig();
        } catch (...) {
            // A window can always close.
        }
    }
    // Tasks stop before the window leaves the registry.
    StopAllTasks();
    UnregisterTalkingForm(this);
}

void TTalkingForm::BuildLayout()
{
    // All controls live under fClient, so RefreshDestination can disable sending and input with
    // one call.
    fClient = new QWidget(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);  // the skin frame stays the window's margin: a skin loaded later sets it anew
    outer->setSpacing(0);
    outer->addWidget(fClient);
    auto* main = new QVBoxLayout(fClient);
    main->setContentsMargins(4, 0, 4, 4);
    main->setSpacing(2);

    // Tool bar.
    fToolBar = new QWidget(fClient);
    fToolBar->setFixedHeight(44);
    auto* tools = new QHBoxLayout(fToolBar);
    tools->setContentsMargins(15, 2, 2, 2);
    fInviteButton = ToolButton(fToolBar, QStringLiteral("多方洽谈"), QStringLiteral("邀请更多的人加入对话"));
    fTeamInviteButton = ToolButton(fToolBar, QStringLiteral("推荐朋友加入"));
    fTeamSettingsButton = ToolButton(fToolBar, QStringLiteral("群设置"));
    fRoomButton = ToolButton(fToolBar, QStringLiteral("语音聊天室"), QStringLiteral("邀请好友进入您的语音聊天室"));
    fRoomButton->setObjectName(QStringLiteral("RoomButton"));
    tools->addWidget(fInviteButton);
    tools->addWidget(fTeamInviteButton);
    tools->addWidget(fRoomButton);
    tools->addWidget(fTeamSettingsButton);
    main->addWidget(fToolBar);
    // Both invite buttons share one slot; ShowModeControls shows only the one for the current
    // mode.
    connect(fInviteButton, &QToolButton::clicked, this, &TTalkingForm::Invite);
    connect(fTeamInviteButton, &QToolButton::clicked, this, &TTalkingForm::Invite);
    connect(fRoomButton, &QToolButton::clicked, this, &TTalkingForm::StartRoom);
    // Does nothing when Team() finds no team, for example when the user has left it.
    connect(fTeamSettingsButton, &QToolButton::clicked, this, [this] {
        if (Team())
            fHost->ShowTeamOptions(fTeamID);
    });

    auto* body = new QHBoxLayout();
    body->setSpacing(4);
    main->addLayout(body, 1);

    // Talking area: destination line, hint bar, display, input area.
    auto* talking = new QVBoxLayout();
    talking->setSpacing(1);
    body->addLayout(talking, 1);
    fDest = new QLabel(fClient);
    fDest->setTextFormat(Qt::PlainText);
    fDest->setCursor(Qt::PointingHandCursor);
    // eventFilter uses this to re-elide the line on resize and to open the peer's or team's
    // details on click.
    fDest->installEventFilter(this);
    talking->addWidget(fDest);
    fHintBar = new QWidget(fClient);
    auto* hintLayout = new QHBoxLayout(fHintBar);
    hintLayout->setContentsMargins(4, 2, 4, 2);
    fHint = new QLabel(fHintBar);
    fHint->setTextFormat(Qt::PlainText);
    fHint->setWordWrap(true);
    fHint->setStyleSheet(QStringLiteral("color:#990000"));
    hintLayout->addWidget(fHint);
    fHintBar->setObjectName(QStringLiteral("HintBar"));
    fHintBar->setAttribute(Qt::WA_StyledBackground);
    fHintBar->setStyleSheet(QStringLiteral("background:#FFFFE1"));
    // Stays hidden until RefreshDestination has a hint to show.
    fHintBar->hide();
    talking->addWidget(fHintBar);
    // The display sits in a frame of its own: a web view draws no border.
    fDisplayFrame = new QFrame(fClient);
    fDisplayFrame->setObjectName(QStringLiteral("DisplayFrame"));
    auto* displayLayout = new QVBoxLayout(fDisplayFrame);
    displayLayout->setContentsMargins(1, 1, 1, 1);
    fDisplay = new TChatDisplay(fHost->ProgramFolder(), fDisplayFrame);
    displayLayout->addWidget(fDisplay);
    fDisplay->setMinimumHeight(80);
    fDisplay->OnOpenLink = [this](const QString& url) { fHost->OpenInBrowser(url); };
    BuildDisplayMenu();
    // The input area takes its 138 pixels; a one-pixel splitter above it
    // gives the user more of either.
    auto* split = new QSplitter(Qt::Vertical, fClient);
    split->setObjectName(QStringLiteral("TalkSplitter"));
    split->setHandleWidth(1);
    // Neither pane can be dragged down to nothing.
    split->setChildrenCollapsible(false);
    split->addWidget(fDisplayFrame);
    talking->addWidget(split, 1);

    auto* inputArea = new QWidget(split);
    inputArea->setObjectName(QStringLiteral("InputArea"));
    inputArea->setMinimumHeight(InputAreaMinimum);
    split->addWidget(inputArea);
    // When the window resizes, all growth goes to the display and the input area keeps its height;
    // the starting sizes give the display the larger share.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    split->setSizes({1000, InputAreaHeight});
    auto* inputLayout = new QVBoxLayout(inputArea);
    inputLayout->setContentsMargins(0, 0, 0, 0);
    inputLayout->setSpacing(2);
    auto* format = new QHBoxLayout();
    fFontButton = ToolButton(inputArea, QStringLiteral("字体"), QStringLiteral("更改字体"));
    fFaceButton = ToolButton(inputArea, QStringLiteral("表情"), QStringLiteral("选择表情"));
    fShakeButton = ToolButton(inputArea, QStringLiteral("震动"), QStringLiteral("发送闪屏震动"));
    fHistoryButton = ToolButton(inputArea, QStringLiteral("消息记录"));
    connect(fFaceButton, &QToolButton::clicked, this, &TTalkingForm::spbFaceClick);
    fImageButton = ToolButton(inputArea, QStringLiteral("图片"), QStringLiteral("发送图片"));
    connect(fImageButton, &QToolButton::clicked, this, &TTalkingForm::spbSendImageClick);
    fBlockButton = ToolButton(inputArea, QStringLiteral("屏蔽群消息"));
    connect(fBlockButton, &QToolButton::clicked, this, &TTalkingForm::ToggleTeamBlocked);
    format->addWidget(fFontButton);
    format->addWidget(fFaceButton);
    format->addWidget(fImageButton);
    format->addWidget(fShakeButton);
    format->addStretch();
    format->addWidget(fBlockButton);
    format->addWidget(fHistoryButton);
    inputLayout->addLayout(format);
    connect(fShakeButton, &QToolButton::clicked, this, &TTalkingForm::spbShakeWindowClick);
    connect(fHistoryButton, &QToolButton::clicked, this, &TTalkingForm::OpenMessageHistory);

    fInput = new TQuorvixRichEdit(inputArea);
    // Pasted rich text arrives as plain text.
    fInput->setAcceptRichText(false);
    fInput->setStyleSheet(QStringLiteral("background:white"));
    // eventFilter catches key presses here and lets SendKey decide whether Enter sends.
    fInput->installEventFilter(this);
    inputLayout->addWidget(fInput, 1);
    connect(fInput, &QTextEdit::textChanged, this, &TTalkingForm::RichEdInputerChange);
    fInputMenu = new QMenu(this);
    fInputMenu->addAction(QStringLiteral("撤消(&U)"), QKeySequence::Undo, fInput, &QTextEdit::undo);
    fInputMenu->addAction(QStringLiteral("剪切(&T)"), QKeySequence::Cut, fInput, &QTextEdit::cut);
    fInputMenu->addAction(QStringLiteral("复制(&C)"), QKeySequence::Copy, fInput, &QTextEdit::copy);
    fInputMenu->addAction(QStringLiteral("粘贴(&P)"), QKeySequence::Paste, fInput, &QTextEdit::paste);
    fInputMenu->addAction(QStringLiteral("删除(&T)"), QKeySequence::Delete, fInput,
                          [this] { fInput->textCursor().removeSelectedText(); });
    fInputMenu->addAction(QStringLiteral("全选(&A)"), QKeySequence::SelectAll, fInput, &QTextEdit::selectAll);
    fInputMenu->addSeparator();
    fInputMenu->addAction(QStringLiteral("更改字体(&F)..."), this, &TTalkingForm::EditFontSetExecute);
    // Replaces QTextEdit's own menu; the position arrives in viewport coordinates, hence the
    // mapping through viewport().
    fInput->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(fInput, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { fInputMenu->popup(fInput->viewport()->mapToGlobal(p)); });

    auto* bottom = new QHBoxLayout();
    fState = new QLabel(inputArea);
    fState->setTextFormat(Qt::PlainText);
    bottom->addWidget(fState, 1);
    fClose = new TQuorvixButton(inputArea);
    fClose->setText(QStringLiteral("关闭"));
    fClose->setFixedSize(69, 22);
    fSend = new TQuorvixButton(inputArea);
    fSend->setText(QStringLiteral("发送"));
    fSend->setFixedSize(69, 22);
    fSendStyle = new QToolButton(inputArea);
    fSendStyle->setArrowType(Qt::DownArrow);
    fSendStyle->setFixedSize(18, 22);
    auto* styleMenu = new QMenu(fSendStyle);
    QAction* enter = styleMenu->addAction(QStringLiteral("按Enter键发送消息(&E)"));
    QAction* ctrlEnter = styleMenu->addAction(QStringLiteral("按Ctrl+Enter键发送消息(&T)"));
    enter->setCheckable(true);
    ctrlEnter->setCheckable(true);
    // The group makes the two send-key choices exclusive.
    auto* group = new QActionGroup(styleMenu);
    group->addAction(enter);
    group->addAction(ctrlEnter);
    (fHost->Settings().CtrlEnterSendMessage ? ctrlEnter : enter)->setChecked(true);
    connect(enter, &QAction::triggered, this, [this] { fHost->SetCtrlEnterSendMessage(false); });
    connect(ctrlEnter, &QAction::triggered, this, [this] { fHost->SetCtrlEnterSendMessage(true); });
    styleMenu->addSeparator();
    fOnTopAction = styleMenu->addAction(QStringLiteral("对话窗口总在最前面(&N)"));
    fOnTopAction->setCheckable(true);
    fOnTopAction->setChecked(fHost->Settings().TalkingFormAlwaysOnTop);
    connect(fOnTopAction, &QAction::triggered, this, [this](bool on) { SetTalkingFormsAlwaysOnTop(fHost, on); });
    connect(fSendStyle, &QToolButton::clicked, this,
            [this, styleMenu] { styleMenu->popup(fSendStyle->mapToGlobal(QPoint(0, fSendStyle->height()))); });
    bottom->addWidget(fClose);
    bottom->addWidget(fSend);
    bottom->addWidget(fSendStyle);
    bottom->setSpacing(2);
    inputLayout->addLayout(bottom);
    connect(fSend, &QPushButton::clicked, this, &TTalkingForm::btSendClick);
    // Goes through closeEvent, so the task and team questions apply to the button too.
    connect(fClose, &QPushButton::clicked, this, &QWidget::close);
    // The backgrounds drag the window as its caption does.
    new TBackgroundDrag(this, {fToolBar, inputArea, fState});

    // Right-hand panels: the person panel or the team panel.
    fPersonPanel = new QWidget(fClient);
    fPersonPanel->setFixedWidth(120);
    auto* person = new QVBoxLayout(fPersonPanel);
    person->setContentsMargins(4, 4, 4, 4);
    fPeerPicture = new QLabel(fPersonPanel);
    fPeerPicture->setFixedSize(100, 100);
    fPeerPicture->setAlignment(Qt::AlignCenter);
    fPeerPicture->setFrameShape(QFrame::Box);
    fOwnPicture = new QLabel(fPersonPanel);
    fOwnPicture->setFixedSize(100, 100);
    fOwnPicture->setAlignment(Qt::AlignCenter);
    fOwnPicture->setFrameShape(QFrame::Box);
    person->addWidget(fPeerPicture);
    person->addStretch();
    person->addWidget(fOwnPicture);
    body->addWidget(fPersonPanel);

    fTeamPanel = new QWidget(fClient);
    fTeamPanel->setFixedWidth(170);
    auto* team = new QVBoxLayout(fTeamPanel);
    team->setContentsMargins(2, 2, 2, 2);
    auto* noticeCaption = new QLabel(QStringLiteral("群公告"), fTeamPanel);
    team->addWidget(noticeCaption);
    fNotice = new QPlainTextEdit(fTeamPanel);
    fNotice->setReadOnly(true);
    fNotice->setFixedHeight(90);
    team->addWidget(fNotice);
    team->addSpacing(6);
    fTeamOptions = new QToolButton(fTeamPanel);
    fTeamOptions->setText(QStringLiteral("选项"));
    fTeamOptions->setPopupMode(QToolButton::InstantPopup);
    auto* options = new QMenu(fTeamOptions);
    options->addAction(QStringLiteral("查看群资料(&D)..."), this, [this] {
        if (Team())
            fHost->ShowTeamOptions(fTeamID);
    });
    options->addSeparator();
    fQuitAction = options->addAction(QStringLiteral("退出该群"), this, &TTalkingForm::QuitOrDisbandTeam);
    fTeamOptions->setMenu(options);
    auto* membersRow = new QHBoxLayout();
    membersRow->addWidget(new QLabel(QStringLiteral("群成员"), fTeamPanel));
    fMemberCount = new QLabel(fTeamPanel);
    membersRow->addWidget(fMemberCount, 1);
    membersRow->addWidget(fTeamOptions);
    team->addLayout(membersRow);
    body->addWidget(fTeamPanel);
    // Hidden until team mode; person mode is the default.
    fTeamPanel->hide();
    BuildCallControls(fToolBar, tools, body);
    BuildSidePanelControls(body);
    BuildAdvertArea(fToolBar, tools);
    // The team-only buttons start hidden to match person mode.
    fTeamInviteButton->hide();
    fTeamSettingsButton->hide();
}

void TTalkingForm::BuildWindowKeys()
{
    // "关闭" (Esc) and "截屏" (Alt+A) are the window's, wherever its focus is.
    fCloseAction = new QAction(QStringLiteral("关闭"), this);
    fCloseAction->setShortcut(QKeySequence(Qt::Key_Escape));
    // Window context lets the keys fire whatever child has focus.
    fCloseAction->setShortcutContext(Qt::WindowShortcut);
    connect(fCloseAction, &QAction::triggered, this, &QWidget::close);
    addAction(fCloseAction);
    fCaptureAction = new QAction(QStringLiteral("截屏"), this);
    fCaptureAction->setShortcut(QKeySequence(Qt::ALT | Qt::Key_A));
    fCaptureAction->setShortcutContext(Qt::WindowShortcut);
    connect(fCaptureAction, &QAction::triggered, this, &TTalkingForm::spbCopyScreenClick);
    addAction(fCaptureAction);
    // "打开消息历史记录(&H)...": the contact's menu, or the team's options.
    fOpenHistoryAction = new QAction(QStringLiteral("打开消息历史记录(&H)..."), this);
    connect(fOpenHistoryAction, &QAction::triggered, this, &TTalkingForm::OpenMessageHistory);
    // fPeerMenu must already exist, so this runs after BuildLayout.
    fPeerMenu->addAction(fOpenHistoryAction);
    // Index 1 is the separator, so history lands between the team details item and the separator.
    // If the menu had fewer than two actions, value(1) would give null and the action would be
    // appended.
    if (QMenu* options = fTeamOptions->menu())
        options->insertAction(options->actions().value(1), fOpenHistoryAction);
}

void TTalkingForm::OpenMessageHistory()
{
    // Person mode passes the login and -1; team mode passes an empty login and the team id.
    fHost->ShowMessagesManager(fTeamMode ? QString() : fPeerLogin, fTeamMode ? fTeamID : -1);
}

std::shared_ptr<TQuorvixTeam> TTalkingForm::Team() const
{
    TQuorvixClient* c = fHost->Client();
    // Null outside team mode, without an engine, or when the engine no longer lists the team; the
    // hint bar treats the last case as lost membership.
    return (c && fTeamMode) ? c->FindTeam(fTeamID) : nullptr;
}

void TTalkingForm::ShowModeControls()
{
    // A call's panel keeps the side to itself until the call ends.
    const bool calling = fCallPanel && !fCallPanel->isHidden();
    fPersonPanel->setVisible(!fTeamMode && !calling);
    fTeamPanel->setVisible(fTeamMode && !calling);
    fShakeButton->setVisible(!fTeamMode);
    fAudioButton->setVisible(!fTeamMode);
    fVideoButton->setVisible(!fTeamMode);
    fInviteButton->setVisible(!fTeamMode);
    fTeamInviteButton->setVisible(fTeamMode);
    fTeamSettingsButton->setVisible(fTeamMode);
    fBlockButton->setVisible(fTeamMode);
    // Looked up by object name; without such a button nothing changes.
    if (auto* files = fToolBar->findChild<QToolButton*>(QStringLiteral("SendFileButton")))
        files->setVisible(!fTeamMode);
}

void TTalkingForm::SetPeer(const QString& login)
{
    // The mode and login are set even when the user is unknown; then picture, caption and
    // destination stay as they were.
    fTeamMode = false;
    ShowModeControls();
    fPeerLogin = login;
    TQuorvixClient* c = fHost->Client();
    const auto peer = c ? c->FindUser(login) : nullptr;
    if (!peer)
        return;
    ShowHead(fPeerPicture, fHost, peer);
    const QString name = peer->GetShowName();
    // Example: a show name "Li" and login "li01" give "Li(li01)"; an empty show name gives just
    // the login.
    const QString caption = name.isEmpty() ? login : name + QLatin1Char('(') + login + QLatin1Char(')');
    SetCustomCaption(caption);
    setWindowTitle(caption);
    RefreshDestination();
}

void TTalkingForm::LoadMyHeadImage()
{
    TQuorvixClient* c = fHost->Client();
    const auto me = c ? c->Myself() : nullptr;
    if (!me)
        return;
    ShowHead(fOwnPicture, fHost, me);
    // Asks for the user's extra information; a throw, for instance when not logged in, leaves the
    // picture shown.
    try {
        c->RequestUserExInformation(me->LoginName);
    } catch (const std::exception&) {
        // Not logged in: the picture is all there is to show.
    }
}

void TTalkingForm::RefreshDestination()
{
    TQuorvixClient* c = fHost->Client();
    // Starts from the last text, so an unknown peer or missing team keeps the old destination.
    QString full = fDestText;
    if (fTeamMode) {
        if (const auto team = Team()) {
            // A team without a caption is named by its id; a temporary team shows a fixed label
            // instead of its name.
            QString name = team->Caption.isEmpty() ? QString::number(team->TeamID) : team->Caption;
            name = team->Temporary ? QStringLiteral("多人对话") : name + QStringLiteral("(群对话)");
            full = QStringLiteral("发送至: ") + name;
            if (!team->Intro.isEmpty())
                full += QStringLiteral(" - ") + QString(team->Intro).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        }
    } else if (const auto peer = c ? c->FindUser(fPeerLogin) : nullptr) {
        const QString name = peer->GetShowName().isEmpty() ? peer->LoginName : peer->GetShowName();
        // Away (state 2) with a leave message shows that message; any other state is named by
        // State % 3, so state 4 reads as state 1.
        const QString state = peer->State == 2 && !peer->LeaveMessage.isEmpty() ? peer->LeaveMessage
                                                                                : StateName(peer->State % 3);
        full = QStringLiteral("发送至: ") + name + QStringLiteral(" (") + state;
        full += peer->Watchword.isEmpty() ? QStringLiteral(")") : QStringLiteral(")  - ") + peer->Watchword;
    }
    ApplyDestination(full);

    // Hint bar.
    fClient->setEnabled(true);
    QString hint;
    bool hidden = true;
    if (c && c->IsLoggedIn()) {
        if (fTeamMode) {
            if (!Team()) {
                hint = QStringLiteral("您已不再是 ") + CustomCaption() +
                       QStringLiteral(" 的成员，不支持发送和接收任何消息！");
                hidden = false;
                fClient->setEnabled(false);
            }
        } else if (const auto peer = c->FindUser(fPeerLogin)) {
            // Blacklist takes precedence over the peer's presence hint.
            if (c->Model().Blacklist.Find(fPeerLogin)) {
                hint = QStringLiteral("对方在您的黑名单列表中，将无法收到您的任何消息！");
                hidden = false;
            } else if (peer->State != 1) {
                const QString state = peer->State == 2 && !peer->LeaveMessage.isEmpty() ? peer->LeaveMessage
                                                                                        : StateName(peer->State % 3);
                hint = QStringLiteral("对方也许无法回复，因为其状态为“") + state + QStringLiteral("”");
                hidden = false;
            }
        }
    } else {
        hint = QStringLiteral("您当前的状态为“") + StateName(0) + QStringLiteral("”，不支持发送任何消息！");
        hidden = false;
        fClient->setEnabled(false);
    }
    // The user's own non-online state is shown only when no other hint was chosen.
    if (hidden && c) {
        if (const auto me = c->Myself(); me && me->State != 1) {
            const QString state = me->State == 2 && !me->LeaveMessage.isEmpty() ? me->LeaveMessage : StateName(me->State);
            hint = QStringLiteral("您当前的状态为“") + state + QStringLiteral("”");
            hidden = false;
        }
    }
    fHint->setText(hint);
    fHintBar->setVisible(!hidden);
}

void TTalkingForm::ApplyDestination(const QString& full)
{
    fDestText = full;
    fDest->setToolTip(QString());
    QString shown = full;
    const QFontMetrics fm(fDest->font());
    // Before layout the label may be only a few pixels wide; 300 then stands for its room.
    const int room = fDest->width() > 20 ? fDest->width() : 300;
    // Each pass strips any trailing "...", drops one more character and appends "..." again. So
    // "abcdefgh" becomes "abcdefg...", then "abcdef...", until it fits or fewer than four
    // characters are left. The tooltip carries the full text only when something was cut.
    while (fm.horizontalAdvance(shown) > room && shown.size() >= 4) {
        if (shown.endsWith(QStringLiteral("...")))
            shown.chop(3);
        shown.chop(1);
        shown += QStringLiteral("...");
        fDest->setToolTip(full);
    }
    fDest->setText(shown);
}

bool TTalkingForm::IsDisplayLoaded() const { return fDisplay->IsDisplayLoaded(); }

QDateTime TTalkingForm::TimeOf(double days) const { return DaysToDateTime(days); }

QString TTalkingForm::SenderName(const QString& login) const
{
    TQuorvixClient* c = fHost->Client();
    const auto user = c ? c->FindUser(login) : nullptr;
    const QString name = user ? user->GetShowName() : QString();
    // A show name of only spaces also falls back to the login.
    return name.trimmed().isEmpty() ? login : name;
}

void TTalkingForm::AppendMessageHtml(const QString& name, const QString& fontText, bool grey, bool timedOut,
                                     double time, const QString& text, bool allowUrl)
{
    TFontRec font;
    StringToFont(fontText, font, true);
    // Grey rows are history rows, drawn in a fixed grey whatever the stored colour.
    if (grey)
        font.Color = 0x686868;
    const QString header = ChatHtml::HeaderText(name, TimeOf(time), fHost->Today(), timedOut);
    TQuorvixClient* c = fHost->Client();
    const auto me = c ? c->Myself() : nullptr;
    const QString color = ChatHtml::HeaderColor(grey, name, c ? c->LoginName() : QString(),
                                                me ? me->GetShowName() : QString());
    // History rows draw their faces as live messages do; a picture they lack
    // is not asked for again (its sender may be long gone).
    ChatHtml::TPictureLookup pictures = PictureLookup();
    // History does not ask senders again for pictures it lacks.
    if (grey)
        pictures.Missing = nullptr;
    // Timed-out messages pass false here for their pictures.
    const QString body = ChatHtml::ExpandChatPictureTags(TextToHTMLWithLinks(text, allowUrl), fHost->Faces(),
                                                         !timedOut, &pictures);
    // The header goes through the same conversion as the text, so a name is escaped and its links
    // are handled alike.
    fDisplay->Append(ChatHtml::MessageHtml(color, TextToHTMLWithLinks(header, allowUrl), font, body));
}

void TTalkingForm::AddMessage(const TQuorvixMessage& message, bool timedOut)
{
    AppendMessageHtml(SenderName(message.FromLoginName), message.Font, false, timedOut, message.SendTime,
                      message.Text, fHost->Settings().AllowURL);
    // A message from the peer, matched without regard to case, ends the typing notice.
    if (message.FromLoginName.compare(fPeerLogin, Qt::CaseInsensitive) == 0)
        ShowInputting(false);
}

void TTalkingForm::AddTeamMessage(const TQuorvixTeamMessage& message, bool timedOut)
{
    QString name = SenderName(message.FromLoginName);
    if (const auto team = Team()) {
        // A member's card in the team replaces the show name when it is set.
        const QString card = team->GetMemberRemark(message.FromLoginName);
        if (!card.isEmpty())
            name = card;
    }
    AppendMessageHtml(name, message.Font, false, timedOut, message.SendTime, message.Text,
                      fHost->Settings().AllowURL);
}

void TTalkingForm::ShowColoredNotice(const QString& color, const QString& text)
{
    fDisplay->Append(ChatHtml::NoticeHtml(color, text, fHost->ProgramFolder() + QStringLiteral("Images/Info.gif")));
}

void TTalkingForm::ShowNotice(const QString& text) { ShowColoredNotice(ChatHtml::WarningColor, text); }

void TTalkingForm::ShowSendTooFastNotice() { ShowNotice(QStringLiteral("抱歉，您发送消息的速度太快了！")); }

void TTalkingForm::ShowUnreadMessages()
{
    const QString key = fTeamMode ? TeamUnreadKey(fTeamID) : fPeerLogin;
    // TakeUnread hands over the entries for this key, which is the login or the team's key.
    for (const TUnreadMessage& entry : fHost->TakeUnread(key)) {
        if (entry.TeamMessage)
            AddTeamMessage(*entry.TeamMessage, entry.TimedOut);
        else if (entry.Message)
            AddMessage(*entry.Message, entry.TimedOut);
    }
    // With the unread shown, the matching contact or team item stops flashing.
    if (fTeamMode)
        fHost->StopTeamItemFlash(fTeamID);
    else
        fHost->StopUserItemFlash(fPeerLogin);
}

void TTalkingForm::showEvent(QShowEvent* event)
{
    TQuorvixSkinForm::showEvent(event);
    RefreshCaptureHint();  // the user may have chosen another key meanwhile
    // History and unread load only on the first show; later shows only refresh the capture hint.
    if (fShownOnce)
        return;
    fShownOnce = true;
    LoadLooks();
    // What arrives before the display has loaded waits in it and goes in order.
    try {
        // Each step is wrapped on its own, so a failure in the history still lets unread messages
        // show.
        ShowRecentHistory();
    } catch (const std::exception&) {
    }
    try {
        ShowUnreadMessages();
    } catch (const std::exception&) {
    }
}

void TTalkingForm::changeEvent(QEvent* event)
{
    TQuorvixSkinForm::changeEvent(event);
    // Only gaining activation marks this window as the active one; losing it changes nothing here.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        SetActiveTalkingForm(this);
}

bool TTalkingForm::eventFilter(QObject* watched, QEvent* event)
{
    // The side panel sees events first and can consume them.
    if (SidePanelEvent(watched, event))
        return true;
    if (watched == fDest && event->type() == QEvent::Resize) {
        ApplyDestination(fDestText);
        // Returns false so the label still handles its own resize and click.
        return false;
    }
    if (watched == fDest && event->type() == QEvent::MouseButtonRelease) {
        if (fTeamMode) {
            if (Team())
                fHost->ShowTeamOptions(fTeamID);
        } else if (!fPeerLogin.isEmpty()) {
            fHost->ShowUserInformation(fPeerLogin);
        }
        return false;
    }
    if (watched == fInput && event->type() == QEvent::KeyPress) {
        bool handled = false;
        // The key is swallowed only when SendKey says it handled it.
        SendKey(static_cast<QKeyEvent*>(event), &handled);
        return handled;
    }
    return TQuorvixSkinForm::eventFilter(watched, event);
}

void TTalkingForm::closeEvent(QCloseEvent* event)
{
    // Only person windows ask about running tasks; team windows go on to the team checks.
    if (!fTeamMode && !fClosingConfirmed && RunningTaskCount() > 0) {
        AskBeforeClosingTasks(event);
        return;
    }
    const auto team = Team();
    // Closes directly when the user has already confirmed, the team is not found or is permanent,
    // or this is a person window, where Team() is null.
    if (fClosingConfirmed || !team || !team->Temporary) {
        StopAllTasks();
        event->accept();
        return;
    }
    TQuorvixClient* c = fHost->Client();
    // The creator, matched without regard to case, disbands; any other member quits.
    const bool creator = c && team->Creator.compare(c->LoginName(), Qt::CaseInsensitive) == 0;
    const QString question = creator ? QStringLiteral("关闭对话窗口将解散此临时群，确定关闭吗？")
                                     : QStringLiteral("关闭对话窗口将退出此临时群，确定关闭吗？");
    // The id is copied, so the answer acts on the team that was asked about.
    const int teamId = fTeamID;
    // Disbands or quits on OK; the window then closes.
    auto leave = [this, creator, teamId](bool ok) {
        if (!ok)
            return false;
        TQuorvixClient* c = fHost->Client();
        try {
            if (c && creator)
                c->DisbandTeam(teamId);
            else if (c)
                c->QuitTeam(teamId);
        } catch (const std::exception&) {
            // Closing goes on: the server drops a temporary team without members anyway.
        }
        // Set before returning true, so the close that follows passes the checks above without
        // asking again.
        fClosingConfirmed = true;
        StopAllTasks();
        return true;
    };
    AskBeforeClosing(event, question, leave);
}

void TTalkingForm::ApplyAlwaysOnTop(bool onTop)
{
    fOnTopAction->setChecked(onTop);
    // Only the menu tick changes when the flag already matches.
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) == onTop)
        return;
    // Changing window flags hides a shown window in Qt, so its place is kept and it is shown
    // again.
    const bool shown = isVisible();
    const QRect place = geometry();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    setGeometry(place);
    if (shown)
        show();
}

void TTalkingForm::Inform(const QString& text)
{
    // Non-modal and deleted on close; the caller does not wait for it.
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("提示"), text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->open();
}

void TTalkingForm::AskBeforeClosingTasks(QCloseEvent* event)
{
    // Transfers and calls end with the window: the user says so first.
    const QString question = QStringLiteral("当前窗口还有 %1 个任务未结束，确定关闭吗？").arg(RunningTaskCount());
    auto closing = [this](bool ok) {
        if (ok) {
            fClosingConfirmed = true;
            StopAllTasks();
        }
        return ok;
    };
    AskBeforeClosing(event, question, closing);
}

void TTalkingForm::AskBeforeClosing(QCloseEvent* event, const QString& question,
                                    const std::function<bool(bool ok)>& closing)
{
    // With a synchronous Confirm hook set, its answer decides the event at once, with no box.
    if (Confirm) {
        event->setAccepted(closing(Confirm(question)));
        return;
    }
    // Asked without a nested loop: the answer closes the window again.
    event->ignore();
    // Stops a second close attempt from opening a second box.
    if (fCloseQuestion)
        return;  // already asked; the open box answers
    fCloseQuestion = true;
    Ask(question, [this, closing](bool ok) {
        fCloseQuestion = false;
        if (closing(ok))
            close();
    });
}

void TTalkingForm::Ask(const QString& question, const std::function<void(bool)>& answer)
{
    if (Confirm) {
        answer(Confirm(question));
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("提示"), question,
                                QMessageBox::Ok | QMessageBox::Cancel, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Only Ok counts as yes; Cancel, Esc or closing the box counts as no.
    connect(box, &QMessageBox::finished, this, [answer](int r) { answer(r == QMessageBox::Ok); });
    box->open();
}

// The room window's layout, entering a room, its members, its commands and
// leaving and closing.
#include "chat/rooms/MeetingRoomsForm.h"

#include "chat/dialogs/MyInputBox.h"
#include "chat/display/ChatWindowParts.h"
#include "chat/display/ChatDisplay.h"
#include "chat/recording/RecordCommand.h"
#include "chat/recording/RoomRecorder.h"
#include "chat/recording/VideoRecForm.h"
#include "chat/rooms/RoomMessageBox.h"
#include "chat/rooms/RoomRules.h"
#include "chat/rooms/RoomSettingForm.h"
#include "chat/rooms/RoomTiming.h"
#include "suite/text/FontText.h"
#include "engine/core/QuorvixClient.h"
#include "engine/media/RoomAudioTransmitter.h"
#include "engine/media/RoomVideoTransmitter.h"
#include "engine/model/QuorvixUser.h"
#include "ui/contacts/ContactViewLooks.h"
#include "ui/contacts/QuorvixContacterListView.h"
#include "ui/controls/QuorvixButton.h"
#include "ui/controls/QuorvixPeakControl.h"
#include "ui/controls/QuorvixRichEdit.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using ChatWindowParts::ToolButton;

namespace {

// The longest login the invitation box takes.
constexpr int kLoginLength = 50;

}  // namespace

// Builds the layout, then hooks the engine's frame and level callbacks and the transmitter's
// window pointer to this window; Detach undoes these hooks.
TMeetingRoomsForm::TMeetingRoomsForm(IRoomHost* host, TRoomRecorder* recorder)
    : TQuorvixSkinForm(nullptr), fHost(host), fRecorder(recorder)
{
    // A window of its own with a task-bar button; the main window does not own it.
    setWindowFlag(Qt::Window, true);
    // Closing deletes the window. The destructor then repeats Detach and the OnGone call, but
    // fDetached and fGoneCalled make the repeats do nothing.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("多人讨论组"));
    ChatWindowParts::TakeHostSkin(*this, fHost->SkinName());
    setMinimumSize(620, 560);
    // No slot shows video until SetVideoDisplay turns it on; the sound of every slot starts on.
    fVideoShown.fill(false);
    fAudioOn.fill(true);
    BuildLayout();
    // The tool bar's pictures and the speakers' page need more height than
    // the form's first minimum: below what the layout needs, slots overlap.
    setMinimumSize(minimumSize().expandedTo(layout()->totalMinimumSize()));
    // The host's message font arrives as text and is turned into a font record for the input box.
    TFontRec font;
    StringToFont(fHost->MessageFont(), font, true);
    SetInputFont(font);
    ChangeColor(fHost->UIColor());

    // The countdown runs from construction until closeEvent stops it, whether or not a room is
    // entered.
    connect(&fCountdown, &QTimer::timeout, this, &TMeetingRoomsForm::CountdownTick);
    fCountdown.start(RoomTiming().CountdownTick);
    // Each tick sends a room check only while this user's request to speak is pending.
    connect(&fRoomCheck, &QTimer::timeout, this, [this] {
        if (fTaxisRequested)
            if (TQuorvixClient* c = fHost->Client())
                c->SendRoomCheck();
    });

    // The sender argument is ignored. Input and output levels both go to RoomCalculatedVolume.
    if (TQuorvixClient* c = fHost->Client()) {
        c->OnRoomCapturedVideoImage = [this](QObject*, const QString& l, const QImage& b) { RoomCapturedVideoImage(l, b); };
        c->OnRoomReceivedVideoImage = [this](QObject*, const QString& l, const QImage& b) { RoomReceivedVideoImage(l, b); };
        c->OnRoomCalculatedWaveInVolume = [this](QObject*, const QString& l, int v) { RoomCalculatedVolume(l, v); };
        c->OnRoomCalculatedWaveOutVolume = [this](QObject*, const QString& l, int v) { RoomCalculatedVolume(l, v); };
    }
    // Detach clears this pointer again, but only while it still names this window.
    TRoomVideoTransmitter::SetMeetingRoomsForm(this);
    SelectRecordingSource();
    // The members page shows first.
    ShowMemberPage(true);
}

TMeetingRoomsForm::~TMeetingRoomsForm()
{
    // Detach comes first, so the engine no longer calls into a window being destroyed.
    Detach();
    if (fSettingWindow)
        delete fSettingWindow.data();
    // OnGone is called only once; it runs here only when the window is destroyed without going
    // through closeEvent.
    if (!fGoneCalled && OnGone) {
        fGoneCalled = true;
        OnGone();
    }
}

void TMeetingRoomsForm::Detach()
{
    // Once closed the window no longer takes frames or levels: a new room
    // window may already hold the engine's events.
    if (fDetached)
        return;
    // Set before the work, so a second call (closeEvent, then the destructor) returns at once.
    fDetached = true;
    FreeAllVoiceLinks();
    if (TQuorvixClient* c = fHost->Client()) {
        c->OnRoomCapturedVideoImage = nullptr;
        c->OnRoomReceivedVideoImage = nullptr;
        c->OnRoomCalculatedWaveInVolume = nullptr;
        c->OnRoomCalculatedWaveOutVolume = nullptr;
    }
    // A newer room window may already have registered itself; only this window's own registration
    // is cleared.
    if (TRoomVideoTransmitter::MeetingRoomsForm() == this)
        TRoomVideoTransmitter::SetMeetingRoomsForm(nullptr);
}

void TMeetingRoomsForm::BuildLayout()
{
    auto* client = new QWidget(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);  // the skin frame stays the window's margin: a skin loaded later sets it anew
    outer->addWidget(client);
    auto* main = new QVBoxLayout(client);
    main->setContentsMargins(4, 0, 4, 4);
    main->setSpacing(2);

    auto* toolbar = new QWidget(client);
    toolbar->setFixedHeight(73);
    auto* tools = new QHBoxLayout(toolbar);
    tools->setContentsMargins(10, 2, 2, 2);
    const QString folder = fHost->ProgramFolder();
    // Each tool button takes its picture from Images/RoomTools/<name>.png under the program folder
    // and is at least 56 pixels wide.
    auto tool = [&](const char* picture, const QString& text, const QString& hint) {
        QToolButton* b = ChatWindowParts::PictureToolButton(
            toolbar, folder, QStringLiteral("Images/RoomTools/%1.png").arg(QLatin1String(picture)), text, hint);
        b->setMinimumWidth(56);
        return b;
    };
    fRoomButton = tool("Room", QStringLiteral("讨论组"), QString());
    fRoomButton->setObjectName(QStringLiteral("btnRoom"));
    fWhiteBoardButton = tool("WhiteBoard", QStringLiteral("白板"), QStringLiteral("电子白板"));
    fWhiteBoardButton->setObjectName(QStringLiteral("btnWBorad"));
    fInviteButton = tool("Invite", QStringLiteral("邀请"), QStringLiteral("邀请好友加入讨论组"));
    fInviteButton->setObjectName(QStringLiteral("btnInvite"));
    fInviteByNameButton = tool("InviteByName", QStringLiteral("按帐号邀请"), QStringLiteral("输入好友登录名邀请其加入讨论组"));
    fInviteByNameButton->setObjectName(QStringLiteral("btnInviteByName"));
    fSettingsButton = tool("Settings", QStringLiteral("设置"), QStringLiteral("房间参数设置"));
    fRecButton = tool("Record", QStringLiteral("录制"), QStringLiteral("录制视频"));
    fRecButton->setObjectName(QStringLiteral("btnRec"));
    fSoundSettingButton = tool("Settings", QStringLiteral("设置"), QStringLiteral("音频视频调节向导"));
    fSoundSettingButton->setObjectName(QStringLiteral("btnSoundSetting"));
    fExitButton = tool("Exit", QStringLiteral("退出"), QStringLiteral("退出讨论组"));
    fExitButton->setObjectName(QStringLiteral("btnExit"));
    // The exit button goes after the stretch, so it sits at the right edge apart from the others.
    for (QToolButton* b : {fRoomButton, fWhiteBoardButton, fInviteButton, fInviteByNameButton, fSettingsButton, fRecButton, fSoundSettingButton})
        tools->addWidget(b);
    tools->addStretch();
    tools->addWidget(fExitButton);
    main->addWidget(toolbar);
    connect(fInviteButton, &QToolButton::clicked, this, &TMeetingRoomsForm::InviteClick);
    connect(fInviteByNameButton, &QToolButton::clicked, this, &TMeetingRoomsForm::InviteByName);
    connect(fSettingsButton, &QToolButton::clicked, this, &TMeetingRoomsForm::ShowSettings);
    connect(fRecButton, &QToolButton::clicked, this, &TMeetingRoomsForm::btnRecClick);
    connect(fSoundSettingButton, &QToolButton::clicked, this, [this] { fHost->AVSetExecute(); });
    // Kept out of the tool bar like the rest of the room's sound controls.
    fSoundSettingButton->hide();
    connect(fExitButton, &QToolButton::clicked, this, &QWidget::close);
    // Recording is offered only when a recorder was passed in.
    fRecButton->setVisible(fRecorder != nullptr);
    // Stays hidden until EnterRoom shows it for a room where this user has full rights.
    fSettingsButton->hide();

    // The room panel (talking area and the right-hand panel) or the white
    // board, which holds nothing yet.
    fContent = new QStackedWidget(client);
    // Stretch 1: the content takes all height below the fixed 73-pixel tool bar.
    main->addWidget(fContent, 1);
    fRoomPanel = new QWidget(fContent);
    fRoomPanel->setObjectName(QStringLiteral("pnlRoom"));
    fWhiteBoard = new QWidget(fContent);
    fWhiteBoard->setObjectName(QStringLiteral("pnlWhiteBoard"));
    fContent->addWidget(fRoomPanel);
    fContent->addWidget(fWhiteBoard);
    connect(fRoomButton, &QToolButton::clicked, this, [this] { fContent->setCurrentWidget(fRoomPanel); });
    connect(fWhiteBoardButton, &QToolButton::clicked, this, [this] { fContent->setCurrentWidget(fWhiteBoard); });
    auto* body = new QHBoxLayout(fRoomPanel);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(4);
    body->addWidget(BuildTalkingArea(fRoomPanel), 1);

    // The right-hand panel: members or the speakers, folded away and back by
    // the fold picture at the talking area's edge.
    auto* right = new QWidget(fRoomPanel);
    right->setObjectName(QStringLiteral("pnlAudioPanel"));
    right->setFixedWidth(225);
    fRightPanel = right;
    fSplitPicture = ChatWindowParts::FoldPicture(fRoomPanel, [this] {
        fRightPanel->setVisible(fRightPanel->isHidden());
        ChatWindowParts::SetFoldPicture(*fSplitPicture, fHost->ProgramFolder(), fRightPanel->isHidden());
    });
    ChatWindowParts::SetFoldPicture(*fSplitPicture, fHost->ProgramFolder(), false);
    body->addWidget(fSplitPicture, 0, Qt::AlignVCenter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto* tabs = new QHBoxLayout();
    fInfoTab = ToolButton(right, QStringLiteral("讨论组信息"));
    fVoiceTab = ToolButton(right, QStringLiteral("多人语音"));
    fInfoTab->setCheckable(true);
    fVoiceTab->setCheckable(true);
    tabs->addWidget(fInfoTab);
    tabs->addWidget(fVoiceTab);
    rightLayout->addLayout(tabs);
    fRightPages = new QStackedWidget(right);
    rightLayout->addWidget(fRightPages, 1);
    connect(fInfoTab, &QToolButton::clicked, this, [this] { ShowMemberPage(true); });
    connect(fVoiceTab, &QToolButton::clicked, this, [this] { ShowMemberPage(false); });

    auto* memberPage = new QWidget(fRightPages);
    auto* memberLayout = new QVBoxLayout(memberPage);
    memberLayout->setContentsMargins(0, 0, 0, 0);
    auto* header = new QLabel(QStringLiteral("在线成员列表"), memberPage);
    memberLayout->addWidget(header);
    fMembers = new TQuorvixContacterListView(memberPage);
    ContactViewLooks::DressListView(*fMembers, ContactViewLooks::FromFolder(fHost->ProgramFolder()));
    fMembers->SetStyle(lsNoHeadImage);
    fMembers->SetCaptionStyle(csDisplayName);
    memberLayout->addWidget(fMembers, 1);
    fMemberMenu = new QMenu(this);
    // Returns the login of the first selected member, or an empty string when none is selected,
    // which the menu action then ignores.
    auto selected = [this]() -> QString {
        for (int i = 0; i < fMembers->Items().Count(); ++i)
            if (fMembers->Items().GetObject(i)->GetSelected())
                return fMembers->Items().Get(i);
        return QString();
    };
    fMemberMenu->addAction(QStringLiteral("打开单人聊天窗口(&T)"), this, [this, selected] {
        if (const QString l = selected(); !l.isEmpty())
            OpenTalkingWith(l);
    });
    // EnterRoom enables this action only when this user owns the room.
    fRemoveAction = fMemberMenu->addAction(QStringLiteral("把该用户移出讨论组(&R)"), this, &TMeetingRoomsForm::RemoveSelectedMember);
    fMembers->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(fMembers, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { fMemberMenu->popup(fMembers->mapToGlobal(p)); });
    // A double click on empty space gives a null item and is ignored.
    fMembers->OnItemDoubleClick = [this](TQuorvixContacterListItem* item) {
        if (item)
            OpenTalkingWith(item->LoginName);
    };
    // The order fixes the page indexes: 0 is the members page and 1 the speakers page, as
    // ShowMemberPage expects.
    fRightPages->addWidget(memberPage);
    fRightPages->addWidget(BuildSpeakerPage(fRightPages));
    body->addWidget(right);
    resize(627, 570);
}

QWidget* TMeetingRoomsForm::BuildSpeakerPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* grid = new QGridLayout();
    grid->setSpacing(2);
    const QString empty = fHost->ProgramFolder() + QStringLiteral("Images/worldCam.bmp");
    // Lays out the slots in two columns: slot index i goes to row i / 2, column i % 2; i = 3 lands
    // at row 1, column 1.
    for (int i = 0; i < RoomRules::SlotCount; ++i) {
        TSlot& s = fSlots[std::size_t(i)];
        auto* cell = new QWidget(page);
        auto* v = new QVBoxLayout(cell);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(1);
        s.Picture = new QLabel(cell);
        s.Picture->setFixedSize(95, 71);
        s.Picture->setScaledContents(true);
        s.Picture->setStyleSheet(QStringLiteral("background:#202020"));
        s.Picture->setPixmap(QPixmap(empty));
        s.Name = new QLabel(cell);
        s.Name->setTextFormat(Qt::PlainText);
        s.Meter = new TQuorvixPeakControl(cell);
        // The meter draws its bar inside a border and a margin: 10 pixels leave a bar of 4.
        s.Meter->setFixedHeight(10);
        s.Meter->SetMaxValue(65535);
        auto* buttons = new QHBoxLayout();
        s.VideoButton = ToolButton(cell, QStringLiteral("视频"), QStringLiteral("显示或隐藏视频"));
        s.AudioButton = ToolButton(cell, QStringLiteral("声音"), QStringLiteral("打开或关闭声音"));
        // The first five video buttons get numbered names; any cell past the fifth shares one
        // name.
        s.VideoButton->setObjectName(i < 5 ? QStringLiteral("btnVideoDisplay%1").arg(i + 1)
                                           : QStringLiteral("QuorvixSingleImageButton1"));
        s.AudioButton->setObjectName(QStringLiteral("btnAudioDisplay%1").arg(i + 1));
        s.VideoButton->setFixedSize(16, 16);
        s.AudioButton->setFixedSize(16, 16);
        buttons->addWidget(s.Name, 1);
        buttons->addWidget(s.VideoButton);
        buttons->addWidget(s.AudioButton);
        v->addWidget(s.Picture);
        v->addWidget(s.Meter);
        v->addLayout(buttons);
        grid->addWidget(cell, i / 2, i % 2);
        // Slots are numbered from 1; fSlots and fSlotLogin are indexed by slot - 1.
        const int slot = i + 1;
        connect(s.VideoButton, &QToolButton::clicked, this, [this, slot] {
            const bool was = VideoShown(slot);
            // Turning video off puts back the empty-camera picture, so the last frame does not
            // stay in the cell.
            if (was)
                fSlots[std::size_t(slot - 1)].Picture->setPixmap(
                    QPixmap(fHost->ProgramFolder() + QStringLiteral("Images/worldCam.bmp")));
            SetVideoDisplay(slot, !was);
        });
        connect(s.AudioButton, &QToolButton::clicked, this, [this, slot] {
            const bool was = AudioOn(slot);
            // Turning sound off zeroes the meter first, so it does not freeze at its last level.
            if (was)
                fSlots[std::size_t(slot - 1)].Meter->SetPeakValue(0);
            SetAudioDisplay(slot, !was);
        });
    }
    layout->addLayout(grid);
    fTaxisButton = ToolButton(page, QStringLiteral("排麦"), QStringLiteral("申请发言"));
    fTaxisButton->setObjectName(QStringLiteral("btnTaxis"));
    fTaxisButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The button starts in its not-requested state.
    ShowTaxisRequested(false);
    connect(fTaxisButton, &QToolButton::clicked, this, &TMeetingRoomsForm::btnTaxisClick);
    layout->addWidget(fTaxisButton);
    BuildVolumeBars(page, layout);
    fTaxisView = new QTreeWidget(page);
    fTaxisView->setRootIsDecorated(false);
    fTaxisView->setHeaderLabels({QStringLiteral("用户"), QStringLiteral("时间"), QStringLiteral("排麦位置")});
    // The three columns fit the panel's width without a scroll bar.
    fTaxisView->setColumnWidth(0, 80);
    fTaxisView->setColumnWidth(1, 70);
    fTaxisView->setColumnWidth(2, 60);
    fTaxisView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* queueHeader = new QLabel(QStringLiteral("排麦顺序"), page);
    layout->addWidget(queueHeader);
    layout->addWidget(fTaxisView, 1);
    return page;
}

void TMeetingRoomsForm::ShowMemberPage(bool members)
{
    // The two tabs act as an exclusive pair: exactly one is checked, matching the page shown.
    fRightPages->setCurrentIndex(members ? 0 : 1);
    fInfoTab->setChecked(members);
    fVoiceTab->setChecked(!members);
}

QString TMeetingRoomsForm::OwnLogin() const
{
    TQuorvixClient* c = fHost->Client();
    return c ? c->LoginName() : QString();
}

bool TMeetingRoomsForm::SameLogin(const QString& a, const QString& b) const
{
    // Logins match case-insensitively, so "Alice" and "alice" are the same user everywhere in this
    // window.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The owner is the user whose login equals the room code; with no room there is no owner.
bool TMeetingRoomsForm::IsOwner() const { return fRoom && SameLogin(fRoom->RoomCode, OwnLogin()); }

QString TMeetingRoomsForm::NameOf(const QString& login)
{
    // The friend's show name when the host has one, otherwise the login itself.
    const QString friendName = fHost->FriendShowName(login);
    return friendName.isEmpty() ? login : friendName;
}

QStringList TMeetingRoomsForm::MemberLogins() const
{
    QStringList out;
    // Logins in the list's order.
    for (int i = 0; i < fMembers->Items().Count(); ++i)
        out << fMembers->Items().Get(i);
    return out;
}

// ---- Entering ----

void TMeetingRoomsForm::EnterRoom(const std::shared_ptr<TRoom>& room)
{
    // A null record is ignored and the window keeps its current room.
    if (!room)
        return;
    // Every room voice link of the last room goes first, the own sender too.
    FreeAllVoiceLinks();
    // Before the queue is rebuilt, TRoomVideoTransmitter::Create is called for each queued login
    // other than this user's.
    for (const TRoomTaxis& e : fQueue.Entries())
        if (!SameLogin(e.Login, OwnLogin()))
            TRoomVideoTransmitter::Create(e.Login);
    // sameRoom compares room codes case-insensitively. When this user sent settings and the new
    // record of the same room has an empty PublicTalk, the sent values are restored into it. A
    // record of a different room discards the sent settings.
    const bool sameRoom = fRoom && SameLogin(fRoom->RoomCode, room->RoomCode);
    fRoom = room;
    if (fSentSettings && sameRoom && fRoom->PublicTalk.isEmpty()) {
        fRoom->PublicTalk = fSentSettings->PublicTalk;
        fRoom->PrivateTalk = fSentSettings->PrivateTalk;
        fRoom->OpenState = fSentSettings->OpenState;
        fRoom->MaxMemberCount = fSentSettings->MaxMemberCount;
        fRoom->TaxisMinutes = fSentSettings->TaxisMinutes;
        fRoom->Password = fSentSettings->Password;
    } else if (!sameRoom) {
        fSentSettings.reset();
    }
    setWindowTitle(QStringLiteral("多人语音(") + fRoom->RoomCode + QLatin1Char(')'));

    // Rebuilds the member list from MemberList. A login that appears twice is added once. A
    // friend's show name overrides the room's name. A voice link opens for each other member whose
    // port is not 0, and only when a client exists.
    fMembers->Items().Clear();
    TQuorvixClient* c = fHost->Client();
    const QString own = OwnLogin();
    for (const RoomRules::TMemberLine& m : RoomRules::ParseMembers(fRoom->MemberList)) {
        if (fMembers->Items().IndexOf(m.Login) < 0)
            fMembers->Items().Add(m.Login);
        TQuorvixContacterListItem* item = fMembers->Items().Find(m.Login);
        const QString friendName = fHost->FriendShowName(m.Login);
        item->SetDisplayName(friendName.isEmpty() ? m.Name : friendName);
        item->SetLoginState(stOnline);
        if (m.Login != own && m.Port != 0 && c)
            OpenVoiceLink(m.Login, m.Port, false);
    }
    // Display, queue and every slot are cleared before the queue is rebuilt, so nothing of the
    // last room stays in a cell.
    fDisplay->Clear();
    fQueue.Clear();
    for (int slot = 1; slot <= RoomRules::SlotCount; ++slot) {
        ClearSlot(slot, true);
        fSlots[std::size_t(slot - 1)].Name->clear();
        fSlotLogin[std::size_t(slot - 1)].clear();
    }
    // Entries with a slot above 0 take a speaker cell: video and sound on, name shown and login
    // recorded in fSlotLogin. Entries with slot 0 are only listed in the queue view.
    fQueue.Rebuild(RoomRules::ParseQueue(fRoom->TaxisList));
    for (const TRoomTaxis& e : fQueue.Entries())
        if (e.Slot > 0) {
            SetVideoDisplay(e.Slot, true);
            SetAudioDisplay(e.Slot, true);
            fSlots[std::size_t(e.Slot - 1)].Name->setText(NameOf(e.Login));
            fSlotLogin[std::size_t(e.Slot - 1)] = e.Login;
        }
    RefreshTaxisView();
    // A request to speak from before entering is dropped, and the button is reset.
    if (fTaxisRequested) {
        ShowTaxisRequested(false);
        fTaxisRequested = false;
    }
    // Invitations and removal need ownership; settings need full rights.
    const bool owner = IsOwner();
    fInviteButton->setEnabled(owner);
    fRemoveAction->setEnabled(owner);
    fSettingsButton->setVisible(fRoom->HasFullRights());
}

// ---- Members ----

void TMeetingRoomsForm::MemberComeIn(const QString& login, bool manager)
{
    if (!fRoom || login.isEmpty())
        return;
    // The trailing newline is cut first, so the added line does not leave an empty line before it.
    QString& text = manager ? fRoom->ManagerList : fRoom->MemberList;
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    // A manager adds one line. A member adds three lines: login, name and port; "alice" on an
    // empty list gives "alice\nalice\n0". With port 0, a later EnterRoom opens no voice link for
    // this member.
    if (manager) {
        text += QLatin1Char('\n') + login;
    } else {
        // The member text keeps its three lines per member.
        text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + login + QLatin1Char('\n') + login + QStringLiteral("\n0");
    }
    // The list entry is added only once, but the notice shows on each call.
    if (fMembers->Items().IndexOf(login) < 0) {
        fMembers->Items().Add(login);
        TQuorvixContacterListItem* item = fMembers->Items().Find(login);
        item->SetDisplayName(NameOf(login));
        item->SetLoginState(stOnline);
    }
    ShowGreyNotice(NameOf(login) + QStringLiteral(" 进入讨论组"));
}

void TMeetingRoomsForm::MemberComeOut(const QString& login, bool manager)
{
    if (!fRoom)
        return;
    // A manager loses only their line. The member text is parsed and rewritten without every
    // triple whose login matches case-insensitively.
    if (manager) {
        fRoom->ManagerList = RoomRules::RemoveLine(fRoom->ManagerList, login);
    } else {
        QStringList kept;
        for (const RoomRules::TMemberLine& m : RoomRules::ParseMembers(fRoom->MemberList))
            if (!SameLogin(m.Login, login))
                kept << m.Login << m.Name << QString::number(m.Port);
        fRoom->MemberList = kept.join(QLatin1Char('\n'));
    }
    // A leaving user's place in the queue goes as well.
    DropTaxis(login);
    if (const int i = fMembers->Items().IndexOf(login); i >= 0)
        fMembers->Items().Delete(i);
    ShowGreyNotice(NameOf(login) + QStringLiteral(" 退出讨论组"));
}

void TMeetingRoomsForm::UserInformationReady(const TQuorvixUser& user)
{
    // Only a member already in the list is removed. Removal follows the plain-member path, so the
    // manager list is left as it is.
    if (user.State == 0 && fMembers->Items().IndexOf(user.LoginName) >= 0) {
        MemberComeOut(user.LoginName, false);
        DropTaxis(user.LoginName);
    }
}

// Like MemberComeOut for a plain member, but the queue stays untouched and the notice differs.
void TMeetingRoomsForm::RemoveKickedMember(const QString& login)
{
    if (!fRoom)
        return;
    QStringList kept;
    for (const RoomRules::TMemberLine& m : RoomRules::ParseMembers(fRoom->MemberList))
        if (!SameLogin(m.Login, login))
            kept << m.Login << m.Name << QString::number(m.Port);
    fRoom->MemberList = kept.join(QLatin1Char('\n'));
    if (const int i = fMembers->Items().IndexOf(login); i >= 0)
        fMembers->Items().Delete(i);
    ShowGreyNotice(NameOf(login) + QStringLiteral(" 已经被管理员请出讨论组"));
}

// ---- Commands ----

void TMeetingRoomsForm::InviteClick()
{
    if (!fRoom)
        return;
    // The count is checked before the chooser opens. InviteUsers checks it again with the chosen
    // users added: 3 members and 2 chosen give 5 against MostMembers.
    if (fMembers->Items().Count() > RoomRules::MostMembers) {
        RoomMessageBox(this, QStringLiteral("群的成员人数不允许超过 %1 人！").arg(RoomRules::MostMembers));
        return;
    }
    // The chooser answers later; the QPointer turns null if the window is deleted meanwhile, and
    // the answer is then dropped.
    QPointer<TMeetingRoomsForm> self(this);
    fHost->ChooseUsers(this, [self](const QStringList& chosen) {
        if (self && !chosen.isEmpty())
            self->InviteUsers(chosen);
    });
}

void TMeetingRoomsForm::InviteUsers(const QStringList& chosen)
{
    TQuorvixClient* c = fHost->Client();
    if (!fRoom || !c)
        return;
    if (fMembers->Items().Count() + chosen.size() > RoomRules::MostMembers) {
        RoomMessageBox(this, QStringLiteral("群组的成员人数不允许超过 %1 人！").arg(RoomRules::MostMembers));
        return;
    }
    // Skips the room code's own login and anyone already a member; each of the rest gets its own
    // invitation.
    for (const QString& login : chosen)
        if (!SameLogin(login, fRoom->RoomCode) && fMembers->Items().IndexOf(login) < 0)
            c->RoomInvite(fRoom->RoomCode, login);
}

void TMeetingRoomsForm::InviteByName()
{
    // fInviteBox stops a second input box while one is open.
    if (!fRoom || fInviteBox)
        return;
    QPointer<TMeetingRoomsForm> self(this);
    fInviteBox = MyInputBox(
        QStringLiteral("邀请提示"), QStringLiteral("请输入邀请的好友登录名"), QString(), kLoginLength,
        [self](const QString& answer) {
            if (!self)
                return;
            const QString login = answer.trimmed();
            if (login.isEmpty()) {
                RoomMessageBox(self, QStringLiteral("输入的邀请登录名不能为空"));
                return;
            }
            TQuorvixClient* c = self->fHost->Client();
            // The room may have gone while the box was open.
            if (c && self->fRoom)
                c->RoomInvite(self->fRoom->RoomCode, login);
        },
        this);
}

void TMeetingRoomsForm::RemoveSelectedMember()
{
    // Only the first selected member is removed.
    for (int i = 0; i < fMembers->Items().Count(); ++i)
        if (fMembers->Items().GetObject(i)->GetSelected()) {
            RemoveMember(fMembers->Items().Get(i));
            return;
        }
}

void TMeetingRoomsForm::RemoveMember(const QString& login)
{
    TQuorvixClient* c = fHost->Client();
    // Removal needs a room, a client and ownership; any other case returns silently.
    if (!fRoom || !c || !IsOwner())
        return;
    if (SameLogin(login, OwnLogin())) {
        RoomMessageBox(this, QStringLiteral("对不起，不可以把自己进行此操作！"));
        return;
    }
    // The removal goes to the room as a text of RemoveUser, a comma and the login; the member list
    // is not changed here.
    c->SendRoomMessage(fRoom->RoomCode, QString(), RoomRules::RemoveUser + QLatin1Char(',') + login, QString());
}

void TMeetingRoomsForm::OpenTalkingWith(const QString& login)
{
    if (SameLogin(login, OwnLogin())) {
        RoomMessageBox(this, QStringLiteral("对不起，不可以和自己对话！"));
        return;
    }
    fHost->OpenTalkingForm(login);
}

void TMeetingRoomsForm::ShowSettings()
{
    if (!fRoom)
        return;
    if (!fRoom->HasFullRights()) {
        RoomMessageBox(this, QStringLiteral("您无权限设置聊天室"), QString());
        return;
    }
    // The settings window is created once and loaded with the current room each time it is opened.
    if (!fSettingWindow) {
        fSettingWindow = new TRoomSettingForm(fHost, this);
        fSettingWindow->ChangeColor(fHost->UIColor());
    }
    fSettingWindow->LoadRoom(fRoom);
    fSettingWindow->show();
    fSettingWindow->raise();
}

void TMeetingRoomsForm::RememberSentSettings(const TRoom& room)
{
    // Keeps a copy of the settings as sent, so EnterRoom can put them back when the next record of
    // the same room has an empty PublicTalk.
    fSentSettings = std::make_unique<TRoom>(room);
}

void TMeetingRoomsForm::btnRecClick()
{
    if (!fRecorder)
        return;
    // The button text carries the state: any text but "录制" means a recording runs, so this click
    // stops it.
    if (fRecButton->text() != QStringLiteral("录制")) {
        fRecButton->setText(QStringLiteral("录制"));
        fRecorder->StopRecording();
        return;
    }
    // The record dialog is created once and reused for each recording.
    if (!fVideoRecWindow) {
        fVideoRecWindow = new TVideoRecForm(this);
        fVideoRecWindow->ChangeColor(fHost->UIColor());
    }
    QPointer<TMeetingRoomsForm> self(this);
    // The text turns to "停止" only when a recording actually started and the window still exists.
    AskAndStartRecording(*fVideoRecWindow, *fRecorder, {fHost->ProgramFolder(), OwnLogin(), fHost->Today()},
                         [self](bool started) {
                             if (self && started)
                                 self->fRecButton->setText(QStringLiteral("停止"));
                         });
}

// ---- Leaving and closing ----

void TMeetingRoomsForm::LeaveRoom()
{
    if (!fRoom)
        return;
    // The window stays open with no room; events that come in without a room return early.
    FreeAllVoiceLinks();
    if (TQuorvixClient* c = fHost->Client())
        c->ComeOutRoom(fRoom->RoomCode);
    fRoom.reset();
}

void TMeetingRoomsForm::DissolvedOrRemoved(const QString& text)
{
    // The room is gone for this user: closing sends neither text nor leave request.
    fRoom.reset();
    // No parent: the window closes right after the message box is shown.
    RoomMessageBox(nullptr, text);
    close();
}

void TMeetingRoomsForm::closeEvent(QCloseEvent* event)
{
    // fClosing makes a second close accept at once, so the leave request and the other steps run
    // only once.
    if (fClosing) {
        event->accept();
        return;
    }
    fClosing = true;
    // TRoomVideoTransmitter::Create is called for each queued login other than this user's, as in
    // EnterRoom.
    for (const TRoomTaxis& e : fQueue.Entries())
        if (!SameLogin(e.Login, OwnLogin()))
            TRoomVideoTransmitter::Create(e.Login);
    fQueue.Clear();
    FreeAllVoiceLinks();
    // Both timers stop, so neither ticks into a window about to be deleted.
    fCountdown.stop();
    fRoomCheck.stop();
    TQuorvixClient* c = fHost->Client();
    if (fRoom && c) {
        // One connection carries both in order: the text reaches the room before the leave request.
        if (IsOwner())
            c->SendRoomMessage(fRoom->RoomCode, QString(), RoomRules::RemoveRoom, QString());
        c->ComeOutRoom(fRoom->RoomCode);
    }
    // The room is dropped, so a later LeaveRoom call does nothing.
    fRoom.reset();
    // Closing the room window ends a running recording.
    if (fRecorder && fRecorder->Recording())
        fRecorder->StopRecording();
    if (fSettingWindow)
        fSettingWindow->close();
    // Detach and OnGone run before the base close, which, once accepted, ends in deletion through
    // WA_DeleteOnClose.
    Detach();
    if (!fGoneCalled && OnGone) {
        fGoneCalled = true;
        OnGone();
    }
    TQuorvixSkinForm::closeEvent(event);
    event->accept();
}

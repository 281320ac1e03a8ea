// TQuorvixClient: login with the key exchange, the replies that follow it, the
// friend list, logout, the server's drop, and the supervision and automatic
// reconnection of a session.
#include "QuorvixClient.h"

#include "engine/core/AutoConnectThread.h"
#include "engine/core/CheckStatesThread.h"
#include "engine/core/ConnectAndCheckTimeExpiredThread.h"
#include "engine/core/DesktopProbe.h"
#include "engine/model/ContactModel.h"
#include "engine/model/PlausibleLogin.h"
#include "engine/net/BlockingTCPClient.h"
#include "engine/net/BlockingTCPServer.h"
#include "engine/p2p/QuorvixPtoPBox.h"
#include "engine/protocol/PacketWriter.h"
#include "engine/protocol/QuorvixException.h"
#include "engine/settings/ClientSettings.h"
#include "platform/MainThread.h"
#include "platform/TickCount.h"

#include <QDir>
#include <QFileInfo>
#include <QtDebug>
#include <cstdlib>
#include <optional>

namespace {

const QString kLoggingIn = QStringLiteral("正在登录过程中...");
const QString kRegistering = QStringLiteral("正在注册过程中...");
const QString kEmptyLogin = QStringLiteral("用户名和密码均不能为空");
const QString kNoSavedPassword = QStringLiteral("并未保存登录密码，不能自动登录");

// Ports tried for the peer listener, from MainListenPort on.
constexpr int kListenPortTries = 100;

// A "\n"-separated text body split into lines, read front to back; running
// past the last line is a protocol fault of the packet.
class TLineCursor {
public:
    explicit TLineCursor(const QString& text) : fLines(text.split(QLatin1Char('\n'))) {}
    QString Next()
    {
        if (fPos >= fLines.size())
            throw EQuorvixException(QStringLiteral("列表数据行数不足"));
        return fLines[fPos++];
    }
    qsizetype Left() const { return fLines.size() - fPos; }

private:
    QStringList fLines;
    qsizetype fPos = 0;
};

// The three 2-byte heads of a list sent in parts: total, part index, records here.
struct TPartHead {
    int Total;
    int Index;
    int Count;
    static TPartHead Read(TPacketReader& body)
    {
        TPartHead h;
        h.Total = body.ReadSmallInt();
        h.Index = body.ReadWord();
        h.Count = body.ReadSmallInt();
        return h;
    }
};

QString WithoutNone(QString text) { return text.remove(QStringLiteral("NONE")); }

// "NONE" marks an empty field; the common cases skip the copy and the search.
QString WithoutNone(QStringView text)
{
    if (text.isEmpty() || text == QLatin1String("NONE"))
        return QString();
    return WithoutNone(text.toString());
}

// The lines of a "\n"-separated text as views into it, read front to back
// (the friend list: tens of thousands of lines, most of them copied once).
class TLineViews {
public:
    explicit TLineViews(const QString& text) : fText(text), fLeft(text.count(QLatin1Char('\n')) + 1) {}
    QStringView Next()
    {
        if (fLeft <= 0)
            throw EQuorvixException(QStringLiteral("列表数据行数不足"));
        --fLeft;
        const qsizetype end = fText.indexOf(QLatin1Char('\n'), fPos);
        const qsizetype stop = end < 0 ? fText.size() : end;
        const QStringView line = QStringView(fText).sliced(fPos, stop - fPos);
        fPos = stop + 1;
        return line;
    }
    qsizetype Left() const { return fLeft; }

private:
    const QString& fText;
    qsizetype fLeft;
    qsizetype fPos = 0;
};

}  // namespace

void TQuorvixClient::InstallLoginHandlers()
{
    fDispatcher.SetHandler(QxCmd::LoginResult, [this](TPacketReader& b) { ProcessLoginResult(b); });
    fDispatcher.SetHandler(QxCmd::Dropped, [this](TPacketReader& b) { ProcessDropped(b); });
    fDispatcher.SetHandler(QxCmd::ServerUDPPort, [this](TPacketReader& b) { fServerUDPPort = b.ReadWord(); });
    fDispatcher.SetHandler(QxCmd::TeamList, [this](TPacketReader& b) { ProcessTeamList(b); });
    fDispatcher.SetHandler(QxCmd::DepartmentList, [this](TPacketReader& b) { ProcessDepartmentList(b); });
    fDispatcher.SetHandler(QxCmd::GroupList, [this](TPacketReader& b) { ProcessGroupList(b); });
    fDispatcher.SetHandler(QxCmd::FriendList, [this](TPacketReader& b) { ProcessFriendList(b); });
}

// ---- Requests of the host ----

void TQuorvixClient::CheckNotBusy() const
{
    if (fLoggingIn)
        throw EQuorvixException(kLoggingIn);
    if (fRegistering)
        throw EQuorvixException(kRegistering);
}

void TQuorvixClient::Login(const QString& ALoginName, const QString& APassword, uint8_t ALoginState,
                           const QString& ALeaveMessage, bool ASavePassword)
{
    CheckNotBusy();
    if (ALoginName.trimmed().isEmpty() || APassword.isEmpty())
        throw EQuorvixException(kEmptyLogin);
    // The saved password stays in ClientConfig.XML until this login succeeds:
    // a network failure must not lose it.
    TClientSettings& s = *fSettings;
    s.LoginName = ALoginName.trimmed();
    s.Password = APassword;
    s.SavedLoginState = ALoginState;
    s.SavedLeaveMessage = ALoginState == 2 ? ALeaveMessage.trimmed() : QString();
    fPasswordTyped = true;
    s.SavePasswordRequested = ASavePassword;
    s.ReLoggingIn = false;
    SetLoginState(s.SavedLoginState, s.SavedLeaveMessage);
    ConnectAndLogin(false);
}

void TQuorvixClient::LoginWithSavedPassword()
{
    CheckNotBusy();
    TClientSettings& s = *fSettings;
    if (!s.PasswordSaved)
        throw EQuorvixException(kNoSavedPassword);
    // A saved password that does not open is reported; logging in with an
    // empty one would only be refused and then stored.
    QString plain, error;
    if (!s.DecryptSavedPassword(plain, &error))
        throw EQuorvixException(error);
    s.Password = plain;
    fPasswordTyped = false;
    s.ReLoggingIn = false;
    s.SavePasswordRequested = false;
    SetLoginState(s.SavedLoginState, s.SavedLeaveMessage);
    ConnectAndLogin(true);
}

void TQuorvixClient::ReLogin()
{
    CheckNotBusy();
    if (fAutoConnectThread)
        fAutoConnectThread->ElapsedSeconds = 0;
    fSettings->ReLoggingIn = true;
    fSettings->SavePasswordRequested = false;
    ConnectAndLogin(false);
}

void TQuorvixClient::CancelLogin()
{
    if (fLoggingIn)
        AbortLogin();
}

void TQuorvixClient::ConnectAndLogin(bool AUseSavedPassword)
{
    if (fLoggedIn && Connected())
        Logout();
    // The clean-up of the last connection must not land on this login.
    if (fDisconnectPending)
        WaitUntil([this] { return !fDisconnectPending; }, int(fTiming.ConnectTimeout));
    fSettings->UseSavedPassword = AUseSavedPassword;
    fLoggingIn = true;
    DoLoginStateChanged();
    try {
        if (!fServerExponent.isEmpty() && !fServerModulus.isEmpty() && Connected()) {
            SendLoginRequest();
        } else {
            if (Connected())
                DisconnectServer();
            PendingAction = 0;
            StartConnectThread();
        }
    } catch (const std::exception& e) {
        fLoggingIn = false;
        fLoggedIn = false;
        DoLoginFailed(e);
    }
}

void TQuorvixClient::StartConnectThread()
{
    if (fConnectThread)
        RetireThread(std::exchange(fConnectThread, nullptr));
    auto thread = std::make_shared<TConnectAndCheckTimeExpiredThread>(this);
    TConnectAndCheckTimeExpiredThread* raw = thread.get();
    thread->OnTerminate = [this, raw] {
        if (fConnectThread.get() != raw)
            return;  // abandoned or replaced: the flags belong to the next one
        fConnectThread.reset();
        // Only a failure leaves flags for this hand-over to lower. A thread that
        // ended because its result came may be reaped after the user has begun
        // the next login on the same connection: its flags are that login's.
        if (!raw->Error.isEmpty()) {
            fLoggingIn = false;
            fRegistering = false;
        }
    };
    fConnectThread = thread;
    thread->Start();
}

void TQuorvixClient::RetireThread(std::shared_ptr<TEngineThread> thread)
{
    if (!thread)
        return;
    thread->Terminate();
    // Its hand-over only tidies the slot it no longer holds, and may run after
    // this engine is gone: it must not reach back into us.
    thread->OnTerminate = nullptr;
    // Kept until it has ended, so the engine can wait for it when it goes.
    std::erase_if(fRetiredThreads, [](const auto& t) { return t->Finished(); });
    fRetiredThreads.push_back(std::move(thread));
}

void TQuorvixClient::AbandonConnectThread() { RetireThread(std::exchange(fConnectThread, nullptr)); }

void TQuorvixClient::ReportConnectFailure(TConnectAndCheckTimeExpiredThread* thread, const std::exception& E)
{
    if (thread != fConnectThread.get() || thread->Terminated())
        return;
    if (PendingAction == 1) {
        fRegistering = false;
        DoRegFailed(E);  // raises OnLoginStateChanged after OnRegFailed
        return;
    }
    // While the reconnection has tries left its attempts fail quietly.
    if (fAutoConnectThread && fAutoConnectThread->Tries < AutoConnectTimes())
        return;
    if (fAutoConnectThread)
        fAutoConnectThread.reset();  // the last attempt failed: the session is over
    fLoggingIn = false;
    fLoggedIn = false;
    DoLoginFailed(E);
}

void TQuorvixClient::AbortLogin()
{
    fLoggingIn = false;
    fRegistering = false;
    if (fConnectThread)
        RetireThread(std::exchange(fConnectThread, nullptr));
    if (Connected())
        DisconnectServer();
    if (IsAutoReconnecting())
        fAutoConnectThread->ReportCountdown();
    else
        DoLoginStateChanged();
}

void TQuorvixClient::Logout()
{
    // Calls end with the session; what fails there must not keep it open.
    try {
        EndOtherCalls(AudioCalls, QString());
        EndOtherCalls(VideoCalls, QString());
    } catch (...) {
    }
    fLoggedIn = false;
    fFreshSession = true;
    DisconnectServer();
}

bool TQuorvixClient::IsAutoReconnecting() const { return fAutoConnectThread && fLoggedIn; }

void TQuorvixClient::StopAutoReconnect()
{
    if (fAutoConnectThread)
        RetireThread(std::exchange(fAutoConnectThread, nullptr));
    fLoggedIn = false;
    DoLoginStateChanged();
}

void TQuorvixClient::AutoConnectGaveUp()
{
    if (Connected())
        return;
    if (fLoggedIn) {
        fLoggedIn = false;
        DoLoginStateChanged();
    }
}

// ---- Server commands ----

void TQuorvixClient::ProcessLoginResult(TPacketReader& body)
{
    // A result counts only while a login waits for one: a stray or damaged
    // failure code must not end a session or turn automatic login off.
    if (!fLoggingIn) {
        qWarning().noquote() << QStringLiteral("忽略了没有在等待的登录结果（%1 字节）").arg(body.Remaining());
        return;
    }
    if (fAutoConnectThread)
        fAutoConnectThread->Terminate();
    if (fConnectThread)
        fConnectThread->Terminate();
    const uint8_t result = body.ReadByte();
    QString message;
    const bool success = result == rtLoginOK || result == rtCanUpdate;
    if (success) {
        HeadImageServerURL = body.ReadShortText();
        FaceServerURL = body.ReadShortText();
    }
    if (result == rtCanUpdate || result == rtMustUpdate || result == rtOther)
        message = body.ReadTextToEnd();

    TClientSettings& s = *fSettings;
    if (success) {
        fFreshSession = !fLoggedIn;
        fLoggedIn = true;
        fModel->SetLoginedUserName(s.LoginName);
        if (fAutoConnectThread)
            RetireThread(std::exchange(fAutoConnectThread, nullptr));
        OpenListeners();
        SendSessionKey();
        SendEmpty(QxCmd::ServerUDPPortRequest);
        SendEmpty(QxCmd::TeamListRequest);
        SendEmpty(fServerMode == 0 ? QxCmd::FriendListRequest : QxCmd::DepartmentListRequest);
        // A typed password replaces the saved one only now; it is stored when
        // the user asked for it, else the saved one is dropped.
        if (fPasswordTyped && !s.ReLoggingIn)
            s.PasswordSaved = false;
        try {
            s.SaveLoginSettings();
        } catch (const std::exception& e) {
            qWarning().noquote() << ExceptionMessage(e);
        }
    } else {
        fLoggedIn = false;
        s.SavePasswordRequested = false;
        try {
            SetAutoLogin(false);
            // The refused password is never stored; a saved one stays.
            const QString typed = std::exchange(s.Password, QString());
            s.SaveLoginSettings();
            s.Password = typed;
        } catch (const std::exception& e) {
            qWarning().noquote() << ExceptionMessage(e);
        }
        DisconnectServer();
    }
    fLoggingIn = false;
    s.ReLoggingIn = false;
    DoLoginResult(TQuorvixLoginResultType(result), message);
}

void TQuorvixClient::ProcessDropped(TPacketReader& body)
{
    const QString reason = body.ReadTextToEnd();
    try {
        Logout();
    } catch (...) {
    }
    DoBeDropped(reason);
}

void TQuorvixClient::ProcessTeamList(TPacketReader& body)
{
    const int count = body.ReadSmallInt();
    fModel->Teams.Clear();
    for (int i = 0; i < count; ++i) {
        const int32_t id = body.ReadInteger();
        auto team = std::make_shared<TQuorvixTeam>();
        team->TeamID = id;
        fModel->Teams.Add(QString::number(id), team);
        TPacketWriter w(QxCmd::TeamInformationRequest, 4);
        w.WriteInteger(id, "TeamID");
        SendFrame(w);
    }
}

void TQuorvixClient::ProcessDepartmentList(TPacketReader& body)
{
    const TPartHead head = TPartHead::Read(body);
    TLineCursor lines(body.ReadTextToEnd());
    if (head.Index == 0)
        fModel->Branches.Clear();
    for (int i = 0; i < head.Count; ++i) {
        auto branch = std::make_shared<TQuorvixBranchInfo>();
        branch->ID = lines.Next();
        branch->ParentID = lines.Next();
        branch->Name = lines.Next();
        fModel->Branches.Add(branch->ID, branch);
    }
    if (fModel->Branches.Count() == head.Total)
        SendEmpty(QxCmd::FriendListRequest);
}

void TQuorvixClient::ProcessGroupList(TPacketReader& body)
{
    const TPartHead head = TPartHead::Read(body);
    TLineCursor lines(body.ReadTextToEnd());
    if (head.Index == 0)
        fModel->Groups.Clear();
    for (int i = 0; i < head.Count; ++i) {
        auto group = std::make_shared<TGroup>();
        group->ID = lines.Next();
        group->Name = lines.Next();
        fModel->Groups.Add(group->ID, group);  // a repeated id replaces the earlier record
    }
}

void TQuorvixClient::ProcessFriendList(TPacketReader& body)
{
    const TPartHead head = TPartHead::Read(body);
    const QString text = body.ReadTextToEnd();
    TLineViews lines(text);
    if (head.Index == 0) {
        fModel->Friends.Clear();
        fFriendRecordsSeen = 0;
        fSkippedFriendRecords = 0;
    }
    if (head.Total > 0)
        fModel->Friends.Reserve(head.Total);
    TClientSettings& s = *fSettings;
    // Once per packet: finding the folder makes sure it exists, and listing it
    // spares a look-up for every login without a cache file.
    std::optional<TContactCache> cache;
    std::optional<TContactCacheIndex> cached;
    try {
        cache.emplace(fModel->Cache());
        cached.emplace(cache->Folder());
    } catch (const std::exception& e) {
        qWarning().noquote() << ExceptionMessage(e);  // no user folder: the server's values only
    }
    constexpr int kLinesPerRecord = 15;
    QStringView f[kLinesPerRecord];
    for (int i = 0; i < head.Count; ++i) {
        if (lines.Left() < kLinesPerRecord) {
            // The text ends inside a record: the records it cannot hold are
            // skipped and reported, and the list still completes.
            const int missing = head.Count - i;
            fFriendRecordsSeen += missing;
            fSkippedFriendRecords += missing;
            qWarning().noquote() << QStringLiteral("好友列表数据行数不足，已跳过 %1 条记录").arg(missing);
            break;
        }
        for (QStringView& line : f)
            line = lines.Next();
        ++fFriendRecordsSeen;
        const QStringView login = f[0].trimmed();
        bool stateOk = false;
        const uint state = f[1].toUInt(&stateOk);
        // One unreadable record must not cost the rest of the list.
        if (!stateOk || state > 3) {
            ++fSkippedFriendRecords;
            qWarning().noquote() << QStringLiteral("好友列表中的第 %1 条记录无法识别，已跳过（登录名“%2”，状态“%3”）")
                                        .arg(fFriendRecordsSeen)
                                        .arg(PrintableLogin(f[0].toString()), f[1].toString());
            continue;
        }
        if (!AcceptRecord(login.toString(),
                          {f[2].toString(), f[4].toString(), f[6].toString(), f[7].toString(), f[8].toString(),
                           f[9].toString(), f[12].toString(), f[13].toString(), f[14].toString()},
                          "好友列表")) {
            ++fSkippedFriendRecords;
            continue;
        }
        const QString loginName = login.toString();
        if (login.compare(s.LoginName, Qt::CaseInsensitive) == 0) {
            s.LoginName = loginName;
            fModel->SetLoginedUserName(loginName);
        }
        auto user = fModel->NewUser(loginName);
        user->State = uint8_t(state);
        user->LeaveMessage = f[2].toString();
        // The cache first, so the server's values override it; a missing or
        // damaged cache just leaves the record as the server describes it.
        try {
            QString error;
            if (cached && cached->Has(loginName) && !cache->LoadUserInformation(*user, &error))
                qWarning().noquote() << error;
        } catch (const std::exception& e) {
            qWarning().noquote() << ExceptionMessage(e);
        }
        // Line 3 is a display name too, but line 14 always replaces it.
        if (user->State != 0) {
            user->Watchword = f[4].toString();
            bool typeOk = false;
            const uint type = f[5].toUInt(&typeOk);
            user->HeadImageFileType = typeOk && type <= 255 ? uint8_t(type) : 255;
            user->HeadImageHashValue = f[6].toString();
            user->Remark = WithoutNone(f[7]);
            user->RemarkTel = WithoutNone(f[8]);
            user->RemarkMobile = WithoutNone(f[9]);
            user->HasCamera = f[10] == QLatin1String("1");
            user->HasMicrophone = f[11] == QLatin1String("1");
            user->BranchID = f[12].toString();
        }
        user->GroupID = f[13].toString();
        user->DisplayName = f[14].toString();
        fModel->Friends.Add(loginName, user);
        // A stranger or other-user record of a friend goes; with none there
        // is nothing to look up.
        if (!fModel->Strangers.IsEmpty() || !fModel->OtherUsers.IsEmpty())
            fModel->GetUser(loginName, false);
    }
    if (fFriendRecordsSeen >= head.Total)
        FinishFriendList();
}

void TQuorvixClient::FinishFriendList()
{
    TClientSettings& s = *fSettings;
    auto own = fModel->Friends.Find(s.LoginName);
    if (!own)
        own = fModel->NewCachedUser(s.LoginName);  // a list without the own login still completes
    own->State = fLoginState;
    own->LeaveMessage = fLeaveMessage;
    fModel->LoginedUser = own;
    s.LoginName = own->LoginName;
    fModel->SetLoginedUserName(s.LoginName);
    try {
        s.LoadPersonalConfig();
        if (fServerMode == 0)
            fModel->LoadStrangers();
    } catch (const std::exception& e) {
        qWarning().noquote() << ExceptionMessage(e);
    }
    SendEmpty(QxCmd::FollowListRequest2);
    SendEmpty(QxCmd::FollowListRequest1);
    DoGettedFriendList();
    DoLoginStateChanged();
    if (!Connected())
        return;  // a handler ended the session
    SendCapabilities();
    SendEmpty(QxCmd::BlacklistRequest);
    SendEmpty(QxCmd::WebTabRequest);
    if (fFreshSession)
        SendEmpty(QxCmd::SessionStartRequest);
    StartSupervision();
}

// ---- Peer listeners ----

void TQuorvixClient::OpenListeners()
{
    auto server = std::make_unique<TBlockingTCPServer>();
    for (int i = 0; i < kListenPortTries; ++i) {
        const int port = MainListenPort() + i;
        if (Listeners.Contains(QString::number(port)))
            break;  // a second login of this run keeps its listener
        try {
            server->Listen(port);
        } catch (const std::exception&) {
            continue;  // taken: try the next one
        }
        TQuorvixPtoPBox::AttachListener(this, *server);
        Listeners.Add(QString::number(port), std::shared_ptr<TBlockingTCPServer>(server.release()));
        break;
    }
    const struct {
        int Port;
        bool Wanted;
        bool* Off;
    } fixed[] = {{80, UsePort80(), &fPort80Off}, {443, UsePort443(), &fPort443Off}};
    for (const auto& f : fixed) {
        if (!f.Wanted || *f.Off || Listeners.Contains(QString::number(f.Port)))
            continue;
        auto extra = std::make_shared<TBlockingTCPServer>();
        try {
            extra->Listen(f.Port);
            Listeners.Add(QString::number(f.Port), extra);
        } catch (const std::exception&) {
            *f.Off = true;  // off for this run; the setting itself is kept
        }
    }
}

void TQuorvixClient::CloseListeners()
{
    for (const auto& entry : Listeners) {
        entry.Object->OnRead = nullptr;
        entry.Object->OnConnect = nullptr;
        entry.Object->OnDisconnect = nullptr;
        entry.Object->Close();
    }
    Listeners.Clear();
}

// ---- Supervision ----

void TQuorvixClient::StartSupervision()
{
    // One supervision per session, even when the friend list completes twice.
    StopSupervision();
    auto thread = std::make_shared<TCheckStatesThread>(this);
    TCheckStatesThread* raw = thread.get();
    thread->OnTerminate = [this, raw] {
        if (fCheckStatesThread.get() == raw)
            fCheckStatesThread.reset();
    };
    fCheckStatesThread = thread;
    thread->Start();
}

void TQuorvixClient::StopSupervision()
{
    const auto thread = std::exchange(fCheckStatesThread, nullptr);
    if (!thread)
        return;
    // An ended thread's hand-over may still be queued and run after this
    // engine is gone; the slot it would clear is already empty.
    thread->OnTerminate = nullptr;
    // Never a long wait here: when the heartbeat check itself dropped the
    // connection we run inside its call, so it is only told to stop.
    thread->StopAndWait();
    if (!thread->Finished())
        RetireThread(thread);
}

void TQuorvixClient::CheckHeartbeat(TCheckStatesThread& thread)
{
    if (thread.Terminated() || !fLoggedIn || !Connected())
        return;
    const uint32_t now = TickCount();
    // The later of the thread's start and the last frame processed.
    uint32_t last = thread.LastReceiveTick;
    if (TickElapsed(fLastReceiveTick, now) < TickElapsed(last, now))
        last = fLastReceiveTick;
    // A client that keeps sending frames the server never answers (the
    // microphone-queue check in a quiet room) also asks for a heartbeat, at
    // most once an interval, or a live server would be taken for dead.
    const bool quietSide = TickElapsed(fLastSendTick, now) > fTiming.HeartbeatInterval;
    const bool quietServer = TickElapsed(last, now) > fTiming.HeartbeatInterval &&
                             TickElapsed(fHeartbeatTick, now) > fTiming.HeartbeatInterval;
    if (quietSide || quietServer)
        SendHeartbeat();
    if (TickElapsed(last, now) >= fTiming.ReceiveTimeout) {
        DisconnectServer();
        throw EQuorvixException(QStringLiteral("等待心跳信息超时：%1/%2").arg(now).arg(last));
    }
}

void TQuorvixClient::SetDesktopProbe(std::unique_ptr<TDesktopProbe> probe) { fDesktop = std::move(probe); }

void TQuorvixClient::CheckAutoState(TCheckStatesThread& thread)
{
    const auto me = Myself();
    const bool autoBusy = AutoBusy() && !AutoBusySuspended();
    if (!fLoggedIn || !Connected() || !me || (!autoBusy && !AutoLeave()))
        return;
    if (!fDesktop)
        fDesktop = TDesktopProbe::ForThisSession();
    // Each check needs the desktop's answers; one it cannot get is skipped.
    static const QString kBusy = QStringLiteral("忙碌");
    static const QString kLeave = QStringLiteral("离开");
    const std::optional<bool> saver = fDesktop->ScreenSaverRunning();
    const std::optional<QRect> screen = fDesktop->Screen();

    if (autoBusy && (me->LeaveMessage == kBusy || me->State == 1) && saver == false && screen) {
        const TDesktopProbe::TForeground front = fDesktop->Foreground();
        if (front.Known) {
            // The desktop itself in front says nothing; leave waits for the next round.
            if (!front.Exists || front.ClassName.compare(QLatin1String("WorkerW"), Qt::CaseInsensitive) == 0 ||
                front.ClassName.compare(QLatin1String("Progman"), Qt::CaseInsensitive) == 0)
                return;
            const bool wholeScreen = front.Rect.intersected(*screen) == *screen;
            if (wholeScreen && me->State == 1) {
                AutoStatePending = true;
                SendChangeState(2, kBusy);
            } else if (!wholeScreen && me->State == 2 && me->LeaveMessage == kBusy && AutoStateActive) {
                AutoStatePending = false;
                SendChangeState(1, QString());
            }
        }
    }

    if (AutoLeave() && (me->LeaveMessage == kLeave || me->State == 1) && screen) {
        const std::optional<QPoint> cursor = fDesktop->CursorPos();
        if (!cursor || cursor->x() < 0 || cursor->y() < 0 || cursor->x() >= screen->width() ||
            cursor->y() >= screen->height())
            return;
        const uint32_t now = TickCount();
        if (std::abs(cursor->x() - thread.LastCursorPos.x()) > fTiming.CursorActivityPixels ||
            std::abs(cursor->y() - thread.LastCursorPos.y()) > fTiming.CursorActivityPixels)
            thread.LastActivityTick = now;
        thread.LastCursorPos = *cursor;
        const int64_t idle = std::abs(int64_t(int32_t(now - thread.LastActivityTick)));
        if (me->State == 1 && idle > int64_t(AutoLeaveInterval()) * fTiming.AutoLeaveMinute && !AutoStateActive) {
            AutoStatePending = true;
            SendChangeState(2, kLeave);
        } else if (me->State == 2 && me->LeaveMessage == kLeave && idle < int64_t(fTiming.LeaveReturnWindow) &&
                   AutoStateActive && saver == false) {
            AutoStatePending = false;
            SendChangeState(1, QString());
        }
    }
}

void TQuorvixClient::CheckPendingMessages()
{
    const uint32_t now = TickCount();
    auto olderThan = [now](uint32_t age) { return [now, age](const auto& r) { return TickElapsed(r.MessageID, now) >= age; }; };
    CheckPendingChatMessages(now);
    FailRecords(PendingTeamMessages, olderThan(fTiming.MessageFailAge), [this](const auto& m) { DoSendTeamMessageFailed(m); });
    FailRecords(PendingRoomMessages, olderThan(fTiming.MessageFailAge), [this](const auto& m) { DoSendRoomMessageFailed(m); });
}

// ---- The end of a connection ----

void TQuorvixClient::SessionLost()
{
    if (!fConnectThread && fLoggedIn) {
        if (AutoConnect() && !fAutoConnectThread) {
            auto thread = std::make_shared<TAutoConnectThread>(this);
            TAutoConnectThread* raw = thread.get();
            thread->OnTerminate = [this, raw] {
                if (fAutoConnectThread.get() == raw)
                    fAutoConnectThread.reset();
            };
            fAutoConnectThread = thread;
            thread->Start();
        } else {
            // Nothing will bring this session back.
            fLoggedIn = false;
        }
    }
}

void TQuorvixClient::StopThreads()
{
    for (auto* ref : {&fConnectThread})
        if (*ref)
            RetireThread(std::exchange(*ref, nullptr));
    if (fCheckStatesThread)
        RetireThread(std::exchange(fCheckStatesThread, nullptr));
    if (fAutoConnectThread)
        RetireThread(std::exchange(fAutoConnectThread, nullptr));
    // Their hand-overs check nothing of ours: clear them before waiting.
    for (const auto& t : fRetiredThreads) {
        t->OnTerminate = nullptr;
        t->StopAndWait();
    }
    fRetiredThreads.clear();
}

void TQuorvixClient::SendEmpty(uint8_t code) { SendFrame(TPacketWriter(code)); }

#include "QuorvixClient.h"

#include "engine/core/DesktopProbe.h"
#include "engine/core/RequestedDownloads.h"
#include "engine/crypto/Md5.h"
#include "engine/crypto/RsaCipher.h"
#include "engine/model/ContactModel.h"
#include "engine/model/ContactNames.h"
#include "engine/net/BlockingTCPClient.h"
#include "engine/protocol/PacketWriter.h"
#include "engine/protocol/QuorvixException.h"
#include "engine/settings/ClientSettings.h"
#include "engine/settings/SettingsError.h"
#include "platform/AnsiText.h"
#include "platform/IniFile.h"
#include "platform/TickCount.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>
#include <QtDebug>

namespace {

const QString kMustLogin = QStringLiteral("必须先登录");
// Prefix of the session key text; the random part follows.
const QString kSessionKeyPrefix = QStringLiteral("QxSKey");

TProxySettings ToSettings(const TProxy& proxy)
{
    TProxySettings s;
    s.Type = int(proxy.ProxyType());
    s.Address = proxy.Address();
    s.Port = proxy.Port();
    s.UserName = proxy.Username();
    s.Password = proxy.Password();
    s.Domain = proxy.Domain();
    return s;
}

void FromSettings(const TProxySettings& s, TProxy& proxy)
{
    TProxy copy;
    copy.SetProxyType(TProxyType(s.Type));
    copy.SetAddress(s.Address);
    copy.SetPort(s.Port);
    copy.SetUsername(s.UserName);
    copy.SetPassword(s.Password);
    copy.SetDomain(s.Domain);
    proxy.Assign(copy);
}

// Language texts write a line break as \n and a blank as \s.
QString DecodeLanguageText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar next = text[i + 1];
            if (next == QLatin1Char('n')) {
                out += QLatin1Char('\n');
                ++i;
                continue;
            }
            if (next == QLatin1Char('s')) {
                out += QLatin1Char(' ');
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

}  // namespace

TQuorvixClient::TQuorvixClient(QObject* AOwner, const QString& programFolder, const Timing& timing)
    : QObject(AOwner), fTiming(timing)
{
    const QString folder = programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder;
    fSettings = std::make_shared<TClientSettings>(folder);
    fServerUDPPort = 0;
    fSettings->MachineKey = TClientSettings::BuildMachineKey();
    MakeKeyPair();

    const uint32_t tick = TickCount();
    fSessionKey = kSessionKeyPrefix +
                  QString::number(QRandomGenerator::global()->bounded(quint64(1), quint64(tick) + 2));

    fConnection = std::make_unique<TBlockingTCPClient>();
    fConnection->OnDisconnect = [this](TBlockingTCPClient*) { ServerDisconnected(); };
    fConnection->OnRead = [this](TBlockingTCPClient*, TBlockingTCPClientRecvThread* thread, int) {
        ProcessTCPData(thread);
    };
    fConnection->OnSend = [this](TBlockingTCPClient*, int) { fLastSendTick = TickCount(); };

    fModel = std::make_unique<TContactModel>(fSettings, this);
    fModel->OnRemovedUser = [this](const QString& login) {
        if (OnRemovedUser)
            OnRemovedUser(this, login);
    };
    fModel->OnUserInformationReady = [this](const std::shared_ptr<TQuorvixUser>& user) { DoUserInformationReady(user); };

    fDispatcher.SetHandler(QxCmd::ServerHello, [this](TPacketReader& body) { ProcessServerHello(body); });
    fDispatcher.SetHandler(QxCmd::HeartbeatReply, [this](TPacketReader& body) { ProcessHeartbeatReply(body); });
    InstallLoginHandlers();
    InstallContactHandlers();
    InstallAccountHandlers();
    InstallSystemHandlers();
    InstallTransferHandlers();
    InstallTeamHandlers();
    InstallRoomHandlers();
    InstallChatHandlers();
    InstallFileTransferHandlers();
    InstallCallHandlers();
    fDispatcher.OnHandlerError = [](uint8_t code, const QString& message) {
        // The frame is lost, the connection goes on.
        qWarning().noquote() << message;
    };
    fDispatcher.OnUnknownCommand = [](uint8_t code, int length) {
        qDebug("skipped a frame with the unknown command 0x%02X (%d bytes)", code, length);
    };
    fDispatcher.OnProtocolError = [this](const QString& reason) {
        fLastProtocolError = reason;
        qWarning().noquote() << reason;
        // The stream is out of step: end the connection, after the receive
        // thread's hand-over has returned.
        QMetaObject::invokeMethod(this, [this] { DisconnectServer(); }, Qt::QueuedConnection);
    };

    fLoggedIn = fLoggingIn = fRegistering = false;
    fFreshSession = true;
    fSettings->VideoDeviceIndex = fSettings->MicDeviceIndex = fSettings->SpeakerDeviceIndex = 0;

    DetectAVDevices();
    LoadClientConfig();
}

TQuorvixClient::~TQuorvixClient()
{
    // Threads first: they reach the connection and the flags below.
    StopThreads();
    // A call's sender thread sends on our connection: it ends before the connection goes.
    for (auto* calls : {&AudioCalls, &VideoCalls}) {
        const auto live = *calls;
        for (const auto& call : live) {
            try {
                call->ReleaseCall();
            } catch (...) {
            }
        }
        calls->clear();
    }
    FreeFastStreams();
    FreePtoPBoxes();
    CloseListeners();
    // Transfers on our connection must not outlive it in the process-wide registries.
    FreeTransmitters();
    // No event may reach an owner that is being torn down with us.
    fConnection->OnDisconnect = nullptr;
    fConnection->OnRead = nullptr;
    fConnection->OnSend = nullptr;
    fConnection.reset();
}

void TQuorvixClient::MakeKeyPair()
{
    const RsaKeyPair pair = GenerateCheckedKeyPair(3, int(fTiming.KeyPairRetryDelay));
    fRSAPrivateExponent = pair.D.trimmed();
    fRSAModulus = pair.N.trimmed();
    fRSAPublicExponent = pair.E.trimmed();
}

void TQuorvixClient::LoadClientConfig()
{
    // One read: files are replaced by rename, so a second look would see the
    // same bytes. Each file that cannot be read gives way to the installed
    // template once.
    QStringList replaced;
    for (;;) {
        try {
            fSettings->LoadSettings();
            break;
        } catch (const ESettingsError& e) {
            qWarning().noquote() << e.Message();
            QString why;
            if (replaced.contains(e.FileName()) || !fSettings->ReplaceWithInstalledTemplate(e.FileName(), &why)) {
                qWarning().noquote() << why;
                throw EQuorvixException(QStringLiteral("读取配置信息失败"));
            }
            replaced << e.FileName();
        } catch (const std::exception& e) {
            qWarning() << e.what();
            throw EQuorvixException(QStringLiteral("读取配置信息失败"));
        }
    }
    fConnection->SetServerAddress(fSettings->ServerAddress());
    fConnection->SetServerPort(fSettings->ServerPort());
    FromSettings(fSettings->Proxy(), *fConnection->Proxy());
    fConnection->Proxy()->OnChange = [this](TProxy* proxy) { fSettings->SetProxy(ToSettings(*proxy)); };
}

// ---- Properties ----

QString TQuorvixClient::Password() const { return fSettings->Password; }
void TQuorvixClient::SetPassword(const QString& value) { fSettings->Password = value; }
bool TQuorvixClient::AutoLogin() const { return fSettings->AutoLogin(); }
void TQuorvixClient::SetAutoLogin(bool value) { fSettings->SetAutoLogin(value); }
bool TQuorvixClient::AutoStart() const { return fSettings->AutoStart(); }
void TQuorvixClient::SetAutoStart(bool value) { fSettings->SetAutoStart(value); }
bool TQuorvixClient::AutoConnect() const { return fSettings->AutoConnect(); }
void TQuorvixClient::SetAutoConnect(bool value) { fSettings->SetAutoConnect(value); }
int TQuorvixClient::AutoConnectInterval() const { return fSettings->AutoConnectInterval(); }
void TQuorvixClient::SetAutoConnectInterval(int seconds) { fSettings->SetAutoConnectInterval(seconds); }
int TQuorvixClient::AutoConnectTimes() const { return fSettings->AutoConnectTimes(); }
void TQuorvixClient::SetAutoConnectTimes(int times) { fSettings->SetAutoConnectTimes(times); }
bool TQuorvixClient::AutoLeave() const { return fSettings->AutoLeave(); }
void TQuorvixClient::SetAutoLeave(bool value) { fSettings->SetAutoLeave(value); }
int TQuorvixClient::AutoLeaveInterval() const { return fSettings->AutoLeaveInterval(); }
void TQuorvixClient::SetAutoLeaveInterval(int minutes) { fSettings->SetAutoLeaveInterval(minutes); }
bool TQuorvixClient::AutoBusy() const { return fSettings->AutoBusy(); }
void TQuorvixClient::SetAutoBusy(bool value) { fSettings->SetAutoBusy(value); }
bool TQuorvixClient::ShowRemark() const { return fSettings->ShowRemark(); }
void TQuorvixClient::SetShowRemark(bool value) { fSettings->SetShowRemark(value); }
bool TQuorvixClient::ShareCamera() const { return fSettings->ShareCamera(); }

void TQuorvixClient::SetShareCamera(bool value)
{
    if (fSettings->SetShareCamera(value) && fLoggedIn && Connected())
        SendCapabilities();
}

QString TQuorvixClient::ServerAddress() const { return fSettings->ServerAddress(); }

void TQuorvixClient::SetServerAddress(const QString& value)
{
    if (fSettings->SetServerAddress(value))
        fConnection->SetServerAddress(value);
}

int TQuorvixClient::ServerPort() const { return fSettings->ServerPort(); }

void TQuorvixClient::SetServerPort(int value)
{
    if (value == fSettings->ServerPort())
        return;
    fConnection->SetServerPort(value);  // refuses a port outside 0..65535 first
    fSettings->SetServerPort(value);
}

int TQuorvixClient::MainListenPort() const { return fSettings->MainListenPort(); }
void TQuorvixClient::SetMainListenPort(int value) { fSettings->SetMainListenPort(value); }
bool TQuorvixClient::UsePort80() const { return fSettings->UsePort80(); }
void TQuorvixClient::SetUsePort80(bool value) { fSettings->SetUsePort80(value); }
bool TQuorvixClient::UsePort443() const { return fSettings->UsePort443(); }
void TQuorvixClient::SetUsePort443(bool value) { fSettings->SetUsePort443(value); }
TProxy* TQuorvixClient::Proxy() const { return fConnection->Proxy(); }
bool TQuorvixClient::Connected() const { return fConnection && fConnection->Connected(); }
std::shared_ptr<TQuorvixUser> TQuorvixClient::Myself() const { return fModel->Myself(LoginName()); }
QString TQuorvixClient::LoginName() const { return fSettings->LoginName; }
QString TQuorvixClient::LoginedUserName() const { return fModel->LoginedUserName(); }
std::shared_ptr<TQuorvixUser> TQuorvixClient::LoginedUser() const { return fModel->LoginedUser; }

void TQuorvixClient::SetLoginState(uint8_t state, const QString& leaveMessage)
{
    fLoginState = state;
    fLeaveMessage = leaveMessage;
}

// ---- Operations ----

std::shared_ptr<TQuorvixUser> TQuorvixClient::GetUser(const QString& ALoginName, bool AAddStranger)
{
    return fModel->GetUser(ALoginName, AAddStranger);
}

std::shared_ptr<TQuorvixUser> TQuorvixClient::FindUser(const QString& ALoginName)
{
    if (!IsLoggedIn() || ALoginName.trimmed().isEmpty())
        return nullptr;
    return fModel->GetUser(ALoginName, false);
}

void TQuorvixClient::CheckLoggedIn() const
{
    if (!IsLoggedIn())
        throw EQuorvixException(kMustLogin);
}

void TQuorvixClient::RemoveStranger(const QString& ALoginName)
{
    CheckLoggedIn();
    fModel->RemoveStranger(ALoginName);
}

void TQuorvixClient::LoadLanguage(const QString& AIniFileName)
{
    const TIniFile ini(AIniFileName);
    const QString section = QStringLiteral("QuorvixClient");
    const QStringList states =
        DecodeLanguageText(ini.ReadString(section, QStringLiteral("StateValues"), QString())).split(QLatin1Char(','));
    const QStringList sexes =
        DecodeLanguageText(ini.ReadString(section, QStringLiteral("SexValues"), QString())).split(QLatin1Char(','));
    // A short list is the language file's fault: say so and keep the names
    // in use rather than half-replace them.
    if (states.size() < 4)
        throw EQuorvixException(QStringLiteral("语言文件 %1 的 StateValues 少于 4 项").arg(AIniFileName));
    if (sexes.size() < 3)
        throw EQuorvixException(QStringLiteral("语言文件 %1 的 SexValues 少于 3 项").arg(AIniFileName));
    StateNames() = states.mid(0, 4);
    SexNames() = sexes.mid(0, 3);
}

void TQuorvixClient::DetectAVDevices()
{
    // Capture devices as the system lists them: video-input nodes and ALSA
    // capture streams. A listing that cannot be read counts as none.
    fHasCamera = !QDir(QStringLiteral("/dev")).entryList({QStringLiteral("video*")}, QDir::System).isEmpty();
    fHasMicrophone = false;
    QFile pcm(QStringLiteral("/proc/asound/pcm"));
    if (pcm.open(QIODevice::ReadOnly | QIODevice::Text))
        fHasMicrophone = pcm.readAll().contains("capture");
    if (fLoggedIn && Connected())
        SendCapabilities();
}

void TQuorvixClient::ConnectServer()
{
    fDispatcher.Reset();
    fLastProtocolError.clear();
    fConnection->SetServerAddress(fSettings->ServerAddress());
    fConnection->SetServerPort(fSettings->ServerPort());
    fConnection->Connect(true);
}

void TQuorvixClient::DisconnectServer()
{
    if (!fConnection)
        return;
    // The end is reported at once unless a delivery of this connection is
    // under way; a new connection must wait for that report (ConnectAndLogin).
    fDisconnectPending = fConnection->Connected();
    fConnection->Disconnect();
}

void TQuorvixClient::SendFrame(const TPacketWriter& frame)
{
    fConnection->SendBuffer(frame.Frame().constData(), frame.Length());
}

// ---- Receiving ----

void TQuorvixClient::ProcessTCPData(TBlockingTCPClientRecvThread* RecvThread)
{
    // Take everything the receive thread holds: the dispatcher keeps an
    // incomplete tail itself, so the receive buffer never fills up.
    const int count = RecvThread->BufferedCount;
    if (count <= 0)
        return;
    QByteArray bytes(count, Qt::Uninitialized);
    RecvThread->ReadData(bytes.data(), 0, count);
    fDispatcher.Feed(bytes);
    if (!fDispatcher.Failed())
        fLastReceiveTick = TickCount();
}

void TQuorvixClient::ProcessServerHello(TPacketReader& body)
{
    const QString exponent = body.ReadShortText();
    const QString modulus = body.ReadShortText();
    const uint8_t mode = body.ReadByte();
    fServerExponent = exponent;
    fServerModulus = modulus;
    fServerMode = mode;
    if (PendingAction == 0 && fLoggingIn)
        SendLoginRequest();
    else if (PendingAction == 1 && fRegistering)
        SendRegisterRequest();
}

void TQuorvixClient::ProcessHeartbeatReply(TPacketReader&) { fLastReceiveTick = TickCount(); }

void TQuorvixClient::ServerDisconnected()
{
    fDisconnectPending = false;
    fModel->LoginedUser.reset();
    fLoggingIn = fRegistering = false;
    RequestedDownloads::Forget(*this);
    RegCodeReceived = RegCodeIsText = false;
    RegCodeText.clear();
    RegCodeImage.clear();
    fServerExponent.clear();
    fServerModulus.clear();
    fDispatcher.Reset();
    try {
        DoDisconnected();
    } catch (...) {
        // The clean-up must run whatever the handler did.
    }
    StopSupervision();
    // What still waited for its acknowledgement fails with the connection, so
    // the windows can show it as not delivered instead of losing it silently.
    // The clean-up goes on whatever a handler throws.
    const auto all = [](const auto&) { return true; };
    FailRecords(PendingMessages, all, [this](const auto& m) { try { DoSendMessageFailed(m); } catch (...) {} });
    ReceivedMessages.Clear();
    FailRecords(PendingTeamMessages, all, [this](const auto& m) { try { DoSendTeamMessageFailed(m); } catch (...) {} });
    // Calls end with the connection that negotiated them.
    EndOtherCalls(AudioCalls, QString());
    EndOtherCalls(VideoCalls, QString());
    FreeTransmitters();
    FreeFastStreams();
    FreePtoPBoxes();
    FailPendingRoomMessages();
    CloseListeners();
    fModel->ClearSession();
    SessionLost();
    DoLoginStateChanged();
}

// ---- Builders ----

void TQuorvixClient::SendLoginRequest()
{
    if (fSettings->UseSavedPassword && fSettings->PasswordSaved && !fSettings->SavedPassword.isEmpty()) {
        // A saved password that does not open stops the login: an empty one
        // would only be refused.
        QString plain, error;
        if (!fSettings->DecryptSavedPassword(plain, &error))
            throw EQuorvixException(error);
        fSettings->Password = plain;
    }
    TPacketWriter w(QxCmd::LoginRequest, 64);
    w.WriteCardinal(InternalVersion, "InternalVersion");
    w.WriteShortText(fSettings->LoginName, "LoginName");
    w.WriteShortText(Md5Hex(ToAnsi(fSettings->Password)), "Password");
    w.WriteByte(fLoginState, "LoginState");
    if (fLoginState == 2)
        w.WriteShortText(fLeaveMessage, "LeaveMessage");
    SendFrame(w);
}

void TQuorvixClient::SendSessionKey()
{
    TPacketWriter w(QxCmd::SessionKey, 3 * 256);
    w.WriteShortText(fRSAPublicExponent, "RSAPublicExponent");
    w.WriteShortText(fRSAModulus, "RSAModulus");
    w.WriteShortText(QuorvixRSAEncrypt(fSessionKey, fServerExponent, fServerModulus), "SessionKey");
    SendFrame(w);
}

void TQuorvixClient::SendCapabilities()
{
    TPacketWriter w(QxCmd::OwnCapabilityFlags, 2);
    w.WriteFlag(fHasCamera && ShareCamera(), "HasCamera");
    w.WriteFlag(fHasMicrophone, "HasMicrophone");
    SendFrame(w);
}

void TQuorvixClient::SendHeartbeat()
{
    SendFrame(TPacketWriter(QxCmd::Heartbeat));
    fHeartbeatTick = TickCount();
}

// ---- Firing operations ----

bool TQuorvixClient::OwnUserExists() const { return fModel->LoginedUser != nullptr; }

bool TQuorvixClient::TeamListed(int32_t teamID) const { return fModel->Teams.Contains(QString::number(teamID)); }

void TQuorvixClient::EndOtherCalls(std::vector<std::shared_ptr<ICallSession>>& calls, const QString& keepLogin)
{
    for (size_t i = calls.size(); i-- > 0;) {
        if (i >= calls.size())
            continue;  // a call's own clean-up shortened the list
        const std::shared_ptr<ICallSession> call = calls[i];
        if (call->CallLoginName().compare(keepLogin, Qt::CaseInsensitive) == 0)
            continue;
        try {
            if (call->IsAccepted())
                call->StopCall();
            else if (call->IsOwnRequest())
                call->CancelCall();
            else
                call->RefuseCall();
        } catch (...) {
            // Ending the other calls is best effort: the accepted call goes on.
        }
        const auto it = std::find(calls.begin(), calls.end(), call);
        if (it != calls.end())
            calls.erase(it);
    }
}

void TQuorvixClient::DoPleaseUploadTeamFace(const QString& MD5String)
{
    if (!OnPleaseUploadTeamFace)
        return;
    QString fileName;
    OnPleaseUploadTeamFace(this, MD5String, fileName);
    if (!fileName.isEmpty() && QFileInfo(fileName).isFile() && StartTeamFaceUpload)
        StartTeamFaceUpload(fileName);
}

void TQuorvixClient::DoAttendResutlt(QObject* Sender, const QString& ALoginName, uint8_t AResult)
{
    if (OnAttendResutlt)
        OnAttendResutlt(Sender, ALoginName, AResult);
}

void TQuorvixClient::DoCancleAttendResult(QObject* Sender, const QString& ALoginName, uint8_t AResult)
{
    if (OnCancleAttendResult)
        OnCancleAttendResult(Sender, ALoginName, AResult);
}

void TQuorvixClient::DoModifyRemarkTeamNameResult(QObject* Sender, int ATeamID, const QString& ALoginName, const QString& ARemarkName, uint8_t AResult)
{
    if (OnModifyRemarkTeamNameResult)
        OnModifyRemarkTeamNameResult(Sender, ATeamID, ALoginName, ARemarkName, AResult);
}

void TQuorvixClient::DoLoginResult(TQuorvixLoginResultType LoginResultType, const QString& ResultMessage)
{
    if (OnLoginResult)
        OnLoginResult(this, LoginResultType, ResultMessage);
}

void TQuorvixClient::DoRegResult(const QString& ALoginName, TQuorvixRegResultType RegResultType, const QString& ResultMessage)
{
    if (OnRegResult)
        OnRegResult(this, ALoginName, RegResultType, ResultMessage);
    DoLoginStateChanged();
}

void TQuorvixClient::DoGettedRegisterCodeImage()
{
    if (OnGettedRegisterCodeImage)
        OnGettedRegisterCodeImage(this);
}

void TQuorvixClient::DoLoginStateChanged()
{
    if (OnLoginStateChanged)
        OnLoginStateChanged(this);
}

void TQuorvixClient::DoGettedFriendList()
{
    if (OnGettedFriendList)
        OnGettedFriendList(this);
}

void TQuorvixClient::DoGettedBlacklists()
{
    if (OnGettedBlacklists)
        OnGettedBlacklists(this);
}

void TQuorvixClient::DoUserInformationReady(const std::shared_ptr<TQuorvixUser>& QuorvixUser)
{
    if (!OwnUserExists())
        return;
    if (OnUserInformationReady)
        OnUserInformationReady(this, QuorvixUser);
}

void TQuorvixClient::DoBeDropped(const QString& Excuse)
{
    if (OnBeDropped)
        OnBeDropped(this, Excuse);
}

void TQuorvixClient::DoLoginFailed(const std::exception& E)
{
    fLoggingIn = false;
    fLoggedIn = false;
    if (OnLoginFailed)
        OnLoginFailed(this, E);
}

void TQuorvixClient::DoRegFailed(const std::exception& E)
{
    fRegistering = false;
    if (OnRegFailed)
        OnRegFailed(this, E);
    DoLoginStateChanged();
}

void TQuorvixClient::DoSearchResult(int ARecordCount, int APageCount, int APageIndex, const std::vector<TSearchResultRecord>& SearchResultRecords)
{
    if (OnSearchResult)
        OnSearchResult(this, ARecordCount, APageCount, APageIndex, SearchResultRecords);
}

void TQuorvixClient::DoAddFriendRequest(const QString& ALoginName, const QString& ATag)
{
    if (OnAddFriendRequest)
        OnAddFriendRequest(this, ALoginName, ATag);
}

void TQuorvixClient::DoAddFriendResponse(const QString& ALoginName, const QString& ATag, bool AAcceptted)
{
    if (OnAddFriendResponse)
        OnAddFriendResponse(this, ALoginName, ATag, AAcceptted);
}

void TQuorvixClient::DoHeadImageReady(const std::shared_ptr<TQuorvixUser>& QuorvixUser)
{
    if (OnHeadImageReady)
        OnHeadImageReady(this, QuorvixUser);
}

void TQuorvixClient::DoChangePasswordResult(bool APassChanged, const QString& ANewPassword)
{
    if (OnChangePasswordResult)
        OnChangePasswordResult(this, APassChanged, ANewPassword);
}

void TQuorvixClient::DoReConnectExecute(int ASeconds)
{
    if (OnReConnectExecute)
        OnReConnectExecute(this, ASeconds);
}

void TQuorvixClient::DoRemovedUser(const QString& ALoginName)
{
    // The model fires OnRemovedUser (through the hook bound in the
    // constructor), then deletes the contact's cache files.
    fModel->ReportRemovedUser(ALoginName);
}

void TQuorvixClient::DoAddedBlacklists(const QString& ALoginName)
{
    if (OnAddedBlacklists)
        OnAddedBlacklists(this, ALoginName);
}

void TQuorvixClient::DoGetWebTabs(int ATabCount, const std::vector<TWebTabRecord>& WebTabRecords)
{
    if (OnGetWebTabs)
        OnGetWebTabs(this, ATabCount, WebTabRecords);
}

void TQuorvixClient::DoDownloadFile(const QString& AFileName)
{
    if (OnDownloadFile)
        OnDownloadFile(this, AFileName);
}

void TQuorvixClient::DoUserExInformationReady(const std::shared_ptr<TQuorvixUser>& QuorvixUser)
{
    if (OnUserExInformationReady)
        OnUserExInformationReady(this, QuorvixUser);
}

void TQuorvixClient::DoReceivedMessage(const std::shared_ptr<TQuorvixMessage>& QuorvixMessage)
{
    if (OnReceivedMessage)
        OnReceivedMessage(this, QuorvixMessage);
}

void TQuorvixClient::DoSendMessageFailed(const std::shared_ptr<TQuorvixMessage>& QuorvixMessage)
{
    if (OnSendMessageFailed)
        OnSendMessageFailed(this, QuorvixMessage);
}

void TQuorvixClient::DoSendedMessage(const std::shared_ptr<TQuorvixMessage>& QuorvixMessage)
{
    if (OnSendedMessage)
        OnSendedMessage(this, QuorvixMessage);
}

void TQuorvixClient::DoDisconnected()
{
    if (OnDisconnected)
        OnDisconnected(this);
}

void TQuorvixClient::DoGettedSendFileRequest(const std::shared_ptr<TSendFileRequestInfo>& SendFileRequestInfo)
{
    if (OnGettedSendFileRequest)
        OnGettedSendFileRequest(this, SendFileRequestInfo);
}

void TQuorvixClient::DoGettedLeaveFileMessage(const QString& ALoginName, const QString& AFileName, int64_t AFileSize, int AOppositeID, const QString& AIP, int APort)
{
    if (OnGettedLeaveFileMessage)
        OnGettedLeaveFileMessage(this, ALoginName, AFileName, AFileSize, AOppositeID, AIP, APort);
}

void TQuorvixClient::DoGettedLeaveFileRequest(const QString& ALoginName, const std::shared_ptr<TLeaveFileTransmitter>& ATransmit, int AID)
{
    if (OnGettedLeaveFileRequest)
        OnGettedLeaveFileRequest(this, ALoginName, ATransmit, AID);
}

void TQuorvixClient::DoGettedLeaveFileUploadIPPort(const QString& AIP, int APort)
{
    if (OnGettedLeaveFileUploadIPPort)
        OnGettedLeaveFileUploadIPPort(this, AIP, APort);
}

void TQuorvixClient::DoSendedSendFileRequest(const std::shared_ptr<TPtoPFileTransmitter>& FileTransmitter)
{
    if (OnSendedSendFileRequest)
        OnSendedSendFileRequest(this, FileTransmitter);
}

void TQuorvixClient::DoCancelSendFile(const QString& ALoginName, uint32_t AOppositeID)
{
    if (OnCancelSendFile)
        OnCancelSendFile(this, ALoginName, AOppositeID);
}

void TQuorvixClient::DoPleaseSendFaceToMe(const QString& ALoginName, const QString& AFaceMD5Code)
{
    if (OnPleaseSendFaceToMe)
        OnPleaseSendFaceToMe(this, ALoginName, AFaceMD5Code);
}

void TQuorvixClient::DoInputting(const QString& ALoginName, bool AInputting)
{
    if (OnInputting)
        OnInputting(this, ALoginName, AInputting);
}

void TQuorvixClient::DoSendedAudioTransmiteRequest(const QString& ALoginName)
{
    if (OnSendedAudioTransmiteRequest)
        OnSendedAudioTransmiteRequest(this, ALoginName);
}

void TQuorvixClient::DoGettedAudioTransmiteRequest(const QString& ALoginName)
{
    if (OnGettedAudioTransmiteRequest)
        OnGettedAudioTransmiteRequest(this, ALoginName);
}

void TQuorvixClient::DoGettedAudioTransmiteResponse(const QString& ALoginName, bool AAcceptted)
{
    if (AAcceptted)
        EndOtherCalls(AudioCalls, ALoginName);
    if (OnGettedAudioTransmiteResponse)
        OnGettedAudioTransmiteResponse(this, ALoginName, AAcceptted);
}

void TQuorvixClient::DoGettedCancelAudioTransmite(const QString& ALoginName)
{
    if (OnGettedCancelAudioTransmite)
        OnGettedCancelAudioTransmite(this, ALoginName);
}

void TQuorvixClient::DoGettedStopAudioTransmite(const QString& ALoginName, bool AIsStopper)
{
    if (OnGettedStopAudioTransmite)
        OnGettedStopAudioTransmite(this, ALoginName, AIsStopper);
}

void TQuorvixClient::DoGettedAudioTransmiteConnectted(const QString& ALoginName)
{
    if (OnGettedAudioTransmiteConnectted)
        OnGettedAudioTransmiteConnectted(this, ALoginName);
}

void TQuorvixClient::DoCalculatedWaveInVolume(const QString& ALoginName, int AVolume)
{
    if (OnCalculatedWaveInVolume)
        OnCalculatedWaveInVolume(this, ALoginName, AVolume);
}

void TQuorvixClient::DoCalculatedWaveOutVolume(const QString& ALoginName, int AVolume)
{
    if (OnCalculatedWaveOutVolume)
        OnCalculatedWaveOutVolume(this, ALoginName, AVolume);
}

void TQuorvixClient::DoRoomCalculatedWaveInVolume(const QString& ALoginName, int AVolume)
{
    if (OnRoomCalculatedWaveInVolume)
        OnRoomCalculatedWaveInVolume(this, ALoginName, AVolume);
}

void TQuorvixClient::DoSendedVideoTransmiteRequest(const QString& ALoginName)
{
    if (OnSendedVideoTransmiteRequest)
        OnSendedVideoTransmiteRequest(this, ALoginName);
}

void TQuorvixClient::DoGettedVideoTransmiteRequest(const QString& ALoginName)
{
    if (OnGettedVideoTransmiteRequest)
        OnGettedVideoTransmiteRequest(this, ALoginName);
}

void TQuorvixClient::DoGettedVideoTransmiteResponse(const QString& ALoginName, bool AAcceptted)
{
    if (AAcceptted)
        EndOtherCalls(VideoCalls, ALoginName);
    if (OnGettedVideoTransmiteResponse)
        OnGettedVideoTransmiteResponse(this, ALoginName, AAcceptted);
}

void TQuorvixClient::DoGettedCancelVideoTransmite(const QString& ALoginName)
{
    if (OnGettedCancelVideoTransmite)
        OnGettedCancelVideoTransmite(this, ALoginName);
}

void TQuorvixClient::DoGettedStopVideoTransmite(const QString& ALoginName, bool AIsStopper)
{
    if (OnGettedStopVideoTransmite)
        OnGettedStopVideoTransmite(this, ALoginName, AIsStopper);
}

void TQuorvixClient::DoGettedVideoTransmiteConnectted(const QString& ALoginName, bool ASendBigBmp, bool ARecvBigBmp)
{
    if (OnGettedVideoTransmiteConnectted)
        OnGettedVideoTransmiteConnectted(this, ALoginName, ASendBigBmp, ARecvBigBmp);
}

void TQuorvixClient::DoCapturedVideoImage(const QString& ALoginName, const QImage& ABitmap)
{
    if (OnCapturedVideoImage)
        OnCapturedVideoImage(this, ALoginName, ABitmap);
}

void TQuorvixClient::DoReceivedVideoImage(const QString& ALoginName, const QImage& ABitmap)
{
    if (OnReceivedVideoImage)
        OnReceivedVideoImage(this, ALoginName, ABitmap);
}

void TQuorvixClient::DoCreateTeamResult(const QString& ATeamCaption, bool ACreated, int ATeamID, const QString& AFailingCause)
{
    if (OnCreateTeamResult)
        OnCreateTeamResult(this, ATeamCaption, ACreated, ATeamID, AFailingCause);
}

void TQuorvixClient::DoCanCreateTeams(const QString& ATeamCaption)
{
    if (OnCanCreateTeams)
        OnCanCreateTeams(this, ATeamCaption);
}

void TQuorvixClient::DoTeamInfoReady(const std::shared_ptr<TQuorvixTeam>& AQuorvixTeam)
{
    if (OnTeamInfoReady)
        OnTeamInfoReady(this, AQuorvixTeam);
}

void TQuorvixClient::DoJoinedTeam(const std::shared_ptr<TQuorvixTeam>& AQuorvixTeam)
{
    if (OnJoinedTeam)
        OnJoinedTeam(this, AQuorvixTeam);
}

void TQuorvixClient::DoTeamDisbanded(const std::shared_ptr<TQuorvixTeam>& AQuorvixTeam)
{
    if (OnTeamDisbanded)
        OnTeamDisbanded(this, AQuorvixTeam);
}

void TQuorvixClient::DoTeamQuitted(const std::shared_ptr<TQuorvixTeam>& AQuorvixTeam, const QString& ALoginName)
{
    if (OnTeamQuitted)
        OnTeamQuitted(this, AQuorvixTeam, ALoginName);
}

void TQuorvixClient::DoSearchTeamResult(int ARecordCount, int APageCount, int APageIndex, const std::vector<TSearchTeamResultRecord>& SearchTeamResultRecords)
{
    if (OnSearchTeamResult)
        OnSearchTeamResult(this, ARecordCount, APageCount, APageIndex, SearchTeamResultRecords);
}

void TQuorvixClient::DoJoinTeamRequest(const std::shared_ptr<TQuorvixTeam>& AQuorvixTeam, const QString& ALoginName, const QString& ATag)
{
    if (OnJoinTeamRequest)
        OnJoinTeamRequest(this, AQuorvixTeam, ALoginName, ATag);
}

void TQuorvixClient::DoJoinTeamResponse(int ATeamID, const QString& ALoginName, const QString& ATag, bool AAcceptted)
{
    if (OnJoinTeamResponse)
        OnJoinTeamResponse(this, ATeamID, ALoginName, ATag, AAcceptted);
}

void TQuorvixClient::DoSendedTeamMessage(const std::shared_ptr<TQuorvixTeamMessage>& QuorvixTeamMessage)
{
    if (!QuorvixTeamMessage || !TeamListed(QuorvixTeamMessage->TeamID))
        return;
    if (OnSendedTeamMessage)
        OnSendedTeamMessage(this, QuorvixTeamMessage);
}

void TQuorvixClient::DoSendedRoomMessage(const std::shared_ptr<TQuorvixRoomMessage>& QuorvixRoomMessage)
{
    if (OnSendedRoomMessage)
        OnSendedRoomMessage(this, QuorvixRoomMessage);
}

void TQuorvixClient::DoReceivedTeamMessage(const std::shared_ptr<TQuorvixTeamMessage>& QuorvixTeamMessage)
{
    if (!QuorvixTeamMessage || !TeamListed(QuorvixTeamMessage->TeamID))
        return;
    if (OnReceivedTeamMessage)
        OnReceivedTeamMessage(this, QuorvixTeamMessage);
}

void TQuorvixClient::DoReceivedRoomMessage(const std::shared_ptr<TQuorvixRoomMessage>& QuorvixRoomMessage)
{
    if (OnReceivedRoomMessage)
        OnReceivedRoomMessage(this, QuorvixRoomMessage);
}

void TQuorvixClient::DoSendTeamMessageFailed(const std::shared_ptr<TQuorvixTeamMessage>& QuorvixTeamMessage)
{
    if (!QuorvixTeamMessage || !TeamListed(QuorvixTeamMessage->TeamID))
        return;
    if (OnSendTeamMessageFailed)
        OnSendTeamMessageFailed(this, QuorvixTeamMessage);
}

void TQuorvixClient::DoSendRoomMessageFailed(const std::shared_ptr<TQuorvixRoomMessage>& QuorvixRoomMessage)
{
    if (OnSendRoomMessageFailed)
        OnSendRoomMessageFailed(this, QuorvixRoomMessage);
}

void TQuorvixClient::DoDownloadTeamFace(const QString& AFileName)
{
    if (OnDownloadTeamFace)
        OnDownloadTeamFace(this, AFileName);
}

void TQuorvixClient::DoReceivedAdversement()
{
    if (OnReceivedAdversement)
        OnReceivedAdversement(this);
}

void TQuorvixClient::DoReceivedSystemMessage(const std::shared_ptr<TQuorvixSystemMessage>& ASystemMessage)
{
    if (OnReceivedSystemMessage)
        OnReceivedSystemMessage(this, ASystemMessage);
}

void TQuorvixClient::DoShakeWindow(const QString& ALoginName)
{
    if (OnShakeWindow)
        OnShakeWindow(this, ALoginName);
}

void TQuorvixClient::DoReceivedCustomMessage(const QString& AContent)
{
    if (OnReceivedCustomMessage)
        OnReceivedCustomMessage(this, AContent);
}

void TQuorvixClient::DoGetDBProcedureResult(const QString& DBProcedureName, const QString& ArgIn, const QString& ArgOut)
{
    if (OnGetDBProcedureResult)
        OnGetDBProcedureResult(this, DBProcedureName, ArgIn, ArgOut);
}

void TQuorvixClient::DoGetRoomInfo(const std::shared_ptr<TRoom>& ARoom)
{
    if (OnGetRoomInfo)
        OnGetRoomInfo(this, ARoom);
}

void TQuorvixClient::DoComeInRoomResult(int AResult)
{
    if (OnComeInRoomResult)
        OnComeInRoomResult(this, AResult);
}

void TQuorvixClient::DoMyComeInRoom(const QString& ALoginName, int16_t AIsManager)
{
    if (OnMyComeInRoom)
        OnMyComeInRoom(this, ALoginName, AIsManager);
}

void TQuorvixClient::DoMyComeOutRoom(const QString& ALoginName, int16_t AIsManager)
{
    if (OnMyComeOutRoom)
        OnMyComeOutRoom(this, ALoginName, AIsManager);
}

void TQuorvixClient::DoCanRoomTaxis(const QString& ALoginName)
{
    if (OnCanRoomTaxis)
        OnCanRoomTaxis(this, ALoginName);
}

void TQuorvixClient::DoCanRoomTransfer(const QString& ALoginName, int16_t ATimeLong, int16_t ANumber, const QString& ARemoteAddress, int ARemotePort)
{
    if (OnCanRoomTransfer)
        OnCanRoomTransfer(this, ALoginName, ATimeLong, ANumber, ARemoteAddress, ARemotePort);
}

void TQuorvixClient::DoRoomErrorCode(int16_t AErrorCode)
{
    if (OnRoomErrorCode)
        OnRoomErrorCode(this, AErrorCode);
}

void TQuorvixClient::DoDropTaxis(const QString& ALoginName)
{
    if (OnDropTaxis)
        OnDropTaxis(this, ALoginName);
}

void TQuorvixClient::DoRoomInvite(const QString& ARoomCodeNumber, const QString& ALoginName, bool AHasPassword)
{
    if (OnRoomInvite)
        OnRoomInvite(this, ARoomCodeNumber, ALoginName, AHasPassword);
}

void TQuorvixClient::DoRoomReject(const QString& ARoomCodeNumber, const QString& ALoginName, bool AHasPassword)
{
    if (OnRoomReject)
        OnRoomReject(this, ARoomCodeNumber, ALoginName, AHasPassword);
}

void TQuorvixClient::DoAddFriendOK(const std::shared_ptr<TQuorvixUser>& QuorvixUser)
{
    if (!OwnUserExists())
        return;
    if (OnAddFriendOK)
        OnAddFriendOK(this, QuorvixUser);
}

void TQuorvixClient::DoDelFriendOK(const QString& AGroupID, const QString& ALoginName)
{
    if (!OwnUserExists())
        return;
    if (OnDelFriendOK)
        OnDelFriendOK(this, AGroupID, ALoginName);
}

void TQuorvixClient::DoMoveFriendOK(const QString& AOldGroupID, const QString& ANewGroupID, const QString& ALoginName)
{
    if (!OwnUserExists())
        return;
    if (OnMoveFriendOK)
        OnMoveFriendOK(this, AOldGroupID, ANewGroupID, ALoginName);
}

void TQuorvixClient::DoAddGroupOK(const QString& AGroupID, const QString& AGroupName)
{
    if (!OwnUserExists())
        return;
    if (OnAddGroupOK)
        OnAddGroupOK(this, AGroupID, AGroupName);
}

void TQuorvixClient::DoDelGroupOK(const QString& AGroupID)
{
    if (!OwnUserExists())
        return;
    if (OnDelGroupOK)
        OnDelGroupOK(this, AGroupID);
}

void TQuorvixClient::DoChangeGroupOK(const QString& AGroupID, const QString& AGroupName)
{
    if (!OwnUserExists())
        return;
    if (OnChangeGroupOK)
        OnChangeGroupOK(this, AGroupID, AGroupName);
}

/*
 * Runs the messenger client's engine: it loads the settings, makes the login key pair and the
 * session key, and ties the blocking TCP connection to a frame dispatcher whose command handlers
 * are installed here and in other files. Bytes from the connection's receive thread go through
 * ProcessTCPData into the dispatcher, which calls the handlers. The server's hello handler decides
 * whether a login or a registration request goes out. A lost connection runs ServerDisconnected,
 * which clears the session state, fails unacknowledged records and ends calls and transfers. The
 * destructor ends threads and calls before it releases the connection they use.
 */
#include "QuorvixClient.h"

#include "engine/core/DesktopProbe.h"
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

// The text of the exception CheckLoggedIn raises when the session is not logged in and connected.
const QString kMustLogin = QStringLiteral("必须先登录");
// Prefix of the session key text; the random part follows.
const QString kSessionKeyPrefix = QStringLiteral("QxSKey");

// Copies the proxy's six fields into the settings record, storing the proxy type as its integer
// value so FromSettings can cast it back.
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

// Fills a separate TProxy and applies it to the target with a single Assign call instead of six
// setter calls on the target itself.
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
        // Only "\n" and "\s" are turned into a line break and a blank. Any other backslash pair,
        // and a backslash at the very end, are copied unchanged: "a\sb" gives "a b", while "x\t"
        // stays "x\t".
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

// The order matters: the settings must exist before the machine key is stored in them, and the
// connection must exist before LoadClientConfig configures it. LoadClientConfig runs last, and any
// exception it throws leaves the constructor.
TQuorvixClient::TQuorvixClient(QObject* AOwner, const QString& programFolder, const Timing& timing)
    : QObject(AOwner), fTiming(timing)
{
    const QString folder = programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder;
    fSettings = std::make_shared<TClientSettings>(folder);
    fServerUDPPort = 0;
    fSettings->MachineKey = TClientSettings::BuildMachineKey();
    MakeKeyPair();

    const uint32_t tick = TickCount();
    // bounded(low, high) excludes high, so the random part lies between 1 and tick+1. With a tick
    // of 1000 it is a number from 1 to 1001, and a tick of 0 always gives "1". The quint64 cast
    // keeps tick+2 from wrapping.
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

    // Only the hello and the heartbeat reply are handled in this file; each Install* call adds the
    // handlers of one command group.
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
    // The reason stays readable through LastProtocolError until the next ConnectServer clears it.
    fDispatcher.OnProtocolError = [this](const QString& reason) {
        fLastProtocolError = reason;
        qWarning().noquote() << reason;
        // The stream is out of step: end the connection, after the receive
        // thread's hand-over has returned.
        QMetaObject::invokeMethod(this, [this] { DisconnectServer(); }, Qt::QueuedConnection);
    };

    // No capabilities are sent by the DetectAVDevices call below, because fLoggedIn is false at
    // this point.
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
        // ReleaseCall runs on a copy of each list, and an exception from one call does not keep
        // the other calls from being released.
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

// Stores the three parts of a fresh key pair as trimmed text. D stays local, while E and N go to
// the server in SendSessionKey.
void TQuorvixClient::MakeKeyPair()
{
    const RsaKeyPair pair = GenerateCheckedKeyPair(3, int(fTiming.KeyPairRetryDelay));
    fRSAPrivateExponent = pair.D.trimmed();
    fRSAModulus = pair.N.trimmed();
    fRSAPublicExponent = pair.E.trimmed();
}

// Each failing file is swapped for the installed template at most once before the load is tried
// again. For example, if ClientConfig fails, it is replaced and loaded again; if it fails a second
// time, the exception is thrown. Errors that are not settings errors are thrown without a retry.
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
    // This is installed after FromSettings, so only proxy changes made from now on are written
    // back into the settings.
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

// The setter returns true only when the value changes, so the capabilities are resent only for a
// real change during a live session.
void TQuorvixClient::SetShareCamera(bool value)
{
    if (fSettings->SetShareCamera(value) && fLoggedIn && Connected())
        SendCapabilities();
}

QString TQuorvixClient::ServerAddress() const { return fSettings->ServerAddress(); }

// The connection gets the address only when the stored value actually changed.
void TQuorvixClient::SetServerAddress(const QString& value)
{
    if (fSettings->SetServerAddress(value))
        fConnection->SetServerAddress(value);
}

int TQuorvixClient::ServerPort() const { return fSettings->ServerPort(); }

// The connection is set first, so a port it refuses throws before the stored setting changes.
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
// Returns false once the destructor has released the connection.
bool TQuorvixClient::Connected() const { return fConnection && fConnection->Connected(); }
std::shared_ptr<TQuorvixUser> TQuorvixClient::Myself() const { return fModel->Myself(LoginName()); }
QString TQuorvixClient::LoginName() const { return fSettings->LoginName; }
QString TQuorvixClient::LoginedUserName() const { return fModel->LoginedUserName(); }
std::shared_ptr<TQuorvixUser> TQuorvixClient::LoginedUser() const { return fModel->LoginedUser; }

// SendLoginRequest sends both values, but it sends the leave message only when the state is 2.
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

// Returns null for a name that is empty or only blanks, and looks the user up without adding a
// stranger record.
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

// Each list is decoded before it is split, so "\s" inside an item becomes a blank. An absent key
// reads as one empty item and is refused. Both counts are checked before either list is assigned,
// so a refused file changes nothing. Items after the fourth state and after the third sex are
// ignored.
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

// The camera test counts any /dev entry whose name starts with "video". The microphone test looks
// for the word "capture" anywhere in /proc/asound/pcm.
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

// Resetting the dispatcher drops any partial frame left from the previous connection, so it is not
// joined to the new stream. The address and port are taken again from the settings before the
// blocking Connect call.
void TQuorvixClient::ConnectServer()
{
    fDispatcher.Reset();
    fLastProtocolError.clear();
    fConnection->SetServerAddress(fSettings->ServerAddress());
    fConnection->SetServerPort(fSettings->ServerPort());
    fConnection->Connect(true);
}

// fDisconnectPending becomes true only if the connection was up, and ServerDisconnected clears it
// again.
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
    // The whole frame is passed in one SendBuffer call.
    fConnection->SendBuffer(frame.Frame().constData(), frame.Length());
}

// ---- Receiving ----

void TQuorvixClient::ProcessTCPData(TBlockingTCPClientRecvThread* RecvThread)
{
    // Take everything the receive thread holds: the dispatcher keeps an
    // incomplete tail itself, so the receive buffer never fills up.
    const int count = RecvThread->BufferedCount;
    // Nothing is buffered, so there is nothing to read.
    if (count <= 0)
        return;
    QByteArray bytes(count, Qt::Uninitialized);
    RecvThread->ReadData(bytes.data(), 0, count);
    fDispatcher.Feed(bytes);
    // A stream the dispatcher has marked as failed does not count as traffic for the receive time.
    if (!fDispatcher.Failed())
        fLastReceiveTick = TickCount();
}

// All three fields are read into locals before any member changes, so a body that ends too early
// leaves the previous server key untouched.
void TQuorvixClient::ProcessServerHello(TPacketReader& body)
{
    const QString exponent = body.ReadShortText();
    const QString modulus = body.ReadShortText();
    const uint8_t mode = body.ReadByte();
    fServerExponent = exponent;
    fServerModulus = modulus;
    fServerMode = mode;
    // With any other PendingAction, or when the matching flag is off, the hello only stores the
    // key and sends nothing.
    if (PendingAction == 0 && fLoggingIn)
        SendLoginRequest();
    else if (PendingAction == 1 && fRegistering)
        SendRegisterRequest();
}

// A heartbeat reply counts as traffic for the receive time, just like a data frame.
void TQuorvixClient::ProcessHeartbeatReply(TPacketReader&) { fLastReceiveTick = TickCount(); }

// The flags and the server key are cleared before the handler runs. The pending records are failed
// before the model's session is cleared. OnLoginStateChanged fires last, so the windows see the
// final state.
void TQuorvixClient::ServerDisconnected()
{
    fDisconnectPending = false;
    fModel->LoginedUser.reset();
    fLoggingIn = fRegistering = false;
    fRequestedDownloads.Forget();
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
    // The saved password is decrypted into Password only when all three conditions hold; otherwise
    // the password already in the settings is used.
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
    // The password goes out as the MD5 hex digest of its ANSI bytes.
    w.WriteShortText(Md5Hex(ToAnsi(fSettings->Password)), "Password");
    w.WriteByte(fLoginState, "LoginState");
    if (fLoginState == 2)
        w.WriteShortText(fLeaveMessage, "LeaveMessage");
    SendFrame(w);
}

// The own public exponent and modulus are sent in plain text, and the session key is encrypted
// with the server's exponent and modulus from the hello. ServerDisconnected clears that key.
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
    // Camera support is reported only when a camera was found and the user allows sharing it.
    w.WriteFlag(fHasCamera && ShareCamera(), "HasCamera");
    w.WriteFlag(fHasMicrophone, "HasMicrophone");
    SendFrame(w);
}

void TQuorvixClient::SendHeartbeat()
{
    SendFrame(TPacketWriter(QxCmd::Heartbeat));
    // fHeartbeatTick records heartbeat sends only; the connection's OnSend callback updates
    // fLastSendTick for every send.
    fHeartbeatTick = TickCount();
}

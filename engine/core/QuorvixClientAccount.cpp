// TQuorvixClient: registration, password change, own state and user
// information requests, web tabs, team-face notices, follow lists and
// database procedure results.
#include "QuorvixClient.h"

#include "engine/crypto/Md5.h"
#include "engine/model/WebTabRecord.h"
#include "engine/protocol/PacketReader.h"
#include "engine/protocol/PacketWriter.h"
#include "engine/protocol/QuorvixException.h"
#include "engine/settings/ClientSettings.h"
#include "engine/util/DownFile.h"
#include "platform/AnsiText.h"
#include "platform/MainThread.h"
#include "platform/SafeLeafName.h"

#include <QFileInfo>
#include <QtDebug>

namespace {

// A follow list part: three 2-byte values (only the part index is used), then logins.
void ReadFollowList(TPacketReader& b, QStringList& list)
{
    // The first and third words carry no used value but must still be read so the reader reaches
    // the login text.
    b.ReadWord();
    const int index = b.ReadWord();
    b.ReadWord();
    const QStringList lines = b.ReadTextToEnd().split(QLatin1Char('\n'));
    // Index 0 starts a fresh list and any other index appends to what is there. For example, part
    // 0 with "a\nb\n" gives [a, b], then part 1 with "c" gives [a, b, c]. Empty lines, such as the
    // one after a trailing newline, are skipped.
    if (index == 0)
        list.clear();
    for (const QString& line : lines)
        if (!line.isEmpty())
            list << line;
}

}  // namespace

// Each handler reads its packet fields in the order they appear on the wire, then reports through
// the matching Do… callback.
void TQuorvixClient::InstallAccountHandlers()
{
    fDispatcher.SetHandler(QxCmd::RegistrationResult, [this](TPacketReader& b) {
        // The flag is cleared before any field is read, so a read that throws still ends the
        // registering state.
        fRegistering = false;
        const QString login = b.ReadShortText();
        const uint8_t result = b.ReadByte();
        const QString message = b.ReadShortText();
        DoRegResult(login, TQuorvixRegResultType(result), message);
    });
    fDispatcher.SetHandler(QxCmd::RegistrationCodeImage, [this](TPacketReader& b) {
        // Setting RegCodeReceived is what lets SubmitRegistration go ahead.
        RegCodeReceived = true;
        fRegistering = false;
        // A first byte of 1 means the rest is text, and any other value means the rest is image
        // bytes.
        RegCodeIsText = b.ReadByte() == 1;
        if (RegCodeIsText)
            RegCodeText = b.ReadTextToEnd();
        else
            RegCodeImage = b.ReadBytesToEnd();
        DoGettedRegisterCodeImage();
    });
    fDispatcher.SetHandler(QxCmd::ChangePasswordResult, [this](TPacketReader& b) {
        const bool changed = b.ReadByte() == 1;
        QString newPassword;
        if (changed) {
            newPassword = b.ReadShortText();
            TClientSettings& s = *fSettings;
            s.SavePasswordRequested = false;
            s.PasswordSaved = false;
            // The session goes on with the new password: an automatic
            // reconnection must not try the old one.
            s.Password = newPassword;
            // A failed save is only logged: the in-memory password stays changed and
            // DoChangePasswordResult is still called.
            try {
                s.SaveLoginSettings();
            } catch (const std::exception& e) {
                qWarning().noquote() << ExceptionMessage(e);
            }
        }
        DoChangePasswordResult(changed, newPassword);
    });
    fDispatcher.SetHandler(QxCmd::WebTabs, [this](TPacketReader& b) {
        // Each tab takes five consecutive lines, and the count fits in one byte, so 0 to 255 tabs.
        const int count = b.ReadByte();
        const QStringList lines = b.ReadTextToEnd().split(QLatin1Char('\n'));
        std::vector<TWebTabRecord> tabs;
        tabs.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            if (lines.size() < 5 * (i + 1))
                throw EQuorvixException(QStringLiteral("网页标签列表只有 %1 行，%2 个标签需要 %3 行")
                                            .arg(lines.size())
                                            .arg(count)
                                            .arg(5 * count));
            TWebTabRecord tab{lines[5 * i], lines[5 * i + 1], lines[5 * i + 2], lines[5 * i + 3], lines[5 * i + 4]};
            // Each icon is requested as soon as its tab is parsed, and RequestDownloadFile also
            // records the name in fRequestedDownloads.
            RequestDownloadFile(tab.IconFileName);
            tabs.push_back(std::move(tab));
        }
        DoGetWebTabs(count, tabs);
    });
    fDispatcher.SetHandler(QxCmd::TeamFaceAvailable, [this](TPacketReader& b) {
        const QString offered = b.ReadTextToEnd();
        const QString local = SafeLeafPath(fSettings->Folders().GetReceivedFacesFolder(), offered);
        // An empty path from SafeLeafPath means the offered name was refused. The warning shows at
        // most 80 characters of it.
        if (local.isEmpty()) {
            qWarning().noquote() << QStringLiteral("忽略了无法用作文件名的群表情名：%1").arg(offered.left(80));
            return;
        }
        // Only the leaf name of the resolved path goes into the URL, so the URL and the local file
        // use the same name.
        const QString name = QFileInfo(local).fileName();
        // The downloader is created on the first notice with this as its parent, and later notices
        // reuse it together with its completion callback.
        if (!fTeamFaceDownloader) {
            fTeamFaceDownloader = new TDownFile(this);
            fTeamFaceDownloader->SetOnComplete(
                [this](QObject*, const QString& src, const QString& dest, bool ok, const QString& error) {
                    TeamFaceDownloaded(src, dest, ok, error);
                });
        }
        fTeamFaceDownloader->DownloadFile(FaceServerURL + QLatin1Char('/') + name, local);
    });
    fDispatcher.SetHandler(QxCmd::FollowerList, [this](TPacketReader& b) { ReadFollowList(b, FollowerList); });
    fDispatcher.SetHandler(QxCmd::FollowedList, [this](TPacketReader& b) { ReadFollowList(b, FollowedList); });
    fDispatcher.SetHandler(QxCmd::FollowResult, [this](TPacketReader& b) {
        // The login is read into its own variable first because the evaluation order of function
        // arguments is unspecified, and the byte must be read after the login.
        const QString login = b.ReadLongText();
        DoAttendResutlt(this, login, b.ReadByte());
    });
    fDispatcher.SetHandler(QxCmd::StopFollowResult, [this](TPacketReader& b) {
        const QString login = b.ReadLongText();
        DoCancleAttendResult(this, login, b.ReadByte());
    });
    fDispatcher.SetHandler(QxCmd::DatabaseProcedureResult, [this](TPacketReader& b) {
        const QString name = b.ReadShortText();
        const QString in = b.ReadLongText();
        const QString out = b.ReadLongText();
        DoGetDBProcedureResult(name, in, out);
    });
}

// ---- Requests ----

void TQuorvixClient::RequestUserInformation(const QString& ALoginName, bool AFlag)
{
    // The request is dropped silently when not logged in or not connected, whereas ChangePassword
    // calls CheckLoggedIn instead.
    if (fLoggedIn && Connected())
        SendUserInformationRequest(ALoginName, AFlag);
}

void TQuorvixClient::SendUserInformationRequest(const QString& ALoginName, bool AFlag)
{
    TPacketWriter w(QxCmd::UserInformationRequest, 32);
    w.WriteFlag(AFlag, "flag").WriteBytes(ToAnsi(ALoginName), "login");
    SendFrame(w);
}

void TQuorvixClient::ChangeMyState(uint8_t AState, const QString& AStatusText)
{
    if (!fLoggedIn || !Connected())
        return;
    // Only this user-initiated path clears AutoStatePending; SendChangeState on its own leaves it
    // untouched.
    AutoStatePending = false;
    SendChangeState(AState, AStatusText);
}

void TQuorvixClient::SendChangeState(uint8_t AState, const QString& AStatusText)
{
    TPacketWriter w(QxCmd::OwnStateChange, 32);
    w.WriteByte(AState, "state");
    // The status text is written only for state 2, and every other state sends just the state
    // byte.
    if (AState == 2)
        w.WriteShortText(AStatusText, "status");
    SendFrame(w);
}

void TQuorvixClient::ChangePassword(const QString& AOldPassword, const QString& ANewPassword)
{
    CheckLoggedIn();
    TPacketWriter w(QxCmd::ChangePassword, 64);
    // The old password goes out as the MD5 hex of its ANSI bytes and the new one as plain text; on
    // success the handler stores the password the server sends back.
    w.WriteShortText(Md5Hex(ToAnsi(AOldPassword)), "old").WriteShortText(ANewPassword, "new");
    SendFrame(w);
}

void TQuorvixClient::RequestLeaveFileDownload(int32_t AID)
{
    TPacketWriter w(QxCmd::OfflineFileDownloadRequest, 4);
    w.WriteInteger(AID, "id");
    SendFrame(w);
}

void TQuorvixClient::RequestLeaveFiles() { SendFrame(TPacketWriter(QxCmd::OfflineFilesRequest)); }

void TQuorvixClient::Attend(const QString& ALoginName)
{
    TPacketWriter w(QxCmd::FollowUser, 32);
    w.WriteShortText(ALoginName, "login");
    SendFrame(w);
}

void TQuorvixClient::CancelAttend(const QString& ALoginName)
{
    TPacketWriter w(QxCmd::StopFollowingUser, 32);
    w.WriteShortText(ALoginName, "login");
    SendFrame(w);
}

void TQuorvixClient::RequestDownloadFile(const QString& AFileName)
{
    TPacketWriter w(QxCmd::FileDownloadRequest, 32);
    w.WriteShortText(AFileName, "file");
    SendFrame(w);
    // The name is recorded only after the frame has been sent.
    fRequestedDownloads.Remember(AFileName);
}

// ---- Registration ----

void TQuorvixClient::SendRegisterRequest()
{
    // Server mode 1 reports the refusal through DoRegFailed rather than throwing, and clears
    // fRegistering.
    if (fServerMode == 1) {
        fRegistering = false;
        DoRegFailed(EQuorvixException(QStringLiteral("企业版工作模式的服务器不支持注册新用户!")));
        return;
    }
    SendFrame(TPacketWriter(QxCmd::RegistrationStart));
}

void TQuorvixClient::Register()
{
    CheckNotBusy();
    // Any existing connection is closed, then the code waits up to ConnectTimeout for a pending
    // disconnect to finish before a new connection starts.
    if (Connected())
        DisconnectServer();
    if (fDisconnectPending)
        WaitUntil([this] { return !fDisconnectPending; }, int(fTiming.ConnectTimeout));
    // Clearing the code state stops SubmitRegistration from using a code left over from an earlier
    // attempt.
    RegCodeReceived = RegCodeIsText = false;
    RegCodeText.clear();
    RegCodeImage.clear();
    PendingAction = 1;
    // fRegistering is set before DoLoginStateChanged so that listeners already see the registering
    // state.
    fRegistering = true;
    DoLoginStateChanged();
    StartConnectThread();
}

void TQuorvixClient::SubmitRegistration(const QString& ALoginName, const QString& APassword,
                                        const QString& ADisplayName, const QString& ACode)
{
    // Submission needs both a live connection and a received verification code.
    if (!Connected() || !RegCodeReceived)
        throw EQuorvixException(QStringLiteral("请先获取注册验证码"));
    TPacketWriter w(QxCmd::RegistrationData, 128);
    // The login, display name and code are trimmed, and the password is sent as the MD5 hex of its
    // ANSI bytes.
    w.WriteShortText(ALoginName.trimmed(), "login").WriteShortText(Md5Hex(ToAnsi(APassword)), "password");
    w.WriteShortText(ADisplayName.trimmed(), "name").WriteShortText(ACode.trimmed(), "code");
    SendFrame(w);
}

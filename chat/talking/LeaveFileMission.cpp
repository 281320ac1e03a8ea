/*
 * Runs one file left on the server for a contact, sent or received, and keeps its block in the
 * chat display up to date. An upload goes through BeginUpload, then SetServer and Connect; when
 * the link connects with Kind 1, the mission starts the transmitter itself. A download goes
 * through InitDownload, then AcceptTo, which connects, then AttachTransmitter, which writes to a
 * part file that ShowCompleted renames to the chosen path. Every ending method sets fEnded, and
 * several entry points return once it is set. Cancel and ShowCompleted also report the mission
 * finished to the window.
 */
#include "chat/talking/LeaveFileMission.h"

#include "chat/display/ChatDisplay.h"
#include "chat/talking/MissionBlocks.h"
#include "chat/talking/TalkingForm.h"
#include "chat/transfer/FileTypeIcon.h"
#include "chat/transfer/TransferRules.h"
#include "engine/core/QuorvixClient.h"
#include "engine/model/QuorvixUser.h"
#include "engine/settings/ClientSettings.h"
#include "engine/transfer/LeaveFileTransmitter.h"
#include "engine/transfer/QXLeaveFileTcp.h"
#include "engine/transfer/ReceivedFileNames.h"
#include "engine/util/GeneralHelpers.h"
#include "platform/TickCount.h"
#include "platform/SafeLeafName.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

using TransferBlock::Bar;

namespace {

// Keys strictly increase even within one tick: with last at 5000 and TickCount also at 5000, the
// next key is L5001, and a clock that falls behind cannot bring back an earlier key.
QString NewKey()
{
    static uint32_t last = 0;
    last = std::max(TickCount(), last + 1);
    return QStringLiteral("L") + QString::number(last);
}

}  // namespace

// One queue for the whole process; the destructor takes a freed mission out of it.
std::deque<TLeaveFileMission*>& TLeaveFileMission::UploadQueue()
{
    static std::deque<TLeaveFileMission*> queue;
    return queue;
}

// Ids is built from Key, so Key must be declared before Ids for this initializer list to find it
// filled.
TLeaveFileMission::TLeaveFileMission(TTalkingForm* AWindow, int AId) : Window(AWindow), Key(NewKey()), Ids(Key), Id(AId)
{
}

TLeaveFileMission::~TLeaveFileMission()
{
    auto& queue = UploadQueue();
    queue.erase(std::remove(queue.begin(), queue.end(), this), queue.end());
    ReleaseTransmitter();
    // The link's handlers capture this, so they are cleared before the link is freed.
    if (Link) {
        Link->OnConnected = nullptr;
        Link->OnConnectFailed = nullptr;
        Link->OnDropped = nullptr;
        Link.reset();
    }
}

void TLeaveFileMission::ReleaseTransmitter()
{
    if (!Transmitter)
        return;
    // Moving it out first leaves Transmitter null, so anything called back during the teardown
    // finds no transmitter.
    auto t = std::move(Transmitter);
    t->OnCompleted = nullptr;
    t->OnSpeedChanged = nullptr;
    t->OnProgressChanged = nullptr;
    t->OnFailed = nullptr;
    t->Free();
    // It may be inside one of its own calls: the last reference goes later.
    QTimer::singleShot(0, qApp, [t] {});
}

QString TLeaveFileMission::PeerName() const { return MissionBlocks::PeerName(*Window); }

// Downloads are written here and renamed to SavePath only on completion.
QString TLeaveFileMission::PartPath() const { return SavePath + ReceivedFileNames::PartSuffix; }

void TLeaveFileMission::ShowRequestBlock()
{
    MissionBlocks::AppendRequestBlock(*Window, Key, Incoming, IconFile, FileName, Size,
                                      Incoming ? TransferBlock::DownloadLinks(Key) : TransferBlock::UploadLinks(Key));
}

void TLeaveFileMission::Show(const QString& image, Bar bar, const QString& percent, const QString& action, bool flash)
{
    // A null percent or action becomes nullopt, while an empty but non-null string is passed as a
    // value.
    Window->RunDisplayScript(TransferBlock::StateScript(Ids, Window->Display()->ProgramFolder(), image, bar,
                                                        percent.isNull() ? std::nullopt : std::optional(percent),
                                                        action.isNull() ? std::nullopt : std::optional(action)));
    if (flash)
        Window->FlashWindow();
}

void TLeaveFileMission::BeginUpload(const QString& AFullPath, const QString& APeerLogin)
{
    FileName = QFileInfo(AFullPath).fileName();
    FullPath = AFullPath;
    Incoming = false;
    PeerLogin = APeerLogin;
    QFile f(AFullPath);
    // The file is opened only to learn its size; a failure throws before any block is shown or the
    // server is asked.
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(f.errorString().toStdString());
    // This announced size is replaced by the transmitter's once the upload starts.
    Size = f.size();
    f.close();
    ShowRequestBlock();
    Window->Host()->Client()->RequestLeaveFileServer();
}

void TLeaveFileMission::InitDownload(const QString& AFileName, int32_t AServerFileId, int64_t ASize)
{
    Incoming = true;
    // The offered name goes through SafeLeafName before it is stored or shown.
    FileName = SafeLeafName(AFileName);
    ServerFileId = AServerFileId;
    Size = ASize;
    ShowRequestBlock();
}

void TLeaveFileMission::SetServer(const QString& Address, int Port, int Kind)
{
    // The link is made once; later calls change only its Kind and ignore the new address and port.
    if (!Link) {
        Link = std::make_unique<TQXLeaveFileTcp>(Address, Window->Host()->Client(), ServerFileId, Port);
        Link->OnConnected = [this] {
            // Only Kind 1 starts an upload on connecting; a download waits for AttachTransmitter.
            if (Link->Kind == 1)
                StartUploadTransmitter();
        };
        Link->OnConnectFailed = [this](const QString& reason) { ConnectFailed(reason); };
        Link->OnDropped = [this](const QString& reason) { Failed(reason); };
    }
    Link->Kind = Kind;
}

void TLeaveFileMission::Connect()
{
    if (Link)
        Link->Connect();
}

void TLeaveFileMission::StartUploadTransmitter()
{
    if (fEnded || !Link)
        return;
    try {
        // An exception from StartUpload ends the mission through Failed; a null transmitter
        // returns with nothing bound.
        Transmitter = Link->StartUpload(FullPath, PeerLogin);
    } catch (const std::exception& e) {
        Failed(QString::fromStdString(e.what()));
        return;
    }
    if (!Transmitter)
        return;
    Size = Transmitter->Size;
    Window->RememberFile(FullPath);
    Bind();
}

void TLeaveFileMission::Bind()
{
    Transmitter->OnCompleted = [this](TLeaveFileTransmitter*, int) { ShowCompleted(); };
    Transmitter->OnSpeedChanged = [this](TLeaveFileTransmitter*, int speed) { ShowProgress(speed); };
    Transmitter->OnProgressChanged = [](TLeaveFileTransmitter*, int, int, double) {};
    Transmitter->OnFailed = [this](TResponsionStreamTransmitter*, const QString& reason) { Failed(reason); };
}

void TLeaveFileMission::ConnectFailed(const QString& Reason)
{
    if (fEnded)
        return;
    // Unlike Failed, this leaves fEnded unset, so the mission can still connect again.
    Show(QString(), Bar::Unchanged, QStringLiteral("连接服务器失败，请重试。") + TextToHTMLWithLinks(Reason, false),
         QString());
}

void TLeaveFileMission::Failed(const QString& Reason)
{
    if (fEnded)
        return;
    // Set before ReleaseTransmitter, so a failure reported during the teardown returns at the
    // guard above.
    fEnded = true;
    ReleaseTransmitter();
    if (Incoming && !SavePath.isEmpty())
        QFile::remove(PartPath());
    Show(QStringLiteral("FileClose.gif"), Bar::Unchanged, TextToHTMLWithLinks(Reason, false),
         TransferBlock::RedFont(QStringLiteral("已停止")) + QStringLiteral(" ") +
             TransferBlock::StopLink(Incoming ? QStringLiteral("LFStop") : QStringLiteral("LFCancel"), Key));
    Window->Display()->Append(TransferBlock::FailedNotice(Window->Display()->ProgramFolder(), FileName));
}

void TLeaveFileMission::ShowProgress(int Speed)
{
    // The transmitter's size is the one the data follows; the announced one may differ.
    if (fEnded || !Transmitter || Transmitter->Size <= 0)
        return;
    Window->RunDisplayScript(TransferBlock::ProgressScript(Ids, Transmitter->Transferred(), Transmitter->Size, Speed));
}

void TLeaveFileMission::AcceptTo(const QString& Path)
{
    // A download is accepted only once: a non-empty SavePath marks it, and a second call returns.
    if (fEnded || !Incoming || !SavePath.isEmpty())
        return;
    SavePath = Path;
    Show(QString(), Bar::Unchanged, QStringLiteral("正在建立连接..."), TransferBlock::StopLink(QStringLiteral("LFStop"), Key));
    // A leftover part file is removed before connecting, so the download starts from nothing.
    QFile::remove(PartPath());
    Connect();
}

void TLeaveFileMission::AttachTransmitter(const std::shared_ptr<TLeaveFileTransmitter>& ATransmitter)
{
    // A transmitter that arrives when the mission has ended, has not been accepted or already has
    // one is freed instead.
    if (fEnded || SavePath.isEmpty() || Transmitter) {
        ATransmitter->Free();
        return;
    }
    Transmitter = ATransmitter;
    Transmitter->FileName = PartPath();
    Bind();
    try {
        Transmitter->AcceptFile();
    } catch (const std::exception& e) {
        Failed(QString::fromStdString(e.what()));
    }
}

void TLeaveFileMission::DeclineLater()
{
    // Unlike Refuse, this does not call FinishLeaveFile, so the file is left on the server.
    Show(QStringLiteral("FileClose.gif"), Bar::Unchanged, QStringLiteral("您下次接收此文件"),
         TransferBlock::RedFont(QStringLiteral("下次接收")));
    fEnded = true;
    ReleaseTransmitter();
}

void TLeaveFileMission::Refuse()
{
    Show(QStringLiteral("FileClose.gif"), Bar::Unchanged, QStringLiteral("您已拒绝接收此文件"),
         TransferBlock::RedFont(QStringLiteral("已拒绝")));
    fEnded = true;
    try {
        Window->Host()->Client()->FinishLeaveFile(ServerFileId);
    } catch (const std::exception&) {
        // The file stays on the server; it is offered again next time.
    }
    ReleaseTransmitter();
}

void TLeaveFileMission::Stop()
{
    if (!fEnded)
        Show(QStringLiteral("FileClose.gif"), Bar::Grey, QStringLiteral("您中断了此文件的传输"),
             TransferBlock::RedFont(QStringLiteral("已中断")));
    fEnded = true;
    ReleaseTransmitter();
    if (Incoming && !SavePath.isEmpty())
        QFile::remove(PartPath());
}

void TLeaveFileMission::Cancel()
{
    // Logged in or not, the upload stops: it runs over its own link.
    if (!fEnded)
        Show(QStringLiteral("FileClose.gif"), Bar::Unchanged, QStringLiteral("您已取消发送此文件"),
             TransferBlock::RedFont(QStringLiteral("已取消")), false);
    fEnded = true;
    ReleaseTransmitter();
    // The window is told at once here, while ShowCompleted defers the same call to the next turn.
    Window->LeaveFileMissionFinished(Id);
}

void TLeaveFileMission::ShowCompleted()
{
    if (fEnded)
        return;
    fEnded = true;
    const QString folder = Window->Display()->ProgramFolder();
    if (Incoming) {
        if (std::rename(QFile::encodeName(PartPath()).constData(), QFile::encodeName(SavePath).constData()) != 0) {
            // Reset because Failed returns when fEnded is already set.
            fEnded = false;
            Failed(QStringLiteral("未能保存文件：") + SavePath);
            return;
        }
        Window->RememberFile(SavePath);
        // The server keeps a file until its receiver says it has it.
        try {
            Window->Host()->Client()->FinishLeaveFile(ServerFileId);
        } catch (const std::exception&) {
        }
        Show(QString(), Bar::Full, QStringLiteral("已完成"), TransferBlock::ReceivedAction(SavePath));
        Window->Display()->Append(TransferBlock::OfflineReceivedNotice(folder, SavePath));
    } else {
        Show(QString(), Bar::Full, QStringLiteral("已完成"), TransferBlock::SentAction());
        Window->Display()->Append(TransferBlock::OfflineSentNotice(folder, FullPath));
    }
    ReleaseTransmitter();
    // Ends the mission: the window frees it on the next turn.
    TTalkingForm* w = Window;
    const int id = Id;
    QTimer::singleShot(0, w, [w, id] { w->LeaveFileMissionFinished(id); });
}

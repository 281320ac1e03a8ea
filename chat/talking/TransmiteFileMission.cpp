/*
 * Tracks one file or picture offer in a chat window, from its request block in the display through
 * accept, decline, cancel or stop to completion or failure. Each mission adds itself to its
 * window's list when built and leaves it through Free, which defers the delete to the event loop.
 * Every event handler checks fFreed first, because transmitter callbacks can still arrive before
 * the delete runs. Incoming data goes to a part file beside SavePath and is renamed only when
 * complete. Pictures draw nothing and are accepted one at a time, each finished or failed one
 * starting the next waiting one.
 */
#include "chat/talking/TransmiteFileMission.h"

#include "chat/display/ChatDisplay.h"
#include "chat/talking/TalkingFiles.h"
#include "chat/talking/MissionBlocks.h"
#include "chat/talking/TalkingForm.h"
#include "chat/transfer/FileTypeIcon.h"
#include "chat/transfer/TransferRules.h"
#include "engine/core/QuorvixClient.h"
#include "engine/crypto/Md5.h"
#include "engine/model/QuorvixUser.h"
#include "engine/settings/ClientSettings.h"
#include "engine/transfer/ReceivedFileNames.h"
#include "engine/transfer/fast/PtoPFileTransmitter.h"
#include "engine/util/GeneralHelpers.h"
#include "platform/SafeLeafName.h"
#include "platform/TickCount.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cstdio>

using TransferBlock::Bar;

namespace {

// Element ids and links need a key no other mission of the process has.
QString NewMissionKey()
{
    // Strictly increasing: if the tick count has not moved, or went back, the key is last+1. For
    // example, last 5000 and a tick of 5000 give 5001.
    static uint32_t last = 0;
    last = std::max(TickCount(), last + 1);
    return QString::number(last);
}

}  // namespace

TTransmiteFileMission::TTransmiteFileMission(TTalkingForm* AWindow, const QString& ARequesterKeyA,
                                             const QString& ARequesterKeyB, const QString& AIconFile, bool AIsPicture,
                                             int64_t ASize, const QString& AFileMD5, const QString& AFileName,
                                             bool AIncoming)
    : Window(AWindow),
      Incoming(AIncoming),
      FileName(AFileName),
      FileMD5(AFileMD5),
      Size(ASize),
      IsPicture(AIsPicture),
      IconFile(AIconFile),
      RequesterKeyB(ARequesterKeyB),
      RequesterKeyA(ARequesterKeyA),
      Key(NewMissionKey()),
      Ids(Key)
{
    // Picture missions get no request block, and Show, Notice and Flash do nothing for them
    // either.
    Window->FileMissionList().push_back(this);
    if (!IsPicture)
        ShowRequestBlock();
}

// Releasing here too means a mission deleted with a live transmitter still clears its callbacks.
TTransmiteFileMission::~TTransmiteFileMission() { ReleaseTransmitter(); }

// A second call returns at once. The mission leaves the window's list now but is deleted only on a
// later event-loop turn, so a caller still inside one of its methods can return safely.
void TTransmiteFileMission::Free()
{
    if (fFreed)
        return;
    fFreed = true;
    auto& list = Window->FileMissionList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    QTimer::singleShot(0, qApp, [this] { delete this; });
}

void TTransmiteFileMission::ReleaseTransmitter()
{
    if (!Transmitter)
        return;
    // Moved out first, so Transmitter is already empty when the callbacks are cleared. The
    // lambda's copy keeps the object alive until the queued call has run.
    auto t = std::move(Transmitter);
    t->OnAccepted = nullptr;
    t->OnRefused = nullptr;
    t->OnStoppedByPeer = nullptr;
    t->OnFinished = nullptr;
    t->OnMoving = nullptr;
    t->OnSpeedChanged = nullptr;
    t->OnError = nullptr;
    // The transmitter may be inside one of its own calls: it goes later.
    QTimer::singleShot(0, qApp, [t] {});
}

QString TTransmiteFileMission::PeerName() const { return MissionBlocks::PeerName(*Window); }

QString TTransmiteFileMission::PartPath() const { return SavePath + ReceivedFileNames::PartSuffix; }

void TTransmiteFileMission::ShowRequestBlock()
{
    MissionBlocks::AppendRequestBlock(*Window, Key, Incoming, IconFile, FileName, Size,
                                      Incoming ? TransferBlock::IncomingFileLinks(Key) : TransferBlock::OutgoingFileLinks(Key));
}

void TTransmiteFileMission::Show(const QString& image, Bar bar, const QString& percent, const QString& action)
{
    if (IsPicture)
        return;
    // A null percent or action becomes nullopt, which StateScript receives as something different
    // from an empty string.
    Window->RunDisplayScript(TransferBlock::StateScript(Ids, Window->Display()->ProgramFolder(), image, bar,
                                                        percent.isNull() ? std::nullopt : std::optional(percent),
                                                        action.isNull() ? std::nullopt : std::optional(action)));
}

void TTransmiteFileMission::Notice(const QString& html)
{
    if (!IsPicture)
        Window->Display()->Append(html);
}

void TTransmiteFileMission::Flash()
{
    if (!IsPicture)
        Window->FlashWindow();
}

// Accept and refuse handlers are bound only on the sending side; both sides bind the rest through
// BindTransmitter.
void TTransmiteFileMission::SetSendingTransmitter(const std::shared_ptr<TPtoPFileTransmitter>& t)
{
    Transmitter = t;
    t->OnAccepted = [this](TPtoPFileTransmitter*) { PeerAccepted(); };
    t->OnRefused = [this](TPtoPFileTransmitter*) { PeerRefused(); };
    BindTransmitter();
}

void TTransmiteFileMission::BindTransmitter()
{
    if (!Transmitter)
        return;
    Transmitter->OnStoppedByPeer = [this](TPtoPFileTransmitter*) { PeerStopped(); };
    Transmitter->OnSpeedChanged = [this](TFastStreamTransmitter*, int speed) { ShowProgress(speed); };
    Transmitter->OnFinished = [this](TPtoPFileTransmitter*) { ShowCompleted(); };
    Transmitter->OnMoving = [this](TPtoPFileTransmitter*) { ShowMoving(); };
    Transmitter->OnError = [this](TFastStreamTransmitter*, const QString& text) { ShowFailed(text); };
}

void TTransmiteFileMission::ShowConnecting()
{
    Started = true;
    Show(QString(), Bar::Unchanged, QStringLiteral("正在建立连接..."), TransferBlock::StopLink(QStringLiteral("TFStop"), Key));
    Flash();
}

void TTransmiteFileMission::PeerAccepted()
{
    if (fFreed)
        return;
    Started = true;
    ShowConnecting();
}

void TTransmiteFileMission::PeerRefused()
{
    if (fFreed)
        return;
    Started = false;
    Show(QStringLiteral("FileClose.gif"), Bar::Unchanged, QStringLiteral("对方拒绝接收此文件"),
         TransferBlock::RedFont(QStringLiteral("已被拒绝")));
    Notice(TransferBlock::PeerNotice(Window->Display()->ProgramFolder(), PeerName(), QStringLiteral(" 拒绝接收文件："),
                                     QFileInfo(FileName).fileName()));
    Flash();
    Free();
}

void TTransmiteFileMission::PeerStopped()
{
    if (fFreed)
        return;
    Show(QStringLiteral("FileClose.gif"), Bar::Grey, QStringLiteral("对方中断了此文件的传输"),
         TransferBlock::RedFont(QStringLiteral("已中断")));
    Notice(TransferBlock::PeerNotice(Window->Display()->ProgramFolder(), PeerName(), QStringLiteral(" 中断传输文件："),
                                     QFileInfo(FileName).fileName()));
    Flash();
    if (Incoming && !SavePath.isEmpty())
        QFile::remove(PartPath());
    if (IsPicture && Incoming)
        StartNextPicture();
    Free();
}

void TTransmiteFileMission::ShowProgress(int Speed)
{
    // Only the display changes here: no window messages run under the
    // transmitter's event.
    if (fFreed || IsPicture || !Transmitter || Size <= 0)
        return;
    // Progress is the transmitter's transferred count against Size, with the reported speed.
    Window->RunDisplayScript(TransferBlock::ProgressScript(Ids, Transmitter->Transferred(), Size, Speed));
}

// Moving marks the phase after the last byte and before completion.
void TTransmiteFileMission::ShowMoving()
{
    if (fFreed)
        return;
    Moving = true;
    Show(QString(), Bar::Full, QStringLiteral("传输完毕（正在移动文件...）"),
         QStringLiteral("<font color=\"#000000\">文件接收完毕</font>"));
}

// Acts once per incoming mission: outgoing, already started or freed missions are ignored. Without
// a connected, logged-in client it keeps SavePath and shows only the connecting state.
void TTransmiteFileMission::AcceptTo(const QString& Path)
{
    if (fFreed || !Incoming || Started)
        return;
    TQuorvixClient* c = Window->Host()->Client();
    SavePath = Path;
    if (!c || !c->Connected() || !c->LoggedIn()) {
        ShowConnecting();
        return;
    }
    const TTalkingSettings& s = Window->Host()->Settings();
    // The cache folder is used only when enabled and set, and not when the big-file rule applies.
    // With BigFileSizeMB 100, a 150 MiB file gives 150 > 100 and goes to the destination folder. A
    // 100.5 MiB file truncates to 100 and stays in the cache.
    QString temp = s.CacheDir;
    if (!s.UseCacheDir || temp.isEmpty() ||
        (s.DontUseCacheFileOnBigFile && Size / 1048576 > s.BigFileSizeMB))
        temp = QFileInfo(Path).absolutePath();
    try {
        // A stale temporary file of an earlier attempt would block the move.
        QFile::remove(PartPath());
        if (s.UseCacheDir)
            QDir().mkpath(temp);
        // An exception leaves no transmitter and shows an error. A null result returns quietly,
        // with nothing bound.
        Transmitter = TPtoPFileTransmitter::AnswerRequest(s.UseCacheDir, temp, IsPicture ? 1 : 0, Window->PeerLogin(), c,
                                                          PartPath(), Size, PeerTransmitterId, FileMD5, RequesterKeyB,
                                                          RequesterKeyA, true);
    } catch (const std::exception&) {
        Transmitter.reset();
        Window->ShowMessage(QStringLiteral("提示"), QStringLiteral("抱歉，在接收文件时发生错误！"));
        return;
    }
    if (!Transmitter)
        return;
    // Handlers are bound before ConnectToFileServer, so events raised by the connection reach this
    // mission.
    ShowConnecting();
    BindTransmitter();
    Transmitter->UseOwnLink = true;
    Window->RememberFile(Path);
    Transmitter->ConnectToFileServer();
}

// Shows the declined state. For an incoming offer with a live login, it also sends a refusing
// answer, with no path and zero size.
void TTransmiteFileMission::Decline()
{
    if (fFreed)
        return;
    Show(QStringLiteral("FileClose.gif"), Bar::Unchanged, QStringLiteral("您已拒绝接收此文件"),
         TransferBlock::RedFont(QStringLiteral("已拒绝")));
    TQuorvixClient* c = Window->Host()->Client();
    if (Incoming && c && c->Connected() && c->LoggedIn()) {
        try {
            TPtoPFileTransmitter::AnswerRequest(false, QString(), IsPicture ? 1 : 0, Window->PeerLogin(), c, QString(), 0,
                                                PeerTransmitterId, FileMD5, RequesterKeyB, RequesterKeyA, false);
        } catch (const std::exception&) {
            // The peer's offer times out on its own.
        }
    }
    Flash();
}

// For an incoming offer, the peer withdrew it, so only the display changes. For an outgoing one,
// the request is cancelled when logged in, and the transmitter is released whether or not that
// succeeded.
void TTransmiteFileMission::Cancel()
{
    if (fFreed)
        return;
    Show(QStringLiteral("FileClose.gif"), Bar::Unchanged,
         Incoming ? QStringLiteral("对方已取消发送此文件") : QStringLiteral("您已取消发送此文件"),
         TransferBlock::RedFont(QStringLiteral("已取消")));
    if (Incoming)
        Notice(TransferBlock::PeerNotice(Window->Display()->ProgramFolder(), PeerName(),
                                         QStringLiteral(" 取消了发送文件："), FileName));
    TQuorvixClient* c = Window->Host()->Client();
    if (!Incoming && Transmitter && c && c->Connected() && c->LoggedIn()) {
        try {
            Transmitter->CancelRequest();
        } catch (const std::exception&) {
        }
    }
    if (!Incoming)
        ReleaseTransmitter();
}

// Stops and releases any transmitter, ignoring errors from the stop, then removes an incoming part
// file.
void TTransmiteFileMission::Stop()
{
    if (fFreed)
        return;
    Show(QStringLiteral("FileClose.gif"), Bar::Grey, QStringLiteral("您中断了此文件的传输"),
         TransferBlock::RedFont(QStringLiteral("已中断")));
    if (Transmitter) {
        try {
            Transmitter->StopTransmit();
        } catch (const std::exception&) {
        }
        ReleaseTransmitter();
    }
    if (Incoming && !SavePath.isEmpty())
        QFile::remove(PartPath());
    Flash();
}

// Outgoing only: resends the file as a leave file, then cancels the direct offer.
void TTransmiteFileMission::SendAsLeaveFile()
{
    if (fFreed || Incoming)
        return;
    Window->SendLeaveFile(FileName, true);
    Cancel();
}

// Takes the first waiting incoming picture in the window's list other than this one; a name that
// SafeLeafPath rejects is passed over.
void TTransmiteFileMission::StartNextPicture()
{
    for (TTransmiteFileMission* m : Window->FileMissionList())
        if (m != this && m->Incoming && m->IsPicture && !m->Started) {
            const QString path = SafeLeafPath(ReceivedFacesFolder(Window->Host()), m->FileName);
            if (path.isEmpty())
                continue;  // never accepted: its peer times it out
            m->AcceptTo(path);
            return;
        }
}

void TTransmiteFileMission::ShowCompleted()
{
    if (fFreed)
        return;
    const QString folder = Window->Display()->ProgramFolder();
    // A failed rename turns completion into ShowFailed, so an incomplete result is never reported
    // as received.
    if (Incoming) {
        // The whole file is there: it takes its name now, replacing an older one.
        if (!SavePath.isEmpty() && std::rename(QFile::encodeName(PartPath()).constData(),
                                               QFile::encodeName(SavePath).constData()) != 0) {
            ShowFailed(QStringLiteral("未能保存文件：") + SavePath);
            return;
        }
        if (IsPicture) {
            PictureReceived(SavePath);
            StartNextPicture();
        } else {
            Show(QString(), Bar::Full, QStringLiteral("已完成"), TransferBlock::ReceivedAction(SavePath));
            Notice(TransferBlock::ReceivedNotice(folder, PeerName(), SavePath));
            const TTalkingSettings& s = Window->Host()->Settings();
            // The scanner runs only when enabled and its program path is an existing file. It runs
            // detached, with the saved path as its one argument.
            if (s.ScanVirus && QFileInfo(s.ScanProgram).isFile())
                QProcess::startDetached(s.ScanProgram, {SavePath});
        }
    } else if (!IsPicture) {
        Show(QString(), Bar::Full, QStringLiteral("已完成"), TransferBlock::SentAction());
        Notice(TransferBlock::SentNotice(folder, FileName));
    }
    Flash();
    ReleaseTransmitter();
    Free();
}

// Shows the reason with its links made clickable, removes an incoming part file, and lets the next
// waiting picture start. A started transfer is asked to stop before the mission is released and
// freed.
void TTransmiteFileMission::ShowFailed(const QString& Reason)
{
    if (fFreed)
        return;
    Show(QStringLiteral("FileClose.gif"), Bar::Unchanged, TextToHTMLWithLinks(Reason, false),
         TransferBlock::RedFont(QStringLiteral("已停止")));
    Notice(TransferBlock::FailedNotice(Window->Display()->ProgramFolder(), QFileInfo(FileName).fileName()));
    if (Incoming && !SavePath.isEmpty())
        QFile::remove(PartPath());
    if (Incoming && IsPicture)
        StartNextPicture();
    Flash();
    // StopTransmit is asked for only once the transfer has started; exceptions from it are
    // ignored.
    if (Started && Transmitter) {
        try {
            Transmitter->StopTransmit();
        } catch (const std::exception&) {
        }
    }
    ReleaseTransmitter();
    Free();
}

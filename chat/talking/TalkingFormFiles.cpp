// The chat window's files and pictures: offers, drops, the receive rules,
// offline files and the display's link commands.
#include "chat/display/ChatDisplay.h"
#include "chat/talking/LeaveFileMission.h"
#include "chat/talking/TalkingFiles.h"
#include "chat/talking/TalkingForm.h"
#include "chat/talking/TransmiteFileMission.h"
#include "chat/transfer/TransferRules.h"
#include "engine/core/QuorvixClient.h"
#include "engine/settings/ClientSettings.h"
#include "engine/transfer/LeaveFileTransmitter.h"
#include "engine/transfer/fast/PtoPFileTransmitter.h"
#include "engine/transfer/fast/SendFileRequestInfo.h"
#include "platform/SafeLeafName.h"
#include "platform/TickCount.h"
#include "ui/controls/QuorvixRichEdit.h"

#include <QApplication>
#include <QChildEvent>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QToolButton>
#include <QMimeData>
#include <QSet>
#include <QUrl>

using TransferRules::Command;

// Per-window transfer state, made by InitFiles. Every method here uses fFiles without a check,
// except RunningTaskCount and StopAllTasks, which test it for null first.
struct TTalkingFiles {
    // Raw pointers to the peer-to-peer missions. Nothing in this file adds to the list;
    // FileMissionList hands out the reference. This file ends each mission through its Free call
    // and never deletes one directly.
    std::vector<TTransmiteFileMission*> FileMissions;
    // The offline-file missions, owned here, both uploads and downloads. Erasing an entry destroys
    // that mission, so RemoveLeaveFileMission and FreeLeaveFileMissions are where offline missions
    // end.
    std::vector<std::unique_ptr<TLeaveFileMission>> LeaveMissions;
    // Pre-incremented for each new offline mission, so the first one gets id 1. An id is taken
    // even when the mission fails to start, so ids can skip numbers.
    int MissionCounter = 0;
    // Absolute paths added through RememberFile. The OpenFile and ShowInFolder link commands act
    // only on paths found in this set.
    QSet<QString> KnownFiles;
};

namespace {

// The cap covers uploads and downloads alike, because both live in LeaveMissions. With 5 missions
// running, 5 + 1 > 5, so a sixth upload is refused with a message.
constexpr int MaxLeaveFileMissions = 5;

// Keeps only local URLs that name regular files, so folders, remote URLs and missing paths are
// dropped. Null mime data, or mime data without URLs, gives an empty list.
QStringList LocalFiles(const QMimeData* mime)
{
    QStringList files;
    if (!mime || !mime->hasUrls())
        return files;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile())
            files << url.toLocalFile();
    return files;
}

// Files dragged onto the display or the input box are offered to the peer;
// the page itself never sees a drop, so it cannot open the file. The input
// box still takes dragged text as it always does.
class TFileDropFilter : public QObject {
public:
    // With textToo false (the display), new children are watched as well and every drag is
    // swallowed. With textToo true (the input box), drags without files pass on. The form is the
    // parent, so the filter lives as long as the window.
    TFileDropFilter(TTalkingForm* form, bool textToo) : QObject(form), fForm(form), fTextToo(textToo) {}

    // Tolerates null so the ChildAdded case can pass a child whose cast to QWidget fails.
    void Watch(QWidget* w)
    {
        if (!w)
            return;
        w->setAcceptDrops(true);
        w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // Widgets the display creates later are watched as they appear. Returning false lets the
        // child event carry on as normal.
        if (type == QEvent::ChildAdded) {
            if (!fTextToo)
                Watch(qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()));
            return false;
        }
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
            return QObject::eventFilter(watched, event);
        auto* e = static_cast<QDropEvent*>(event);
        const QStringList files = LocalFiles(e->mimeData());
        // In input mode a drag without local files is left to the input box, so dragged text still
        // works. In display mode the same drag goes on to be ignored and consumed below.
        if (fTextToo && files.isEmpty())
            return false;
        // A drop is always accepted and consumed, so the watched widget never handles it. In team
        // mode the dropped files are simply discarded.
        if (type == QEvent::Drop) {
            e->acceptProposedAction();
            if (!fForm->TeamMode())
                fForm->SendFiles(files);
        } else if (!fForm->TeamMode() && !files.isEmpty()) {
            e->acceptProposedAction();
        } else {
            e->ignore();
        }
        // Stops every drag event here, so the watched widget never receives one.
        return true;
    }

private:
    TTalkingForm* fForm;
    bool fTextToo;
};

// A null client counts as logged out; being connected and being logged in are both required.
bool LoggedIn(TQuorvixClient* c) { return c && c->Connected() && c->LoggedIn(); }

}  // namespace

void TTalkingForm::InitFiles()
{
    // Must run before anything that touches fFiles. Calling it again replaces any earlier state.
    fFiles = std::make_shared<TTalkingFiles>();
    // "传文件" in the tool bar, its menu under it.
    auto* button = new QToolButton(fToolBar);
    button->setObjectName(QStringLiteral("SendFileButton"));
    button->setText(QStringLiteral("传文件"));
    button->setToolTip(QStringLiteral("传文件"));
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(button);
    menu->addAction(QStringLiteral("文件传输(&F)"), this, &TTalkingForm::actSendFileExecute);
    menu->addAction(QStringLiteral("单人离线文件传输(&S)"), this, &TTalkingForm::SendSingleLeaveFile);
    menu->addAction(QStringLiteral("多人离线文件传输(&M)"), this, &TTalkingForm::SendMultiLeaveFile);
    menu->addSeparator();
    fReceiveLeaveFilesAction =
        menu->addAction(QStringLiteral("接收离线文件(&R)"), this, &TTalkingForm::ReceiveLeaveFiles);
    button->setMenu(menu);
    // Index 1 places the button right after the tool bar's first item. If the layout is not a box
    // layout, the button is not added to any layout.
    if (auto* tools = qobject_cast<QBoxLayout*>(fToolBar->layout()))
        tools->insertWidget(1, button);
    auto* filter = new TFileDropFilter(this, false);
    // Children that exist now are watched here; children added later are caught by the filter's
    // ChildAdded case.
    filter->Watch(fDisplay);
    for (QWidget* child : fDisplay->findChildren<QWidget*>())
        filter->Watch(child);
    // A scroll area takes drops on its viewport.
    (new TFileDropFilter(this, true))->Watch(fInput->viewport());
}

void TTalkingForm::ReceiveLeaveFiles()
{
    TQuorvixClient* c = fHost->Client();
    if (!LoggedIn(c)) {
        ShowMessage(QStringLiteral("提示"), QStringLiteral("您还没有登录，登录后才能接收离线文件。"));
        return;
    }
    // The server answers with every file still waiting, those put off for later included.
    try {
        // An exception here only means the request did not go out, so the user is asked to check
        // the network and try again.
        c->RequestLeaveFiles();
    } catch (const std::exception&) {
        ShowMessage(QStringLiteral("提示"), QStringLiteral("接收离线文件的请求未能发出，请检查网络连接后再试。"));
    }
}

int TTalkingForm::RunningTaskCount() const
{
    // Call tasks plus both transfer lists. Before InitFiles has run, only call tasks count.
    return CallTaskCount() + (fFiles ? int(fFiles->FileMissions.size() + fFiles->LeaveMissions.size()) : 0);
}

void TTalkingForm::StopAllTasks()
{
    StopCallTasks();
    if (!fFiles)
        return;
    // Order: peer missions are ended first, then offline missions are destroyed, then picture
    // placeholders still waiting in the display are forgotten.
    StopFileMissions();
    FreeLeaveFileMissions();
    ForgetWaitingFaces(fDisplay);
}

void TTalkingForm::RunDisplayScript(const QString& script)
{
    // The script's result is discarded.
    fDisplay->Evaluate(script, [](const QVariant&) {});
}

// Stored as an absolute path, so a relative spelling of the same file matches later in
// IsKnownFile.
void TTalkingForm::RememberFile(const QString& path) { fFiles->KnownFiles.insert(QFileInfo(path).absoluteFilePath()); }

bool TTalkingForm::IsKnownFile(const QString& path) const
{
    return fFiles->KnownFiles.contains(QFileInfo(path).absoluteFilePath());
}

void TTalkingForm::FlashWindow()
{
    // Flashing and the message sound happen only while the window is inactive.
    if (isActiveWindow())
        return;
    fHost->FlashWindow(this);
    const TTalkingSettings& s = fHost->Settings();
    if (s.PlaySoundOnGetMessage)
        fHost->PlaySoundFile(s.MessageSoundFile);
}

void TTalkingForm::ShowMessage(const QString& title, const QString& text)
{
    // The OnMessage hook, when set, takes precedence. Otherwise a non-modal box is shown that
    // deletes itself on close.
    if (OnMessage) {
        OnMessage(title, text);
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

ChatHtml::TPictureLookup TTalkingForm::PictureLookup()
{
    // The callback requests a missing picture by its code: from the team in team mode, otherwise
    // from the peer.
    return MakePictureLookup(fDisplay, ReceivedFacesFolder(fHost), fHost->Client(), [this](const QString& code) {
        TQuorvixClient* c = fHost->Client();
        try {
            if (c && fTeamMode)
                c->SendTeamFaceRequest(code);
            else if (c)
                c->RequestFace(fPeerLogin, code);
        } catch (const std::exception&) {
            // Not logged in: the placeholder stays.
        }
    });
}

// ---- Offering files ----

void TTalkingForm::actSendFileExecute()
{
    // Returns silently when logged out or in team mode.
    if (!LoggedIn(fHost->Client()) || fTeamMode)
        return;
    // When the ChooseOpenFiles hook is set, it replaces the dialog and is used synchronously.
    if (ChooseOpenFiles) {
        SendFiles(ChooseOpenFiles());
        return;
    }
    auto* dialog = new QFileDialog(this, QStringLiteral("发送文件"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Only one existing file can be picked. The dialog is non-modal and deletes itself.
    dialog->setFileMode(QFileDialog::ExistingFile);
    connect(dialog, &QFileDialog::filesSelected, this, [this](const QStringList& files) { SendFiles(files); });
    dialog->open();
}

void TTalkingForm::SendFiles(const QStringList& files)
{
    TQuorvixClient* c = fHost->Client();
    if (fTeamMode || !LoggedIn(c))
        return;
    const TTalkingSettings& s = fHost->Settings();
    for (const QString& file : files) {
        // Each file is offered on its own, so one failure shows its message while the remaining
        // files still go.
        if (!QFileInfo(file).isFile())
            continue;
        try {
            c->SendFile(s.UseCacheDir, s.CacheDir, fPeerLogin, file, 0);
        } catch (const std::exception& e) {
            ShowMessage(QStringLiteral("提示"), QStringLiteral("发送文件时出错！") + QString::fromUtf8(e.what()));
        }
    }
}

void TTalkingForm::SendedSendFileRequest(const std::shared_ptr<TPtoPFileTransmitter>& transmitter)
{
    // Built for an offer the client has already sent; Kind 1 marks a picture. The last argument is
    // false here, and true for a received offer in GettedSendFileRequest.
    auto* m = new TTransmiteFileMission(this, QString(), QString(), QString(), transmitter->Kind == 1,
                                        transmitter->Size, transmitter->HashValue, transmitter->FileName, false);
    m->SetSendingTransmitter(transmitter);
    // Remembered so this file's link in the display can later open it or show its folder.
    RememberFile(transmitter->FileName);
}

void TTalkingForm::GettedSendFileRequest(const TSendFileRequestInfo& r)
{
    const bool picture = r.Kind == 1;
    auto* m = new TTransmiteFileMission(this, r.Modulus, r.PublicExponent, r.ThumbnailFile, picture, r.FileSize,
                                        r.HashValue, r.FileName, true);
    // OppositeID is stored so CancelSendFile can find this mission when the peer withdraws the
    // offer.
    m->PeerTransmitterId = r.OppositeID;
    if (picture) {
        // Only one incoming picture transfers at a time. While another started one exists, this
        // mission is left waiting, neither accepted nor declined.
        for (TTransmiteFileMission* other : fFiles->FileMissions)
            if (other != m && other->Incoming && other->IsPicture && other->Started)
                return;  // it starts when the running one ends
        // Pictures are taken without asking, into the received-faces folder. SafeLeafPath gives an
        // empty path when the name cannot serve as a leaf in that folder.
        const QString path = SafeLeafPath(ReceivedFacesFolder(fHost), r.FileName);
        if (path.isEmpty()) {
            m->Decline();  // a picture needs a name of its own in the received folder
            m->Free();
        } else {
            m->AcceptTo(path);
        }
        return;
    }
    // Ordinary files wait for the user's link commands unless the safe-level rules decline them at
    // once.
    if (TransferRules::DeclinedAtOnce(fHost->Settings().RecvFileSafeLevel, r.FileName)) {
        m->Decline();
        m->Free();
    }
}

void TTalkingForm::CancelSendFile(uint32_t requestId)
{
    // Only incoming missions match. The first match is cancelled and freed; an unknown id does
    // nothing.
    for (TTransmiteFileMission* m : fFiles->FileMissions)
        if (m->Incoming && m->PeerTransmitterId == requestId) {
            m->Cancel();
            m->Free();
            return;
        }
}

std::vector<TTransmiteFileMission*>& TTalkingForm::FileMissionList() { return fFiles->FileMissions; }

TTransmiteFileMission* TTalkingForm::FindFileMission(const QString& key) const
{
    for (TTransmiteFileMission* m : fFiles->FileMissions)
        if (m->Key == key)
            return m;
    return nullptr;
}

void TTalkingForm::StopFileMissions()
{
    // Copied first so the loop does not depend on what Free does to the list. The walk goes from
    // the last mission back to the first.
    const auto missions = fFiles->FileMissions;
    for (auto it = missions.rbegin(); it != missions.rend(); ++it) {
        TTransmiteFileMission* m = *it;
        // Missions not yet started are declined if incoming and cancelled if outgoing. Started
        // ones are stopped unless Moving is set. Every mission is freed.
        if (!m->Started) {
            if (m->Incoming)
                m->Decline();
            else
                m->Cancel();
        } else if (!m->Moving) {
            m->Stop();
        }
        m->Free();
    }
}

// ---- Offline files ----

int TTalkingForm::LeaveFileMissionCount() const { return int(fFiles->LeaveMissions.size()); }

// Returns a non-owning pointer, valid only until that mission is removed from LeaveMissions.
TLeaveFileMission* TTalkingForm::FindLeaveFileMission(const QString& key) const
{
    for (const auto& m : fFiles->LeaveMissions)
        if (m->Key == key)
            return m.get();
    return nullptr;
}

void TTalkingForm::SendLeaveFile(const QString& file, bool fromMission) { SendLeaveFileTo(file, fPeerLogin, fromMission); }

void TTalkingForm::SendLeaveFileTo(const QString& file, const QString& receivers, bool fromMission)
{
    if (LeaveFileMissionCount() + 1 > MaxLeaveFileMissions) {
        ShowMessage(QStringLiteral("提示"), QStringLiteral("只支持5个离线文件同时上传！"));
        return;
    }
    if (TransferRules::RefusedForUpload(file)) {
        ShowMessage(QStringLiteral("提示"), fromMission ? QStringLiteral("服务器不支持exe、 bat和cmd类型文件上传！")
                                                        : QStringLiteral("服务器不支持exe、bat和cmd类型文件上传！"));
        return;
    }
    // BeginUpload runs while the unique_ptr still owns the mission. If it throws, the mission is
    // destroyed at the return.
    auto m = std::make_unique<TLeaveFileMission>(this, ++fFiles->MissionCounter);
    TLeaveFileMission::UploadQueue().push_back(m.get());
    try {
        m->BeginUpload(file, receivers);
    } catch (const std::exception&) {
        ShowMessage(QStringLiteral("提示"), QStringLiteral("发送文件时出错！"));
        return;  // the mission leaves the queue as it goes
    }
    // Ownership passes to the list only after BeginUpload has succeeded.
    fFiles->LeaveMissions.push_back(std::move(m));
}

void TTalkingForm::SendSingleLeaveFile()
{
    // Checked once before choosing. Each chosen file then goes through SendLeaveFile, which checks
    // the cap again, so the limit holds per file.
    if (LeaveFileMissionCount() + 1 > MaxLeaveFileMissions) {
        ShowMessage(QStringLiteral("提示"), QStringLiteral("只支持5个离线文件同时上传！"));
        return;
    }
    if (ChooseOpenFiles) {
        for (const QString& f : ChooseOpenFiles())
            SendLeaveFile(f);
        return;
    }
    auto* dialog = new QFileDialog(this, QStringLiteral("发送离线文件"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& f) { SendLeaveFile(f); });
    dialog->open();
}

void TTalkingForm::SendMultiLeaveFile()
{
    // Runs once the user has chosen receivers; an empty choice does nothing.
    fHost->ChooseUsers(this, [this](const QStringList& chosen) {
        if (chosen.isEmpty())
            return;
        // Receivers are joined with carriage returns, for example users a and b become "a\rb".
        const QString receivers = chosen.join(QLatin1Char('\r'));
        if (LeaveFileMissionCount() + 1 > MaxLeaveFileMissions) {
            ShowMessage(QStringLiteral("提示"), QStringLiteral("只支持5个离线文件同时上传！"));
            return;
        }
        if (ChooseOpenFiles) {
            for (const QString& f : ChooseOpenFiles())
                SendLeaveFileTo(f, receivers);
            return;
        }
        auto* dialog = new QFileDialog(this, QStringLiteral("发送离线文件"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::ExistingFile);
        connect(dialog, &QFileDialog::fileSelected, this,
                [this, receivers](const QString& f) { SendLeaveFileTo(f, receivers); });
        dialog->open();
    });
}

void TTalkingForm::StartLeaveFileDownload(const QString& fileName, int32_t requestId, int64_t size,
                                          const QString& address, int port)
{
    try {
        // Any exception during setup discards the new mission and shows a download error.
        auto m = std::make_unique<TLeaveFileMission>(this, ++fFiles->MissionCounter);
        m->InitDownload(fileName, requestId, size);
        m->SetServer(address, port, 0);
        fFiles->LeaveMissions.push_back(std::move(m));
    } catch (const std::exception&) {
        ShowMessage(QStringLiteral("提示"), QStringLiteral("下载离线文件出错！"));
    }
}

void TTalkingForm::AttachLeaveFileTransmitter(const std::shared_ptr<TLeaveFileTransmitter>& transmitter,
                                              int32_t requestId)
{
    // The transmitter goes to the first incoming mission whose ServerFileId equals the request id.
    for (const auto& m : fFiles->LeaveMissions)
        if (m->Incoming && m->ServerFileId == requestId) {
            m->AttachTransmitter(transmitter);
            return;
        }
    transmitter->Free();  // nobody here waits for it
}

void TTalkingForm::RemoveLeaveFileMission(int id)
{
    auto& list = fFiles->LeaveMissions;
    for (auto it = list.begin(); it != list.end(); ++it)
        if ((*it)->Id == id) {
            // Moved out before the erase, so the mission is destroyed after it has left the list,
            // when m goes out of scope. An unknown id does nothing.
            std::unique_ptr<TLeaveFileMission> m = std::move(*it);
            list.erase(it);
            return;
        }
}

void TTalkingForm::LeaveFileMissionFinished(int id) { RemoveLeaveFileMission(id); }

// Destroys every offline mission, uploads and downloads alike.
void TTalkingForm::FreeLeaveFileMissions() { fFiles->LeaveMissions.clear(); }

// ---- Link commands ----

void TTalkingForm::ChooseSavePath(const QString& suggested, const std::function<void(const QString&)>& done)
{
    // The hook's result is used synchronously. An empty path means the user cancelled, and done is
    // not called.
    if (ChooseSaveFile) {
        const QString path = ChooseSaveFile(suggested);
        if (!path.isEmpty())
            done(path);
        return;
    }
    auto* dialog = new QFileDialog(this, QStringLiteral("另存为"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->selectFile(suggested);
    // done is copied into the lambda so it outlives this call, and it runs only when a file is
    // chosen.
    connect(dialog, &QFileDialog::fileSelected, this, [done](const QString& f) { done(f); });
    dialog->open();
}

void TTalkingForm::AcceptToDefaultFolder(const QString& fileName, const QString& question,
                                         const std::function<void(const QString&)>& accept)
{
    // Precedence: the RecvFileDir setting first, otherwise a received-files folder under the user
    // folder. A slash is then appended if missing, so "/home/x/recv" becomes "/home/x/recv/".
    QString folder = fHost->Settings().RecvFileDir;
    if (folder.isEmpty())
        folder = fHost->Client()->Settings().Folders().GetUserFolder() + QStringLiteral("我接收到的文件/");
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // If the folder cannot be created, or the name is unusable in it, the user picks the path
    // instead.
    if (!QDir().mkpath(folder)) {
        ChooseSavePath(fileName, accept);
        return;
    }
    const QString path = SafeLeafPath(folder, fileName);
    if (path.isEmpty()) {
        ChooseSavePath(fileName, accept);  // the user names it instead
        return;
    }
    // A new name is accepted at once. An existing file is accepted only if the user answers yes to
    // the question.
    if (!QFileInfo::exists(path)) {
        accept(path);
        return;
    }
    // The old file stays until the new one is complete.
    Ask(question, [accept, path](bool ok) {
        if (ok)
            accept(path);
    });
}

void TTalkingForm::HandleChatLinkCommand(const QString& url)
{
    // For transfer commands cmd.Id is a mission key; for OpenFile and ShowInFolder it is a file
    // path.
    const TransferRules::TLinkCommand cmd = TransferRules::ParseLinkCommand(url, fDisplay->BaseUrl());
    const QString id = cmd.Id;
    // Missions are looked up again after a question or a dialog: they may be gone.
    auto acceptFile = [this, id](const QString& path) {
        if (TTransmiteFileMission* m = FindFileMission(id))
            m->AcceptTo(path);
    };
    auto acceptLeave = [this, id](const QString& path) {
        if (TLeaveFileMission* m = FindLeaveFileMission(id))
            m->AcceptTo(path);
    };
    switch (cmd.Kind) {
    case Command::TFSendLeaveFile:
    case Command::TFCancel:
    case Command::TFSaveAs:
    case Command::TFAccept:
    case Command::TFDecline:
    case Command::TFStop: {
        TTransmiteFileMission* m = FindFileMission(id);
        if (!m)
            return;
        // Save-as and accept apply only to incoming offers that have not started; in any other
        // state the command does nothing. Only the leaf of the offered name is suggested.
        if (cmd.Kind == Command::TFSaveAs && m->Incoming && !m->Started)
            ChooseSavePath(QFileInfo(m->FileName).fileName(), acceptFile);
        else if (cmd.Kind == Command::TFAccept && m->Incoming && !m->Started)
            AcceptToDefaultFolder(QFileInfo(m->FileName).fileName(), QStringLiteral("指定的文件已存在，确定覆盖吗？"),
                                  acceptFile);
        else if (cmd.Kind == Command::TFSendLeaveFile && !m->Incoming) {
            m->SendAsLeaveFile();
            m->Free();
        } else if (cmd.Kind == Command::TFCancel) {
            m->Cancel();
            m->Free();
        } else if (cmd.Kind == Command::TFDecline && m->Incoming && !m->Started) {
            m->Decline();
            m->Free();
        } else if (cmd.Kind == Command::TFStop) {
            m->Stop();
            m->Free();
        }
        return;
    }
    case Command::LFCancel:
    case Command::LFSaveAs:
    case Command::LFAccept:
    case Command::LFDecline:
    case Command::LFRefused:
    case Command::LFStop: {
        TLeaveFileMission* m = FindLeaveFileMission(id);
        if (!m)
            return;
        // The id is read now because the mission is removed by number once it has acted.
        const int number = m->Id;
        // Only outgoing uploads cancel, and this branch leaves the mission in the list.
        if (cmd.Kind == Command::LFCancel && !m->Incoming) {
            m->Cancel();
        } else if (cmd.Kind == Command::LFSaveAs && m->Incoming) {
            ChooseSavePath(m->FileName, acceptLeave);
        } else if (cmd.Kind == Command::LFAccept && m->Incoming) {
            AcceptToDefaultFolder(m->FileName, QStringLiteral("指定的文件已存在，确定覆盖？"), acceptLeave);
        } else if (cmd.Kind == Command::LFDecline && m->Incoming) {
            // Decline puts the file off, so a later ReceiveLeaveFiles request brings it back.
            // Refuse takes the separate Refuse path.
            m->DeclineLater();
            RemoveLeaveFileMission(number);
        } else if (cmd.Kind == Command::LFRefused && m->Incoming) {
            m->Refuse();
            RemoveLeaveFileMission(number);
        } else if (cmd.Kind == Command::LFStop) {
            m->Stop();
            RemoveLeaveFileMission(number);
        }
        return;
    }
    case Command::OpenFile: {
        const QString path = id;
        // Only what this window received or sent opens from its display.
        if (!IsKnownFile(path) || !QFileInfo(path).isFile())
            return;
        auto open = [path] { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
        // Files that are not runnable open at once. Runnable ones first need a yes, through the
        // Confirm hook or a warning box.
        if (!TransferRules::IsRunnable(path)) {
            open();
            return;
        }
        if (Confirm) {
            if (Confirm(QStringLiteral("直接打开可执行文件可能会感染病毒，确实要打开此文件吗？")))
                open();
            return;
        }
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("打开文件"),
                                    QStringLiteral("直接打开可执行文件可能会感染病毒，确实要打开此文件吗？"),
                                    QMessageBox::Ok | QMessageBox::Cancel, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        // finished delivers the pressed button, and only Ok opens the file.
        connect(box, &QMessageBox::finished, this, [open](int r) {
            if (r == QMessageBox::Ok)
                open();
        });
        box->open();
        return;
    }
    case Command::ShowInFolder: {
        const QString path = id;
        if (!IsKnownFile(path))
            return;
        const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
        // Uses a custom bus address when one is given, otherwise the session bus. The connection
        // name comes from the address, so repeated calls reuse one named connection.
        const QString address = FileManagerBusAddress();
        QDBusConnection bus = address.isEmpty()
                                  ? QDBusConnection::sessionBus()
                                  : QDBusConnection::connectToBus(address, QStringLiteral("qx-files-") + address);
        // Without a bus, the folder is opened, but the file is not selected in it.
        if (!bus.isConnected()) {
            QDesktopServices::openUrl(folder);
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        // ShowItems takes a list of file URIs plus a startup id, which is left empty here.
        call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
        // The call is asynchronous. On an error the folder is opened instead, and the watcher is
        // deleted either way.
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [folder](QDBusPendingCallWatcher* w) {
            if (w->isError())
                QDesktopServices::openUrl(folder);
            w->deleteLater();
        });
        return;
    }
    case Command::FaceMenu:
        PictureMenuCommand(id);
        return;
    case Command::PopMenu:
        // Within moments of a picture's command the click was on that picture;
        // a late one finds the picture's menu already open (a click outside
        // the open menu only closes it, so nothing else comes meanwhile).
        if (!DisplayMenu()->isVisible())
            PopupDisplayMenu(fPictureMenuTimer.isActive());
        return;
    case Command::None:
        // Anything else names nothing this window does: a navigation never sends a file.
        return;
    }
}

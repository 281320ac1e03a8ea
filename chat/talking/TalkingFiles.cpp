#include "chat/talking/TalkingFiles.h"

#include "chat/display/ChatDisplay.h"
#include "chat/talking/LeaveFileMission.h"
#include "chat/talking/TalkingForm.h"
#include "chat/talking/TalkingForms.h"
#include "chat/transfer/TransferBlock.h"
#include "chat/transfer/Pictures.h"
#include "chat/transfer/TransferRules.h"
#include "engine/core/QuorvixClient.h"
#include "engine/crypto/Md5.h"
#include "engine/settings/ClientSettings.h"
#include "engine/transfer/LeaveFileTransmitter.h"
#include "engine/transfer/fast/PtoPFileTransmitter.h"
#include "engine/transfer/fast/SendFileRequestInfo.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <vector>

namespace {

// Pictures sent for a contact whose window is closed: kept until they end.
std::vector<std::shared_ptr<TPtoPFileTransmitter>>& PictureSenders()
{
    static std::vector<std::shared_ptr<TPtoPFileTransmitter>> list;
    return list;
}

void KeepPictureSender(const std::shared_ptr<TPtoPFileTransmitter>& t)
{
    PictureSenders().push_back(t);
    TPtoPFileTransmitter* raw = t.get();
    auto done = [raw] {
        QTimer::singleShot(0, qApp, [raw] {
            auto& list = PictureSenders();
            list.erase(std::remove_if(list.begin(), list.end(), [raw](const auto& p) { return p.get() == raw; }),
                       list.end());
        });
    };
    t->OnFinished = [done](TPtoPFileTransmitter*) { done(); };
    t->OnRefused = [done](TPtoPFileTransmitter*) { done(); };
    t->OnStoppedByPeer = [done](TPtoPFileTransmitter*) { done(); };
    t->OnError = [done](TFastStreamTransmitter*, const QString&) { done(); };
}

// A picture offer is taken only when this client asked for its code, it has
// a picture's extension and a picture's size.
bool PictureWanted(const TSendFileRequestInfo& r, const TQuorvixClient* c)
{
    const QString code = QFileInfo(r.FileName).completeBaseName();
    return TransferRules::IsPictureCode(code) && TransferRules::IsPictureFileName(r.FileName) &&
           r.FileSize > 0 && r.FileSize <= TransferRules::MaxPictureSize && IsWaitingFor(code, c);
}

void Refuse(TQuorvixClient* c, const TSendFileRequestInfo& r)
{
    try {
        TPtoPFileTransmitter::AnswerRequest(false, QString(), r.Kind, r.LoginName, c, QString(), 0, r.OppositeID,
                                            r.HashValue, r.PublicExponent, r.Modulus, false);
    } catch (const std::exception&) {
        // The offer times out on the sender's side.
    }
}

}  // namespace

QString& FileManagerBusAddress()
{
    static QString address;
    return address;
}

QString ReceivedFacesFolder(ITalkingHost* host)
{
    // Without an engine there is no user and no received pictures.
    TQuorvixClient* client = host->Client();
    if (!client)
        return {};
    QString folder = client->Settings().Folders().GetReceivedFacesFolder();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString FindFaceFile(ITalkingHost* host, const QString& code)
{
    return FindFaceFileIn(ReceivedFacesFolder(host), code);
}






// The picture a contact or the server asks for: a face or picture of the
// lists, else a received one; never anything a code does not name.
static QString FaceFileToSend(ITalkingHost* host, const QString& code)
{
    if (!TransferRules::IsPictureCode(code))
        return {};
    const QString file = host->Faces().FileOfCode(code);
    if (!file.isEmpty() && QFileInfo(file).isFile())
        return file;
    return FindFaceFile(host, code);
}

void InstallTalkingFileHandlers(ITalkingHost* host)
{
    TQuorvixClient* c = host->Client();
    c->OnSendedSendFileRequest = [host](QObject*, const std::shared_ptr<TPtoPFileTransmitter>& t) {
        if (!t)
            return;
        TTalkingForm* f = FindTalkingForm(host, t->PeerLogin);
        if (!f && t->Kind == 1) {
            KeepPictureSender(t);
            return;
        }
        if (!f)
            f = OpenTalkingFormById(host, t->PeerLogin, false);
        if (f)
            f->SendedSendFileRequest(t);
    };
    c->OnGettedSendFileRequest = [host, c](QObject*, const std::shared_ptr<TSendFileRequestInfo>& r) {
        if (!r)
            return;
        // A picture nobody asked for is refused before any window opens; a
        // wanted one goes to the contact's window, opened for it when needed.
        if (r->Kind == 1 && !PictureWanted(*r, c)) {
            Refuse(c, *r);
            return;
        }
        if (TTalkingForm* f = OpenTalkingFormForRequest(host, r->LoginName))
            f->GettedSendFileRequest(*r);
        else
            Refuse(c, *r);
    };
    c->OnCancelSendFile = [host](QObject*, const QString& login, uint32_t id) {
        if (TTalkingForm* f = FindTalkingForm(host, login))
            f->CancelSendFile(id);
    };
    c->OnPleaseSendFaceToMe = [host, c](QObject*, const QString& login, const QString& code) {
        const QString file = FaceFileToSend(host, code);
        if (file.isEmpty())
            return;
        try {
            const TTalkingSettings& s = host->Settings();
            c->SendFile(s.UseCacheDir, s.CacheDir, login, file, 1);
        } catch (const std::exception&) {
            // The contact's placeholder stays a progress picture.
        }
    };
    // Team and room pictures go through the server: it asks for the ones it
    // lacks and pushes the ones asked for.
    c->OnPleaseUploadTeamFace = [host](QObject*, const QString& code, QString& fileName) {
        fileName = FaceFileToSend(host, code);
    };
    c->OnDownloadTeamFace = [](QObject*, const QString& fileName) { PictureReceived(fileName); };
    c->OnGettedLeaveFileMessage = [host](QObject*, const QString& login, const QString& fileName, int64_t size, int id,
                                         const QString& address, int port) {
        if (TTalkingForm* f = OpenTalkingFormForRequest(host, login))
            f->StartLeaveFileDownload(fileName, id, size, address, port);
    };
    c->OnGettedLeaveFileRequest = [host](QObject*, const QString& login, const std::shared_ptr<TLeaveFileTransmitter>& t,
                                         int id) {
        if (TTalkingForm* f = OpenTalkingFormForRequest(host, login))
            f->AttachLeaveFileTransmitter(t, id);
    };
    c->OnGettedLeaveFileUploadIPPort = [](QObject*, const QString& address, int port) {
        auto& queue = TLeaveFileMission::UploadQueue();
        if (queue.empty())
            return;
        TLeaveFileMission* m = queue.front();
        queue.pop_front();
        m->SetServer(address, port, 1);
        m->Connect();
    };
}

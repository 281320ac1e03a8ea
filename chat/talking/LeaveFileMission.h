#pragma once
// One offline file as a chat window shows it: an upload that leaves a file
// on the offline-file server for contacts, or a download of a file left
// there. Each mission owns its server link and, while data moves, its
// transmitter. A download is written under a temporary name and replaces a
// file of its final name only once complete.
#include "chat/transfer/TransferBlock.h"

#include <QString>
#include <cstdint>
#include <deque>
#include <memory>

class TLeaveFileTransmitter;
class TQXLeaveFileTcp;
class TTalkingForm;

class TLeaveFileMission {
public:
    TLeaveFileMission(TTalkingForm* Window, int Id);
    // Leaves the upload queue, frees the transmitter and closes the link.
    ~TLeaveFileMission();
    TLeaveFileMission(const TLeaveFileMission&) = delete;
    TLeaveFileMission& operator=(const TLeaveFileMission&) = delete;

    TTalkingForm* Window;
    bool Incoming = false;
    QString FileName;
    QString FullPath;
    int64_t Size = 0;
    QString IconFile;
    QString Key;
    TransferBlock::TIds Ids;
    int Id;
    std::shared_ptr<TLeaveFileTransmitter> Transmitter;
    QString SavePath;
    std::unique_ptr<TQXLeaveFileTcp> Link;
    QString PeerLogin;
    int32_t ServerFileId = 0;

    // Upload missions waiting for the server's upload address, oldest first.
    static std::deque<TLeaveFileMission*>& UploadQueue();

    // Reads the file's size (an error reaches the caller), shows the block and
    // asks for an upload server.
    void BeginUpload(const QString& FullPath, const QString& PeerLogin);
    void InitDownload(const QString& FileName, int32_t ServerFileId, int64_t Size);
    void SetServer(const QString& Address, int Port, int Kind);
    void Connect();

    void AcceptTo(const QString& Path);
    void DeclineLater();
    void Refuse();
    void Stop();
    void Cancel();
    void AttachTransmitter(const std::shared_ptr<TLeaveFileTransmitter>& Transmitter);

private:
    void ShowRequestBlock();
    void StartUploadTransmitter();
    void ConnectFailed(const QString& Reason);
    void Failed(const QString& Reason);
    void ShowProgress(int Speed);
    void ShowCompleted();
    void Bind();
    void ReleaseTransmitter();
    void Show(const QString& image, TransferBlock::Bar bar, const QString& percent, const QString& action,
              bool flash = true);
    QString PeerName() const;
    QString PartPath() const;
    bool fEnded = false;
};

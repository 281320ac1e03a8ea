#pragma once
// One peer-to-peer transfer of a file or a picture between the user of a
// one-to-one chat window and its peer: the block in the display, the
// transmitter's events, and the user's link commands. A received file is
// written under a temporary name and gets its own name only once complete.
#include "chat/transfer/TransferBlock.h"

#include <QString>
#include <cstdint>
#include <memory>

class TPtoPFileTransmitter;
class TTalkingForm;

class TTransmiteFileMission {
public:
    TTransmiteFileMission(TTalkingForm* Window, const QString& RequesterKeyA, const QString& RequesterKeyB,
                          const QString& IconFile, bool IsPicture, int64_t Size, const QString& FileMD5,
                          const QString& FileName, bool Incoming);
    ~TTransmiteFileMission();
    TTransmiteFileMission(const TTransmiteFileMission&) = delete;
    TTransmiteFileMission& operator=(const TTransmiteFileMission&) = delete;

    TTalkingForm* Window;
    bool Incoming;
    QString FileName;  // incoming: the offered name; outgoing: the local path
    QString FileMD5;
    int64_t Size;
    bool IsPicture;
    bool Started = false;
    bool Moving = false;
    QString IconFile;
    QString RequesterKeyB, RequesterKeyA;
    QString Key;
    TransferBlock::TIds Ids;
    uint32_t PeerTransmitterId = 0;
    std::shared_ptr<TPtoPFileTransmitter> Transmitter;
    // The final path of an accepted incoming file.
    QString SavePath;

    // Outgoing: binds the sending transmitter (its answer events included).
    void SetSendingTransmitter(const std::shared_ptr<TPtoPFileTransmitter>& t);

    void AcceptTo(const QString& Path);
    void Decline();
    void Cancel();
    void Stop();
    void SendAsLeaveFile();
    void StartNextPicture();

    // Leaves the window's list at once; the object goes on the next turn of
    // the event loop, so a handler of its transmitter can free it safely.
    void Free();
    bool Freed() const { return fFreed; }

private:
    void ShowRequestBlock();
    void PeerAccepted();
    void PeerRefused();
    void PeerStopped();
    void ShowProgress(int Speed);
    void ShowMoving();
    void ShowCompleted();
    void ShowFailed(const QString& Reason);
    void ShowConnecting();
    void BindTransmitter();
    void ReleaseTransmitter();
    void Show(const QString& image, TransferBlock::Bar bar, const QString& percent, const QString& action);
    void Notice(const QString& html);
    void Flash();
    QString PeerName() const;
    QString PartPath() const;

    bool fFreed = false;
};

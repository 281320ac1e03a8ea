#pragma once
// Sends a file or a face image from one user to another on the fast stream:
// the request (0x3D) and answer (0x3E) through the messaging server, the
// scrambling key sent under the requester's RSA key, a control link of its
// own to a file-relay server, a thumbnail for pictures, reception into a data
// file with a resume record and a final move into place, and the stop (0x40)
// and cancel (0x3F) packets. Main thread; the owner (the chat window's
// transfer mission) holds it and frees it when it is done.
#include "FastStreamTransmitter.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TBlockingTCPClient;
class TQuorvixPtoPBox;

class TPtoPFileTransmitter : public TFastStreamTransmitter {
public:
    using TNotify = std::function<void(TPtoPFileTransmitter* Sender)>;

    // Sending: opens the file (an exception when it cannot be read), makes the
    // thumbnail and sends the request.
    static std::shared_ptr<TPtoPFileTransmitter> CreateSender(TQuorvixClient* Engine, const QString& LoginName,
                                                              const QString& FileName, uint8_t Kind);
    // The user's answer to a request: the receiving transmitter when
    // accepting, null when refusing.
    static std::shared_ptr<TPtoPFileTransmitter> AnswerRequest(bool ResumeEnabled, const QString& SaveFolder,
                                                               uint8_t Kind, const QString& LoginName,
                                                               TQuorvixClient* Engine, const QString& FileName,
                                                               int64_t Size, uint32_t RequesterID,
                                                               const QString& HashValue, const QString& PublicExponent,
                                                               const QString& Modulus, bool Accept);
    ~TPtoPFileTransmitter() override;

    QString FileName;
    QString HashValue;
    uint8_t Kind = 0;
    bool Accepted = false, Refused = false, Stopped = false, Finished = false, Moving = false;
    bool ResumeEnabled = false;
    QString SaveFolder;
    QString DataFile;
    QString ResumeFile;
    bool HasThumbnail = false;
    QString ThumbnailFile;
    bool Connecting = false;
    bool UseOwnLink = false;

    TNotify OnAccepted, OnRefused, OnStoppedByPeer, OnFinished, OnMoving;

    TBlockingTCPClient& Link() const { return *fLink; }
    void ConnectTo(const QString& Address, int Port);
    // Connects to the file-relay server the engine was told of for this
    // transfer; false when it knows none.
    bool ConnectToFileServer();
    void StopTransmit();
    void CancelRequest();
    static bool HasSameTask(TQuorvixClient* Engine, const QString& LoginName, const QString& FileName);

    static void ProcessRequest(TPacketReader& Body, TQuorvixClient* Engine);
    static void ProcessAnswer(TPacketReader& Body, TQuorvixClient* Engine);
    static void ProcessCancel(TPacketReader& Body, TQuorvixClient* Engine);
    static void ProcessStop(TPacketReader& Body, TQuorvixClient* Engine);

    // Makes the 32 x 32 JPEG thumbnail of a picture file; set by the
    // application (the engine draws no pictures). Empty: no thumbnails.
    static std::function<bool(const QString& Source, const QString& JpegFile)> MakeThumbnail;
    // The text whose MD5 names a file: full name, size and last-write time.
    static QString FileHashValue(const QString& FileName);

    void StopAndFree() override;
    TBlockingTCPClient* GetLink() override;

protected:
    void ReceiveCompleted() override;

private:
    TPtoPFileTransmitter(const QString& PeerLogin, TQuorvixClient* Engine, bool IsReceiver,
                         std::unique_ptr<QFile> Stream, int64_t Size, uint32_t OppositeID,
                         std::unique_ptr<QFile> StateStream);
    static TPtoPFileTransmitter* FindFile(uint32_t AID, const QString& Login);
    void MakeThumbnailFile();
    void SendRequest();
    void LinkConnected();
    void LinkRead();
    void DispatchLinkFrame(uint8_t Code, TPacketReader& Body);
    void AdoptNegotiation(TPacketReader Body);
    void StartMove();
    void Finish();

    std::shared_ptr<TBlockingTCPClient> fLink;
    std::vector<std::weak_ptr<TQuorvixPtoPBox>> fLinkBoxes;  // channels relaying through fLink
    QByteArray fLinkBuffer;
};

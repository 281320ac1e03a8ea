#pragma once
// An offline file moved between the client and an offline-file server: the
// sending side uploads a file for its receivers (offer 0x97, acceptance
// 0x98), the receiving side downloads one that the server offers.
#include "engine/transfer/ResponsionStreamTransmitter.h"

class TQuorvixClient;

class TLeaveFileTransmitter : public TResponsionStreamTransmitter {
public:
    // Sender: full local path. Receiver: the offered name (base name only)
    // until the owner sets the full local path before AcceptFile.
    QString FileName;
    QString Receivers;  // sender: logins separated by carriage returns
    int Tag = 0;
    std::function<void(TLeaveFileTransmitter* Sender, int Tag)> OnCompleted;
    std::function<void(TLeaveFileTransmitter* Sender, int Tag, int Value, double Fraction)> OnProgressChanged;
    std::function<void(TLeaveFileTransmitter* Sender, int Speed)> OnSpeedChanged;

    // Opens FileName (an error reaches the caller, nothing is sent) and
    // sends the upload offer at once.
    static std::shared_ptr<TLeaveFileTransmitter> Create(TBlockingTCPClient* Client, const QString& FileName,
                                                         const QString& Receivers);
    // A server's download offer: creates the receiver on Client and raises
    // the engine's OnGettedLeaveFileRequest.
    static std::shared_ptr<TLeaveFileTransmitter> ProcessOffer(TBlockingTCPClient* Client, TQuorvixClient* Engine,
                                                               TPacketReader& body);
    static void ProcessAccept(TPacketReader& body);

    // Creates (or empties) FileName and sends the acceptance.
    void AcceptFile();
    // Receiver: FileName; a file there whose size differs from Size is deleted.
    QString GetLocalFileName() const;

    TLeaveFileTransmitter(TBlockingTCPClient* client, bool isReceiver, std::unique_ptr<QFile> stream, int64_t size,
                          int32_t oppositeID);

protected:
    void SendPacket(const QByteArray& frame) override;
    void DoCompleted() override;
    void DoProgress(int Value, double Fraction) override;
    void DoSpeed(int Speed) override;
};

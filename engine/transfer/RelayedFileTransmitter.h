#pragma once
// A small file carried through the messaging server over the engine's own
// connection: offered by name and size, accepted by the receiver, then moved
// in chunks. The relayed file and the team face differ only in their command
// codes and the folder a received file lands in.
#include "engine/transfer/ResponsionStreamTransmitter.h"

class TRelayedFileTransmitter : public TResponsionStreamTransmitter {
public:
    // Sender: the full local path. Receiver: the offered name, base name only.
    QString FileName;
    // Receiver: the folder the file lands in (with a trailing '/').
    QString Folder;
    std::function<void(TRelayedFileTransmitter* Sender)> OnCompleted;

    // Receiver: the full local name of the file. It is chosen when the offer
    // is taken and never names a file that was there before.
    QString GetLocalFileName() const { return fLocalFileName; }

protected:
    TRelayedFileTransmitter(uint8_t offerCode, uint8_t acceptCode, TBlockingTCPClient* client, bool isReceiver,
                            std::unique_ptr<QFile> stream, int64_t size, int32_t oppositeID);

    // Opens the file, registers and sends the offer.
    template <class T>
    static std::shared_ptr<T> Send(TBlockingTCPClient* client, const QString& fileName);
    // Takes an offer: creates the receiver and answers with the acceptance,
    // or returns null when the offer is ignored (already here, unusable name).
    template <class T>
    static std::shared_ptr<T> Receive(TBlockingTCPClient* client, const QString& folder, TPacketReader& body,
                                      std::function<void(TRelayedFileTransmitter*)> completed);
    template <class T>
    static void Accept(TPacketReader& body);

    void SendPacket(const QByteArray& frame) override;
    void DoCompleted() override;
    void DoProgress(int, double) override {}
    void DoSpeed(int) override {}
    bool FinishReceived(QString& reason) override;

    uint8_t fOfferCode;
    uint8_t fAcceptCode;
    QString fLocalFileName;
    QString fPartFileName;
};

// A file the server pushes (offer 0x24, acceptance 0x25); received files
// land in the DownloadFiles folder.
class TFileTransmitter : public TRelayedFileTransmitter {
public:
    static std::shared_ptr<TFileTransmitter> Create(TBlockingTCPClient* Client, const QString& FileName);
    static std::shared_ptr<TFileTransmitter> ProcessOffer(TBlockingTCPClient* Client, const QString& Folder,
                                                          TPacketReader& body,
                                                          std::function<void(TRelayedFileTransmitter*)> CompletedHandler);
    static void ProcessAccept(TPacketReader& body);

    TFileTransmitter(TBlockingTCPClient* client, bool isReceiver, std::unique_ptr<QFile> stream, int64_t size,
                     int32_t oppositeID);
};

// A custom face of team chat (offer 0x84, acceptance 0x85); received faces
// land in the ReceivedFaces folder.
class TTeamFaceTransmitter : public TRelayedFileTransmitter {
public:
    static std::shared_ptr<TTeamFaceTransmitter> Create(TBlockingTCPClient* Client, const QString& FileName);
    static std::shared_ptr<TTeamFaceTransmitter> ProcessOffer(TBlockingTCPClient* Client, const QString& Folder,
                                                              TPacketReader& body,
                                                              std::function<void(TRelayedFileTransmitter*)> CompletedHandler);
    static void ProcessAccept(TPacketReader& body);
    // The face request 0x86: the face's file name to the end of the frame.
    static void SendTeamFaceRequest(TBlockingTCPClient& Client, const QString& FileName);

    TTeamFaceTransmitter(TBlockingTCPClient* client, bool isReceiver, std::unique_ptr<QFile> stream, int64_t size,
                         int32_t oppositeID);
};

#pragma once
// Head images through the messaging server (offer 0x11, answer 0x12): the
// user's own upload, and contacts' images the server pushes, which land in
// the HeadImages folder named by their MD5.
#include "engine/transfer/ResponsionStreamTransmitter.h"

class THeadImageTransmitter : public TResponsionStreamTransmitter {
public:
    static constexpr int64_t MaxImageSize = 51200;

    // The login that owns the head image.
    QString FileName;
    uint8_t FileType = 0;  // 0 JPG, 1 GIF, 2 BMP
    QString HashValue;     // lower-case hex MD5 of the image
    // Receiver: the HeadImages folder (with a trailing '/').
    QString Folder;
    std::function<void(THeadImageTransmitter* Sender)> OnCompleted;

    // Uploads the image of LoginName. Throws "头像仅支持 BMP/GIF/JPG 格式的文件"
    // for another extension and "图片大小不允许超过50K" above 51200 bytes.
    static std::shared_ptr<THeadImageTransmitter> Create(TBlockingTCPClient* Client, const QString& LoginName,
                                                         const QString& SourceFile);
    // Takes an offer; null when it is ignored (already here, unknown type).
    static std::shared_ptr<THeadImageTransmitter> ProcessOffer(TBlockingTCPClient* Client, const QString& Folder,
                                                               TPacketReader& body,
                                                               std::function<void(THeadImageTransmitter*)> CompletedHandler);
    static void ProcessAnswer(TPacketReader& body);

    // Folder + hash + ".JPG"/".GIF"/".BMP"; empty for another type. A file
    // there whose contents do not match the hash is deleted.
    static QString LocalFileName(const QString& Folder, const QString& HashValue, uint8_t FileType);
    QString GetLocalFileName() const { return LocalFileName(Folder, HashValue, FileType); }

    THeadImageTransmitter(TBlockingTCPClient* client, bool isReceiver, std::unique_ptr<QFile> stream, int64_t size,
                          int32_t oppositeID);

protected:
    void SendPacket(const QByteArray& frame) override;
    void DoCompleted() override;
    void DoProgress(int, double) override {}
    void DoSpeed(int) override {}
    bool FinishReceived(QString& reason) override;

private:
    QString fPartFileName;
};

#pragma once
// The network favourites of a user: "Extensions/<user>/GXBookMarks.htm" below
// the installation root, carried to and from the favourites service as a zlib
// stream. A download replaces the local file only with a whole, checked
// stream; an upload sends the compressed file as one multipart part.
#include <QObject>
#include <QString>

class TWebRequest;

// The service address for a user, or empty when no favourites host is known.
QString FavoritesDownloadAddress(const QString& root, const QString& userId);
QString FavoritesUploadAddress(const QString& root, const QString& userId, const QString& flag);
QString BookmarkFileOf(const QString& root, const QString& userId);

class TFavFileTransfer : public QObject {
    Q_OBJECT
public:
    enum TDirection { Download, Upload };
    // root: the installation root with a trailing "/".
    TFavFileTransfer(TDirection direction, const QString& root, const QString& userId, int flag = 0,
                     QObject* parent = nullptr);
    ~TFavFileTransfer() override;

    void Start();
    TDirection Direction() const { return fDirection; }
    const QString& UserID() const { return fUserID; }
    bool IsRunning() const { return fRunning; }

signals:
    // Once per Start; userId names whose favourites these were.
    void Done(TFavFileTransfer* transfer, bool ok, const QString& userId);

private:
    void StartDownload();
    void StartUpload();
    void DownloadReceived(const QByteArray& body);
    void Finish(bool ok);

    TDirection fDirection;
    QString fRoot, fUserID;
    int fFlag;
    TWebRequest* fRequest = nullptr;
    bool fRunning = false;
};

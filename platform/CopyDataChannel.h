#pragma once
// Copy-data messages between the programs of the suite, in place of window
// classes, FindWindow and WM_COPYDATA.
//
// A program's main window listens on one local socket named after its window
// class and the user id, in the user's runtime folder (mode 0700), so no other
// user can take the name or read what passes (passwords do).
//
// Frame on the wire: code (32-bit little-endian), length (32-bit little-endian),
// then `length` bytes: the text in CP936 followed by one NUL. A receiver trusts
// the length, cuts the text at the first NUL and drops a peer whose frame is
// larger than MaxFrameBytes.
//
// Sending is asynchronous and keeps the order of the sends to one receiver;
// call Flush() before the program exits so that nothing queued is lost.
// Everything here is for the main thread.
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

class TCopyDataChannel : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxFrameBytes = 64 * 1024;

    explicit TCopyDataChannel(QObject* parent = nullptr);
    ~TCopyDataChannel() override;

    // Full path of the socket for a window class of the current user.
    static QString ServerPath(const QString& windowClass);

    // Starts listening as windowClass. A socket file left by a dead program is
    // removed only when removeStale is set: pass it only while holding the
    // program's instance lock, or two starting programs could each remove the
    // other's fresh socket. Fails (with *error) when a live program listens.
    bool Listen(const QString& windowClass, bool removeStale, QString* error = nullptr);
    // Stops listening and removes the socket file.
    void Close();
    bool IsListening() const;
    QString WindowClass() const { return fClass; }

    // "Is there a window of this class": a program listens under that name.
    static bool Exists(const QString& windowClass);

    // Queues one message to the program listening as windowClass. Returns false
    // when nobody listens (nothing is sent). The text must not hold a NUL.
    static bool Send(const QString& windowClass, int code, const QString& text);
    // Writes out everything queued by Send, waiting at most timeoutMs.
    // Returns true when all of it left the process.
    static bool Flush(int timeoutMs = 3000);
    // Closes the connections Send opened (call Flush first). Not from a
    // handler of one of those connections.
    static void CloseSenders();

    // One frame as it goes on the wire.
    static QByteArray EncodeFrame(int code, const QString& text);

signals:
    // A complete message arrived; text is already decoded from CP936.
    void CopyDataReceived(int code, const QString& text);
    // A peer sent a malformed frame and was disconnected.
    void PeerDropped(const QString& reason);

private:
    void AcceptConnections();
    void ReadFrom(QLocalSocket* socket);

    QLocalServer* fServer = nullptr;
    QString fClass;
    QHash<QLocalSocket*, QByteArray> fBuffers;
};

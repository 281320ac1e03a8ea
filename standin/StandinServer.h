#pragma once
// The stand-in messaging server: accepts client connections on loopback,
// greets each with the hello (its RSA public key and mode), answers the
// heartbeat, takes the client's session key, and logs every frame it
// receives and sends at debug level (category "qx.standin"). Each client
// command has one handler, registered with SetHandler, so the server side of
// a command is added in one place.
#include <QVariant>  // complete before QHostAddress, which clang otherwise instantiates QList<QVariant> against
#include <QHostAddress>
#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QTcpServer;
class TPacketReader;
class TStandinSession;

Q_DECLARE_LOGGING_CATEGORY(lcStandin)

class TStandinServer : public QObject {
    Q_OBJECT
public:
    using THandler = std::function<void(TStandinSession& session, TPacketReader& body)>;

    // dataFolder: where the server keeps its files (accounts, uploads).
    explicit TStandinServer(const QString& dataFolder = QString(), QObject* parent = nullptr);
    ~TStandinServer() override;

    // Listens on address:port; port 0 picks a free one (see Port()).
    bool Listen(quint16 port = 0, const QHostAddress& address = QHostAddress::LocalHost);
    quint16 Port() const;
    QString ErrorString() const;

    const QString& DataFolder() const { return fDataFolder; }
    // The server's key pair as hex texts; the public half goes out in the hello.
    const QString& PrivateExponent() const { return fD; }
    const QString& Modulus() const { return fN; }
    const QString& PublicExponent() const { return fE; }
    // Mode byte of the hello: 0 normal, any other value enterprise.
    uint8_t Mode = 0;
    // Fault tests: a silent server takes frames but sends nothing at all.
    bool Silent = false;

    void SetHandler(uint8_t code, THandler handler);
    const THandler& Handler(uint8_t code) const { return fHandlers[code]; }

    const std::vector<TStandinSession*>& Sessions() const { return fSessions; }
    // Fires after a session has taken a complete frame (tests wait on it).
    std::function<void(TStandinSession& session, uint8_t code)> OnFrameHandled;

private:
    void Accept();
    void SendHello(TStandinSession& session);
    void InstallBaseHandlers();

    QString fDataFolder;
    QTcpServer* fListener;
    QString fD, fN, fE;
    std::array<THandler, 256> fHandlers;
    std::vector<TStandinSession*> fSessions;
};

#pragma once
// The stand-in file-relay server: each peer-to-peer file transfer opens a
// link to it. The first frame on a link is 0x02 with the user's login and,
// from our clients, the 4-byte id of the transfer the link serves; every
// later frame names its addressee in its first field (a short login) and is
// forwarded to the addressee's link of the same transfer with that field
// rewritten to the sender's login. Frames for a link not yet there wait for
// it. For fault tests a share of a command's frames can be dropped or damaged.
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <cstdint>
#include <list>
#include <optional>

class QTcpServer;
class QTcpSocket;

class TFileRelayServer : public QObject {
    Q_OBJECT
public:
    explicit TFileRelayServer(QObject* parent = nullptr);
    ~TFileRelayServer() override;

    bool Listen(quint16 port = 0, const QHostAddress& address = QHostAddress::LocalHost);
    quint16 Port() const;
    QString Address() const { return fAddress; }

    // Drops about percent of the frames of a command (a fixed random sequence).
    void SetDropPercent(uint8_t code, int percent);
    // Flips the last byte of the next count frames of a command it forwards
    // (data damaged on the way, its frame intact).
    void DamageNext(uint8_t code, int count = 1) { fDamage.insert(code, count); }
    int Forwarded(uint8_t code) const { return fForwarded.value(code); }
    int Dropped(uint8_t code) const { return fDropped.value(code); }
    int LinkCount() const { return int(fLinks.size()); }

private:
    struct Link {
        QTcpSocket* Socket = nullptr;
        QByteArray Buffer;
        QString Login;  // empty until the 0x02
        std::optional<uint32_t> Transfer;
    };
    struct Pending {
        QString Addressee;
        std::optional<uint32_t> Transfer;
        QByteArray Frame;
    };
    void Accept();
    void Read(Link& link);
    void Handle(Link& link, uint8_t code, const char* body, int size);
    Link* Target(const QString& login, const std::optional<uint32_t>& transfer, const Link* from);
    void Send(Link& to, const QByteArray& frame);

    QTcpServer* fListener;
    QString fAddress;
    std::list<Link> fLinks;
    std::list<Pending> fPending;
    QHash<uint8_t, int> fDropPercent;
    QHash<uint8_t, int> fForwarded;
    QHash<uint8_t, int> fDropped;
    QHash<uint8_t, int> fDamage;
    uint32_t fRandom = 12345;
};

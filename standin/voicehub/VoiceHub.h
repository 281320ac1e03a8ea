#pragma once
// One room voice port of the stand-in server: every member who hears a
// speaker, and the speaker, link to the speaker's port. Each 0xD6 frame that
// arrives on a link goes to every other link on the port, never back to the
// link it came on; other frames are dropped. A frame length below the header
// puts the stream out of step, so that link is closed.
#include <QHostAddress>
#include <QObject>
#include <list>

class QTcpServer;
class QTcpSocket;

class TVoiceHub : public QObject {
    Q_OBJECT
public:
    explicit TVoiceHub(QObject* parent = nullptr);
    ~TVoiceHub() override;

    bool Listen(quint16 port, const QHostAddress& address = QHostAddress::LocalHost);
    quint16 Port() const;

    int LinkCount() const { return int(fLinks.size()); }
    int Forwarded() const { return fForwarded; }

private:
    struct Link {
        QTcpSocket* Socket = nullptr;
        QByteArray Buffer;
    };
    void Accept();
    void Read(Link& link);

    QTcpServer* fListener;
    std::list<Link> fLinks;
    int fForwarded = 0;
};

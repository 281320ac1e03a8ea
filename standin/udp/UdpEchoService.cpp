/*
 * Answers address queries on one UDP socket. Each datagram read is checked, and only a lone
 * AddressQuery byte from an IPv4 sender gets a reply, sent back to the sender's address and port;
 * fAnswered counts the replies.
 */
#include "UdpEchoService.h"

#include "engine/p2p/PeerPacketCodes.h"

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtEndian>

TUdpEchoService::TUdpEchoService(QObject* parent) : QObject(parent), fSocket(new QUdpSocket(this))
{
    connect(fSocket, &QUdpSocket::readyRead, this, &TUdpEchoService::ReadPending);
}

bool TUdpEchoService::Bind(quint16 port, const QHostAddress& address) { return fSocket->bind(address, port); }

quint16 TUdpEchoService::Port() const { return fSocket->localPort(); }

void TUdpEchoService::ReadPending()
{
    while (fSocket->hasPendingDatagrams()) {
        const QNetworkDatagram d = fSocket->receiveDatagram();
        const QByteArray data = d.data();
        if (data.size() != 1 || uint8_t(data[0]) != QxPeer::AddressQuery)
            continue;
        bool ok = false;
        const quint32 ip = d.senderAddress().toIPv4Address(&ok);
        if (!ok)
            continue;
        // Reply layout, 7 bytes: the ObservedAddress code, the IPv4 address in network order, then
        // the port low byte first.
        QByteArray answer(7, '\0');
        answer[0] = char(QxPeer::ObservedAddress);
        qToBigEndian(ip, answer.data() + 1);  // network order
        qToLittleEndian(quint16(d.senderPort()), answer.data() + 5);
        fSocket->writeDatagram(answer, d.senderAddress(), quint16(d.senderPort()));
        ++fAnswered;
    }
}

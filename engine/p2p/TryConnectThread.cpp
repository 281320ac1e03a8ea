/*
 * Sets up and runs a channel's TCP connection attempts. The constructor copies the login, RSA key,
 * timings and proxy settings from the engine and puts first an address that another channel to the
 * same peer already reached. Execute walks every address and port pair until one is adopted. Each
 * TryOne builds a fresh client: its OnConnect sends the handshake, OnRead passes whole frames to
 * the channel, and OnDisconnect reports to it. The attempt under way sits in fCurrent under
 * fCurrentLock, so DropCurrent and Current can reach it from other threads.
 */
#include "TryConnectThread.h"

#include "engine/core/QuorvixClient.h"
#include "engine/net/BlockingTCPClient.h"
#include "engine/p2p/PeerPacketCodes.h"
#include "engine/p2p/QuorvixPtoPBox.h"
#include "engine/protocol/PacketWriter.h"

#include <QStringList>

TTryConnectThread::TTryConnectThread(const std::shared_ptr<TQuorvixPtoPBox>& box) : fBox(box)
{
    TQuorvixClient* client = box->Client;
    fOwnLogin = client->LoginName();
    fExponent = client->RSAPublicExponent();
    fModulus = client->RSAModulus();
    const Timing& t = client->Times();
    fWaitStep = t.HandshakeWaitStep;
    fWaitSteps = t.HandshakeWaitSteps;
    fConnectTimeout = int(t.PeerConnectTimeout);
    TProxy* proxy = client->Proxy();
    fProxyType = proxy->ProxyType();
    fProxyAddress = proxy->Address();
    fProxyPort = proxy->Port();
    fProxyUser = proxy->Username();
    fProxyPassword = proxy->Password();
    fProxyDomain = proxy->Domain();
    Addresses = box->PeerAddresses;
    Ports = box->PeerPorts;
    // A link that another channel to the same peer already reached is the
    // likeliest to work again.
    for (const auto& entry : client->PtoPBoxes) {
        const auto& other = entry.Object;
        if (other.get() == box.get() || other->PeerLogin.compare(box->PeerLogin, Qt::CaseInsensitive) != 0)
            continue;
        if (other->GetLinkMode() == TQuorvixPtoPBox::lmOutgoingTCP && other->TCPLink) {
            Addresses = other->TCPLink->ServerAddress() + QLatin1Char(',') + Addresses;
            Ports.prepend(uint16_t(other->TCPLink->ServerPort()));
            break;
        }
    }
}

// The pointer is copied under the lock and disconnected outside it. A link the channel has already
// adopted is left open.
void TTryConnectThread::DropCurrent()
{
    std::shared_ptr<TBlockingTCPClient> current;
    {
        std::lock_guard<std::mutex> guard(fCurrentLock);
        current = fCurrent;
    }
    if (current && !fBox->OwnsTCPLink(current.get()))
        current->Disconnect();
}

std::shared_ptr<TBlockingTCPClient> TTryConnectThread::Current()
{
    std::lock_guard<std::mutex> guard(fCurrentLock);
    return fCurrent;
}

void TTryConnectThread::Execute()
{
    for (const QString& address : Addresses.split(QLatin1Char(','))) {
        // Skips empty entries, such as one left by a trailing comma.
        if (address.trimmed().isEmpty())
            continue;
        for (uint16_t port : Ports) {
            // Checked before each attempt: an outgoing TCP link won by any path ends the search.
            if (Terminated() || fBox->Destroying() || fBox->GetLinkMode() == TQuorvixPtoPBox::lmOutgoingTCP)
                return;
            if (port == 0)
                continue;
            if (TryOne(address, port))
                return;
        }
    }
}

bool TTryConnectThread::TryOne(const QString& address, uint16_t port)
{
    auto link = std::make_shared<TBlockingTCPClient>();
    link->SetServerAddress(address);
    link->SetServerPort(port);
    // Only a contact's chat channel asks for synchronized events, matching its main-thread
    // delivery.
    link->SynchronizeEvents = fBox->IsUserBox;
    link->Timing.ConnectTimeoutMs = fConnectTimeout;
    // A single try, so a dead candidate costs at most the connect timeout.
    link->Timing.ConnectTries = 1;
    if (fProxyType != ptNone) {
        link->Proxy()->SetProxyType(fProxyType);
        link->Proxy()->SetAddress(fProxyAddress);
        link->Proxy()->SetPort(fProxyPort);
        link->Proxy()->SetUsername(fProxyUser);
        link->Proxy()->SetPassword(fProxyPassword);
        link->Proxy()->SetDomain(fProxyDomain);
    }
    const std::weak_ptr<TQuorvixPtoPBox> weakBox = fBox;
    // The handshake goes out from this thread as soon as the connection stands.
    const uint32_t target = fBox->RemoteBoxId.load(), own = fBox->BoxId;
    const QString login = fOwnLogin, e = fExponent, n = fModulus;
    link->OnConnect = [target, own, login, e, n](TBlockingTCPClient* sender) {
        try {
            TPacketWriter w(QxPeer::TCPHandshake);
            w.WriteShortText(login, "login").WriteCardinal(target).WriteCardinal(own);
            w.WriteShortText(e, "exponent").WriteShortText(n, "modulus");
            sender->SendBuffer(w.Frame().constData(), w.Length());
        } catch (const std::exception&) {
            // an oversized key cannot be sent; the wait below then times out
        }
    };
    link->OnRead = [weakBox](TBlockingTCPClient* sender, TBlockingTCPClientRecvThread* conn, int) {
        const auto box = weakBox.lock();
        if (!box || box->Destroying()) {
            // With the channel gone or ending, the buffered bytes are thrown away unread.
            conn->BufferedCount = 0;
            return;
        }
        QByteArray bytes(conn->BufferedCount, Qt::Uninitialized);
        conn->PeekData(bytes.data(), 0, conn->BufferedCount);
        // Only whole frames are taken; a partial one waits for the next receive.
        int used = 0;
        while (bytes.size() - used >= 3) {
            // Each frame's length, counted from its first byte, is in bytes 1 and 2, low byte
            // first, as a signed 16-bit value. Bytes 10 00 give a 16-byte frame; with 10 bytes
            // buffered, nothing is taken yet. A length under 3, which includes any value above
            // 32767 because it reads as negative, cannot advance the loop.
            const int len = int(int16_t(uint8_t(bytes[used + 1]) | (uint8_t(bytes[used + 2]) << 8)));
            if (len < 3) {
                used = int(bytes.size());
                sender->Disconnect();  // out of step: nothing behind it can be read
                break;
            }
            if (len > bytes.size() - used)
                break;
            used += len;
        }
        QByteArray frames = bytes.left(used);
        if (used > 0) {
            QByteArray discard(used, Qt::Uninitialized);
            conn->ReadData(discard.data(), 0, used);
        }
        // Called even when no whole frame was taken, with an empty array.
        box->ProcessTCPClientData(sender, frames);
    };
    link->OnDisconnect = [weakBox](TBlockingTCPClient* sender) {
        if (const auto box = weakBox.lock())
            box->TCPLinkDisconnected(sender);
    };
    {
        std::lock_guard<std::mutex> guard(fCurrentLock);
        fCurrent = link;
    }
    bool adopted = false;
    try {
        // Through the user's proxy only: a proxy that fails is not bypassed.
        link->Connect(true);
        // The wait lasts at most fWaitSteps times fWaitStep. It ends early when the link drops,
        // when the channel adopts it, or when a false Sleep ends it.
        for (int step = 0; step < fWaitSteps && link->Connected(); ++step) {
            if (fBox->OwnsTCPLink(link.get()) || fBox->GetLinkMode() == TQuorvixPtoPBox::lmOutgoingTCP)
                break;
            if (!Sleep(fWaitStep))
                break;
        }
        adopted = fBox->OwnsTCPLink(link.get());
    } catch (const std::exception&) {
        adopted = false;
    }
    {
        // Cleared before retiring, so DropCurrent no longer sees this link.
        std::lock_guard<std::mutex> guard(fCurrentLock);
        fCurrent.reset();
    }
    // The main thread may be inside this link's OnDisconnect right now (its
    // end was reported there): the link is let go of there, not here.
    if (!adopted)
        TQuorvixPtoPBox::RetireLink(std::move(link));
    // Also true when the channel reached outgoing TCP some other way, which stops Execute.
    return adopted || fBox->GetLinkMode() == TQuorvixPtoPBox::lmOutgoingTCP;
}

// TQuorvixPtoPBox: creation, registry, negotiation through the server, link
// selection, supervision and the send path.
#include "QuorvixPtoPBox.h"

#include "engine/core/QuorvixClient.h"
#include "engine/model/ContactModel.h"
#include "engine/model/QuorvixUser.h"
#include "engine/net/BlockingTCPClient.h"
#include "engine/net/BlockingTCPServer.h"
#include "engine/net/BlockingUDPSocket.h"
#include "engine/net/QuorvixSocket.h"
#include "engine/net/RecvThread.h"
#include "engine/p2p/PeerPacketCodes.h"
#include "engine/p2p/TryConnectThread.h"
#include "engine/protocol/PacketReader.h"
#include "engine/protocol/PacketWriter.h"
#include "platform/MainThread.h"
#include "platform/TickCount.h"

#include <QCoreApplication>

#include <QThread>
#include <QTimer>
#include <QtDebug>
#include <cstring>

namespace {

QString DefaultLocalAddresses()
{
    QString list;
    GetLocalIPList(list);
    return list;
}

// Relayed packets start with the peer's login and our box id, then IsNew and,
// for an answer, the id of the peer's box.
void WriteNegotiationHead(TPacketWriter& w, const TQuorvixPtoPBox& box)
{
    w.WriteShortText(box.PeerLogin, "login").WriteCardinal(box.BoxId);
    w.WriteFlag(box.IsInitiator, "IsNew");
    if (!box.IsInitiator)
        w.WriteCardinal(box.RemoteBoxId.load(), "target box id");
}

void WriteIPv4(TPacketWriter& w, const QString& address)
{
    uint32_t addr = 0;
    TextToIPv4(address, addr);
    w.WriteBytes(reinterpret_cast<const char*>(&addr), 4, "address");
}

QString ReadIPv4(TPacketReader& r)
{
    const QByteArray bytes = r.ReadBytes(4);
    uint32_t addr = 0;
    std::memcpy(&addr, bytes.constData(), 4);
    return IPv4ToText(addr);
}

}  // namespace

std::function<QString()> TQuorvixPtoPBox::LocalAddressList = DefaultLocalAddresses;

// ---- Creation and destruction ----

std::shared_ptr<TQuorvixPtoPBox> TQuorvixPtoPBox::Create(const QString& PeerLogin, TQuorvixClient* Client,
                                                         bool IsInitiator, bool IsUserBox,
                                                         TBlockingTCPClient* RelayLink)
{
    std::shared_ptr<TQuorvixPtoPBox> box(new TQuorvixPtoPBox());
    box->fRelayLink = RelayLink;
    // Ids are tick counts made unique among the engine's live channels.
    uint32_t id = TickCount();
    while (Client->PtoPBoxes.Contains(QString::number(id))) {
        QThread::msleep(Client->Times().BoxIdRetryDelay);
        id = TickCount();
    }
    box->BoxId = id;
    Client->PtoPBoxes.Add(QString::number(id), box);
    box->Client = Client;
    // A channel to oneself never negotiates and has no peer.
    if (PeerLogin.compare(Client->LoginName(), Qt::CaseInsensitive) == 0)
        return box;
    box->PeerLogin = PeerLogin;
    box->IsInitiator = IsInitiator;
    box->IsUserBox = IsUserBox;
    box->ServerHost = Client->ServerAddress();
    box->UDPBasePort = int(Client->ServerUDPPort());
    box->LastKeepAlive = TickCount();
    if (IsUserBox)
        box->TakeUserSlot();
    if (IsInitiator)
        box->SendConnectRequest();
    return box;
}

TQuorvixPtoPBox::~TQuorvixPtoPBox()
{
    *fAlive = false;
    if (!fDestroying) {
        // The registry let go without Destroy (the engine is going): no
        // engine calls any more, only the links end.
        fDestroying = true;
        StopTryConnect();
        CloseUDP();
        if (AcceptedLink && AcceptedLink->Box == this)
            AcceptedLink->Box = nullptr;
        fTCPLinkRaw = nullptr;
        RetireLink(std::move(TCPLink));
    }
}

void TQuorvixPtoPBox::Destroy()
{
    if (fDestroying.exchange(true))
        return;
    const auto keep = shared_from_this();
    if (Client)
        Client->PtoPBoxes.Remove(QString::number(BoxId));
    SetLinkMode(lmRelay);
    if (AcceptedLink) {
        if (AcceptedLink->Box == this)
            AcceptedLink->Box = nullptr;
        AcceptedLink = nullptr;
    }
    CloseUDP();
    // The connect thread holds the channel, so it never reads a freed one;
    // it is told to stop and its connection under way is ended.
    StopTryConnect();
    // Its receive thread may be inside OnRead: the link is closed (and that
    // thread joined) before its handlers go.
    fTCPLinkRaw = nullptr;
    RetireLink(std::move(TCPLink));
    OnLinkChange = nullptr;
}

void TQuorvixPtoPBox::TakeUserSlot()
{
    if (!Client || PeerLogin.isEmpty())
        return;
    const auto user = Client->Model().GetUser(PeerLogin, false);
    if (!user)
        return;
    const auto self = shared_from_this();
    if (user->PtoPBox && user->PtoPBox != self) {
        OnLinkChange = std::move(user->PtoPBox->OnLinkChange);
        user->PtoPBox->OnLinkChange = nullptr;
    }
    user->PtoPBox = self;
}

std::shared_ptr<TQuorvixPtoPBox> TQuorvixPtoPBox::FindBox(TQuorvixClient* Client, uint32_t RemoteBoxId,
                                                          const QString& PeerLogin)
{
    for (const auto& entry : Client->PtoPBoxes)
        if (entry.Object->RemoteBoxId == RemoteBoxId &&
            entry.Object->PeerLogin.compare(PeerLogin, Qt::CaseInsensitive) == 0)
            return entry.Object;
    return nullptr;
}

std::shared_ptr<TQuorvixPtoPBox> TQuorvixPtoPBox::FindById(TQuorvixClient* Client, uint32_t BoxId)
{
    return Client->PtoPBoxes.Find(QString::number(BoxId));
}

uint32_t TQuorvixPtoPBox::Age() const { return TickElapsed(BoxId, TickCount()); }

// ---- Link selection and sending ----

void TQuorvixPtoPBox::SetLinkMode(uint8_t Mode)
{
    {
        std::lock_guard<std::recursive_mutex> guard(fLock);
        fLinkMode = Mode;
    }
    LinkChanged();
}

void TQuorvixPtoPBox::LinkChanged()
{
    {
        std::lock_guard<std::recursive_mutex> guard(fLock);
        if (IsUserBox && fLinkMode != lmRelay)
            Probe();
    }
    // A link may change on a connect attempt's receive thread; the event
    // reaches its handler on the main thread, like every engine event, and
    // not at all once the channel is being taken down there.
    if (IsMainThread()) {
        if (OnLinkChange)
            OnLinkChange(this);
        return;
    }
    PostToMainThread([weak = weak_from_this()] {
        const auto box = weak.lock();
        if (box && !box->Destroying() && box->OnLinkChange)
            box->OnLinkChange(box.get());
    });
}

void TQuorvixPtoPBox::RetireLink(std::shared_ptr<TBlockingTCPClient> Link)
{
    if (!Link)
        return;
    auto retire = [Link] {
        Link->OnDisconnect = nullptr;
        Link->OnConnect = nullptr;
        // Closing waits for the receive thread, so OnRead is idle once it returns.
        Link->Disconnect();
        Link->OnRead = nullptr;
    };
    if (IsMainThread() || !QCoreApplication::instance())
        retire();
    else
        PostToMainThread(std::move(retire));
}

void TQuorvixPtoPBox::Probe()
{
    // Spread over the next second by timers rather than sleeping in the lock:
    // the main thread keeps running and other threads never wait on it.
    ProbeToken = QString::number(TickCount());
    if (!Client)
        return;
    const std::weak_ptr<TQuorvixPtoPBox> weak = weak_from_this();
    const uint32_t pause = Client->Times().ProbePause;
    for (int i = 1; i <= Client->Times().ProbeSends; ++i) {
        QTimer::singleShot(int(pause) * i, Client, [weak] {
            const auto box = weak.lock();
            if (!box || box->Destroying() || box->GetLinkMode() == lmRelay)
                return;
            try {
                TPacketWriter w(QxPeer::Probe);
                w.WriteShortText(box->ProbeToken, "token");
                box->SendData(w);
            } catch (const std::exception&) {
            }
        });
    }
}

void TQuorvixPtoPBox::SendData(const TPacketWriter& Frame) { SendData(Frame.Frame().constData(), Frame.Length()); }

void TQuorvixPtoPBox::SendData(const void* Buffer, int Len)
{
    if (fDestroying || !Client)
        return;
    try {
        switch (fLinkMode.load()) {
        case lmRelay:
            if (fRelayLink)
                fRelayLink->SendBuffer(Buffer, Len);
            else
                Client->ServerConnection().SendBuffer(Buffer, Len);
            break;
        case lmAcceptedTCP:
            if (AcceptedLink)
                AcceptedLink->SendBuffer(Buffer, Len);
            break;
        case lmOutgoingTCP:
            if (TCPLink)
                TCPLink->SendBuffer(Buffer, Len);
            break;
        case lmUDP: {
            // The stream's sender and the receive thread's acknowledgements
            // come here while the main thread may close the socket.
            std::lock_guard<std::mutex> guard(fUDPLock);
            if (UDPSocket) {
                if (UDPSocket->Connected())
                    UDPSocket->Send(Buffer, Len);
                else
                    UDPSocket->SendTo(Buffer, Len, fUDPPeerAddress, fUDPPeerPort);
            }
            break;
        }
        }
    } catch (const std::exception&) {
        // A failed link shows through its close callback or a missing acknowledgement.
    }
}

void TQuorvixPtoPBox::SendFrames(const QByteArrayView* Frames, int Count)
{
    if (fDestroying || !Client)
        return;
    if (fLinkMode.load() != lmUDP) {
        for (int i = 0; i < Count; ++i)
            SendData(Frames[i].data(), int(Frames[i].size()));
        return;
    }
    try {
        std::lock_guard<std::mutex> guard(fUDPLock);
        if (UDPSocket)
            UDPSocket->SendBatch(Frames, Count, fUDPPeerAddress, fUDPPeerPort);
    } catch (const std::exception&) {
        // Lost datagrams show as missing acknowledgements.
    }
}

void TQuorvixPtoPBox::KeepAlive()
{
    if (fDestroying || !Client || PeerLogin.isEmpty())
        return;
    const Timing& t = Client->Times();
    if (fLinkMode == lmRelay) {
        const uint32_t age = Age();
        if (age > t.NegotiationWindow)
            return;
        try {
            const bool udp = bool(UDPLink());
            if (age >= t.UDPOfferFrom && udp && !UDPOfferSent)
                SendUDPOffer();
            else if (age > t.AddressQueryFrom && udp && (ObservedAddress.trimmed().isEmpty() || ObservedPort == 0))
                QueryObservedAddress();
        } catch (const std::exception&) {
        }
        return;
    }
    if (TickElapsed(LastKeepAlive, TickCount()) >= t.PeerKeepAliveInterval) {
        TPacketWriter w(QxPeer::KeepAlive);
        w.WriteCardinal(RemoteBoxId.load()).WriteCardinal(BoxId);
        SendData(w);
        LastKeepAlive = TickCount();
    }
}

// ---- Negotiation ----

void TQuorvixPtoPBox::SendRelayed(const TPacketWriter& Frame)
{
    // Negotiation always goes through the server, whatever the link.
    try {
        if (fRelayLink)
            fRelayLink->SendBuffer(Frame.Frame().constData(), Frame.Length());
        else
            Client->SendFrame(Frame);
    } catch (const std::exception&) {
    }
}

void TQuorvixPtoPBox::SendConnectRequest()
{
    if (!Client || PeerLogin.isEmpty() || Client->Listeners.IsEmpty())
        return;
    QStringList addresses = LocalAddressList().split(QLatin1Char(','), Qt::SkipEmptyParts);
    // The address that reaches the server is the likeliest to reach the peer.
    const QString local = fRelayLink ? fRelayLink->LocalAddress() : Client->ServerConnection().LocalAddress();
    const qsizetype at = addresses.indexOf(local);
    if (at > 0)
        addresses.move(at, 0);
    TPacketWriter w(QxPeer::ConnectRequest);
    WriteNegotiationHead(w, *this);
    w.WriteShortText(addresses.join(QLatin1Char(',')), "addresses");
    w.WriteByte(uint8_t(Client->Listeners.Count()), "port count");
    for (const auto& entry : Client->Listeners) {
        // A listener opened on port 0 is known by the port it got.
        const int port = entry.Object->Port() ? entry.Object->Port() : entry.Key.toInt();
        w.WriteWord(uint16_t(port), "port");
    }
    w.WriteFlag(IsUserBox, "user box");
    SendRelayed(w);
}

std::shared_ptr<TQuorvixPtoPBox> TQuorvixPtoPBox::FindOrCreate(TQuorvixClient* Client, const QString& Login,
                                                               uint32_t SenderId, bool IsNew, uint32_t TargetId,
                                                               bool UserBox)
{
    int opened = 0;
    for (const auto& entry : Client->PtoPBoxes) {
        const auto& box = entry.Object;
        if (box->PeerLogin.compare(Login, Qt::CaseInsensitive) != 0 || box->Destroying())
            continue;
        if (IsNew ? box->RemoteBoxId == SenderId : box->BoxId == TargetId)
            return box;
        if (!box->IsInitiator)
            ++opened;
    }
    if (!IsNew)
        return nullptr;  // an answer for a channel that is gone
    // Only contacts open channels to us, and no flood of them: an unknown
    // login talks through the server, as its messages do.
    const TContactModel& model = Client->Model();
    if (opened >= MaxChannelsPerPeer || model.Blacklist.Contains(Login) ||
        !(model.Friends.Contains(Login) || model.Strangers.Contains(Login)))
        return nullptr;
    return Create(Login, Client, false, UserBox);
}

void TQuorvixPtoPBox::ProcessConnectRequest(TPacketReader& Body, TQuorvixClient* Client)
{
    const QString login = Body.ReadShortText();
    const uint32_t sender = Body.ReadCardinal();
    const bool isNew = Body.ReadFlag();
    const uint32_t target = isNew ? 0 : Body.ReadCardinal();
    const QString addresses = Body.ReadShortText();
    const int count = Body.ReadByte();
    QVector<uint16_t> ports;
    for (int i = 0; i < count; ++i)
        ports << Body.ReadWord();
    const bool userBox = Body.ReadFlag();
    if (login.compare(Client->LoginName(), Qt::CaseInsensitive) == 0)
        return;
    const auto box = FindOrCreate(Client, login, sender, isNew, target, userBox);
    if (!box || box->PeerLogin.isEmpty())
        return;
    box->RemoteBoxId = sender;
    box->PeerAddresses = addresses;
    box->PeerPorts = ports;
    if (userBox)
        box->TakeUserSlot();
    if (isNew)
        box->SendConnectRequest();
    box->StartTryConnect();
    if (!isNew && box->GetLinkMode() == lmRelay && !box->Destroying())
        box->OpenUDP();
}

void TQuorvixPtoPBox::ProcessUDPOffer(TPacketReader& Body, TQuorvixClient* Client)
{
    const QString login = Body.ReadShortText();
    const uint32_t sender = Body.ReadCardinal();
    const bool isNew = Body.ReadFlag();
    const uint32_t target = isNew ? 0 : Body.ReadCardinal();
    const QString addresses = Body.ReadShortText();
    const int udpPort = Body.ReadWord();
    const QString publicAddress = ReadIPv4(Body);
    const int publicPort = Body.ReadWord();
    const bool userBox = Body.ReadFlag();
    if (login.compare(Client->LoginName(), Qt::CaseInsensitive) == 0)
        return;
    const auto box = FindOrCreate(Client, login, sender, isNew, target, userBox);
    if (!box || box->PeerLogin.isEmpty())
        return;
    box->RemoteBoxId = sender;
    if (box->ObservedAddress.isEmpty() || box->ObservedPort <= 0) {
        box->OpenUDP();
        box->QueryObservedAddress();
    }
    box->PeerAddresses = addresses;
    box->PeerObservedAddress = publicAddress;
    box->PeerObservedPort = publicPort;
    box->PeerUDPPort = udpPort;
    if (userBox)
        box->TakeUserSlot();
    if (!isNew)
        box->PunchUDP();
}

void TQuorvixPtoPBox::ProcessPunchRequest(TPacketReader& Body, TQuorvixClient* Client)
{
    const QString login = Body.ReadShortText();
    const uint32_t target = Body.ReadCardinal();
    const uint32_t sender = Body.ReadCardinal();
    const auto box = FindById(Client, target);
    if (!box || box->Destroying() || box->PeerLogin.compare(login, Qt::CaseInsensitive) != 0)
        return;
    box->RemoteBoxId = sender;
    // A link already confirmed needs no more hellos: late bursts would only
    // crowd out its first frames at the peer.
    if (box->GetLinkMode() != lmRelay)
        return;
    box->PunchUDP();
}

void TQuorvixPtoPBox::ProcessUDPConfirm(TPacketReader& Body, TQuorvixClient* Client)
{
    const QString login = Body.ReadShortText();
    const uint32_t target = Body.ReadCardinal();
    Body.ReadCardinal();  // the sender's id: the hello already told us
    const QString address = ReadIPv4(Body);
    const int port = Body.ReadWord();
    const QString e = Body.ReadShortText();
    const QString n = Body.ReadShortText();
    const auto box = FindById(Client, target);
    if (!box || box->Destroying() || box->PeerLogin.compare(login, Qt::CaseInsensitive) != 0 ||
        box->GetLinkMode() != lmRelay || !box->UDPLink())
        return;
    box->PeerRSAModulus = n;
    box->PeerRSAExponent = e;
    {
        std::lock_guard<std::mutex> guard(box->fUDPLock);
        if (!box->UDPSocket)
            return;
        try {
            box->UDPSocket->Connect(address, port);
        } catch (const std::exception&) {
            return;  // no path to the confirmed endpoint: stay on the relay
        }
        box->fUDPPeerAddress = address;
        box->fUDPPeerPort = port;
    }
    box->PeerLinkAddress = address;
    box->PeerLinkPort = port;
    box->SetLinkMode(lmUDP);
    box->LastKeepAlive = 0;
    box->KeepAlive();
}

void TQuorvixPtoPBox::StartTryConnect()
{
    if (fLinkMode == lmOutgoingTCP || fDestroying || !Client)
        return;
    if (fTryThread && !fTryThread->Finished())
        return;  // one attempt at a time; it reads the candidates it was given
    auto thread = std::make_shared<TTryConnectThread>(shared_from_this());
    TTryConnectThread* raw = thread.get();
    const std::weak_ptr<TQuorvixPtoPBox> weak = weak_from_this();
    thread->OnTerminate = [weak, raw] {
        if (const auto box = weak.lock())
            if (box->fTryThread.get() == raw)
                box->fTryThread.reset();
    };
    fTryThread = thread;
    thread->Start();
}

void TQuorvixPtoPBox::StopTryConnect()
{
    if (!fTryThread)
        return;
    fTryThread->Terminate();
    fTryThread->DropCurrent();
}

void TQuorvixPtoPBox::OpenUDP()
{
    if (UDPLink() || !Client)
        return;
    ObservedAddress.clear();
    ObservedPort = 0;
    auto socket = std::make_shared<TBlockingUDPSocket>();
    socket->SynchronizeEvents = IsUserBox;
    if (!IsUserBox) {
        // A stream channel has a window of blocks in flight: a burst of them
        // must fit the kernel's buffers, or it is lost and sent again, and
        // its equal-sized blocks and acknowledgements pass the kernel in runs.
        // The datagrams themselves stay as large as on any channel.
        socket->MaxDatagramSize = socket->RecvBufferSize();
        socket->CoalesceDatagrams = true;
        socket->SetRecvBufferSize(StreamSocketBuffer);
        socket->SetSendBufferSize(StreamSocketBuffer);
    }
    const std::weak_ptr<TQuorvixPtoPBox> weak = weak_from_this();
    TBlockingUDPSocket* raw = socket.get();
    socket->OnOpen = [weak](TBlockingUDPSocket*) {
        if (const auto box = weak.lock()) {
            box->ObservedAddress.clear();
            box->ObservedPort = 0;
            if (box->IsInitiator)
                box->QueryObservedAddress();
        }
    };
    socket->OnClose = [weak, raw](TBlockingUDPSocket*) {
        if (const auto box = weak.lock())
            if (box->OwnsUDPSocket(raw) && box->GetLinkMode() == lmUDP && !box->Destroying())
                box->SetLinkMode(lmRelay);
    };
    socket->OnRead = [weak, raw](TBlockingUDPSocket*, const TBlockingUDPSocketRevcBuf& buffer, int count,
                                 const QString& from, int fromPort) {
        if (const auto box = weak.lock())
            box->ReceiveUDPData(raw, buffer.data(), count, from, fromPort);
    };
    TProxy* proxy = Client->Proxy();
    if (proxy->ProxyType() == ptSocks5) {
        socket->Proxy()->SetProxyType(ptSocks5);
        socket->Proxy()->SetAddress(proxy->Address());
        socket->Proxy()->SetPort(proxy->Port());
        socket->Proxy()->SetUsername(proxy->Username());
        socket->Proxy()->SetPassword(proxy->Password());
    }
    // The socket is the channel's before it opens: OnOpen asks for the address.
    {
        std::lock_guard<std::mutex> guard(fUDPLock);
        UDPSocket = socket;
    }
    const auto drop = [this, raw] {
        std::lock_guard<std::mutex> guard(fUDPLock);
        if (UDPSocket.get() == raw)
            UDPSocket.reset();
    };
    for (int i = 1; i <= 100; ++i) {
        try {
            socket->Open(UDPBasePort + i);
            return;
        } catch (const TBindUDPPortFailException&) {
            continue;
        } catch (...) {
            drop();
            throw;
        }
    }
    drop();
}

void TQuorvixPtoPBox::CloseUDP()
{
    // Handshakes on an outgoing and an accepted link can end the UDP attempt
    // at the same time on two receive threads: exactly one of them takes the
    // socket and closes it. The handlers stay: the receive thread may be
    // running one right now, and Close waits for that thread; what it hands
    // in from now on is dropped, as the socket is no longer the channel's.
    std::shared_ptr<TBlockingUDPSocket> socket;
    {
        std::lock_guard<std::mutex> guard(fUDPLock);
        socket = std::move(UDPSocket);
        fUDPPeerAddress.clear();
        fUDPPeerPort = 0;
    }
    if (!socket)
        return;
    socket->OnClose = nullptr;
    socket->OnOpen = nullptr;
    try {
        socket->Close();
    } catch (...) {
    }
}

std::shared_ptr<TBlockingUDPSocket> TQuorvixPtoPBox::UDPLink() const
{
    std::lock_guard<std::mutex> guard(fUDPLock);
    return UDPSocket;
}

bool TQuorvixPtoPBox::OwnsUDPSocket(const TBlockingUDPSocket* Socket) const
{
    std::lock_guard<std::mutex> guard(fUDPLock);
    return Socket && UDPSocket.get() == Socket;
}

bool TQuorvixPtoPBox::IsUDPLinkPeer(const QString& Address, int Port) const
{
    std::lock_guard<std::mutex> guard(fUDPLock);
    return Port == fUDPPeerPort && Address == fUDPPeerAddress;
}

void TQuorvixPtoPBox::SendUDP(const void* Buffer, int Len, const QString& Host, int Port)
{
    std::lock_guard<std::mutex> guard(fUDPLock);
    if (UDPSocket)
        UDPSocket->SendTo(Buffer, Len, Host, Port);
}

void TQuorvixPtoPBox::QueryObservedAddress()
{
    if (!ObservedAddress.isEmpty() && ObservedPort > 0) {
        SendUDPOffer();
        return;
    }
    const char query = char(QxPeer::AddressQuery);
    try {
        SendUDP(&query, 1, ServerHost, UDPBasePort);
    } catch (const std::exception&) {
    }
}

void TQuorvixPtoPBox::SendUDPOffer()
{
    const auto socket = UDPLink();
    if (UDPOfferSent || !socket || !Client || PeerLogin.isEmpty())
        return;
    TPacketWriter w(QxPeer::UDPOffer);
    WriteNegotiationHead(w, *this);
    w.WriteShortText(LocalAddressList(), "addresses");
    w.WriteWord(uint16_t(socket->LocalPort()), "local UDP port");
    WriteIPv4(w, ObservedAddress);
    w.WriteWord(uint16_t(ObservedPort), "public port");
    w.WriteFlag(IsUserBox, "user box");
    UDPOfferSent = true;
    SendRelayed(w);
}

void TQuorvixPtoPBox::PunchUDP()
{
    if (!UDPLink())
        return;
    const QStringList addresses = PeerAddresses.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& a : addresses)
        SendUDPHello(a, PeerUDPPort);
    // Without a NAT the public endpoint is one of those just greeted.
    if (PeerObservedPort != PeerUDPPort || !addresses.contains(PeerObservedAddress))
        SendUDPHello(PeerObservedAddress, PeerObservedPort);
    SendPunchRequest();
}

void TQuorvixPtoPBox::SendPunchRequest()
{
    if (PunchRequests >= 2 || !Client)
        return;
    ++PunchRequests;
    TPacketWriter w(QxPeer::PunchRequest);
    w.WriteShortText(PeerLogin, "login").WriteCardinal(RemoteBoxId.load()).WriteCardinal(BoxId);
    SendRelayed(w);
}

void TQuorvixPtoPBox::SendUDPConfirm(const QString& Address, int Port)
{
    if (UDPConfirmSent || !Client)
        return;
    UDPConfirmSent = true;
    TPacketWriter w(QxPeer::UDPConfirm);
    w.WriteShortText(PeerLogin, "login").WriteCardinal(RemoteBoxId.load()).WriteCardinal(BoxId);
    WriteIPv4(w, Address);
    w.WriteWord(uint16_t(Port), "port");
    w.WriteShortText(Client->RSAPublicExponent(), "exponent").WriteShortText(Client->RSAModulus(), "modulus");
    SendRelayed(w);
}

void TQuorvixPtoPBox::SendUDPHello(const QString& Host, int Port)
{
    if (!UDPLink() || !Client || Host.trimmed().isEmpty() || Port <= 0)
        return;
    TPacketWriter w(QxPeer::UDPHello);
    w.WriteShortText(Client->LoginName(), "login").WriteCardinal(RemoteBoxId.load()).WriteCardinal(BoxId);
    WriteIPv4(w, Host);
    w.WriteWord(uint16_t(Port), "port");
    // The hello has no length field.
    const QByteArray datagram = w.Frame().left(1) + w.Frame().mid(TPacketWriter::HeaderLength);
    const Timing& t = Client->Times();
    for (int i = 0; i < t.UDPHelloSends && UDPLink(); ++i) {
        try {
            SendUDP(datagram.constData(), int(datagram.size()), Host, Port);
        } catch (const std::exception&) {
        }
        QThread::msleep(t.UDPHelloPause);
    }
}

bool TQuorvixPtoPBox::IsPeerEndpoint(const QString& Address, int Port) const
{
    if (fLinkMode == lmUDP)
        return Address == PeerLinkAddress && Port == PeerLinkPort;
    if (Address == PeerObservedAddress && Port == PeerObservedPort)
        return true;
    return Port == PeerUDPPort && PeerAddresses.split(QLatin1Char(',')).contains(Address);
}

// ---- The contact's channel ----

std::shared_ptr<TQuorvixPtoPBox> TQuorvixUser::GetPtoPBox()
{
    if (!PtoPBox || PtoPBox->Destroying()) {
        if (!Client)
            return nullptr;
        PtoPBox.reset();
        const auto box = TQuorvixPtoPBox::Create(LoginName, Client, true, true);
        // Creation put the channel in the engine's record of the login; this
        // record may be another one (a copy a view holds).
        if (!PtoPBox)
            PtoPBox = box;
    }
    return PtoPBox;
}

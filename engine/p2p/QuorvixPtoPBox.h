#pragma once
// The channel between this messenger and one other user. It sends over the
// best link it has: a direct UDP path, a TCP connection this side opened or
// accepted, or, always available, the server connection that relays. It
// starts on the relay and negotiates direct links through the server in the
// background; a direct link that fails falls back to the relay.
//
// A contact's chat channel (IsUserBox) delivers on the main thread; channels
// of the stream, voice and video transmitters deliver their link frames on
// their receive threads, while UDP negotiation datagrams still go to the main
// thread, which owns the negotiation state.
// Channels are shared: the engine's PtoPBoxes registry and the contact's record
// hold them; Destroy() ends every link and thread, and a destroyed channel
// sends nothing.
#include <QByteArray>
#include <QString>
#include <QVector>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class TBlockingTCPClient;
class TBlockingTCPServer;
class TBlockingUDPSocket;
class TPacketReader;
class TPacketWriter;
class TQuorvixClient;
class TRecvThread;
class TTryConnectThread;

class TQuorvixPtoPBox : public std::enable_shared_from_this<TQuorvixPtoPBox> {
public:
    enum : uint8_t { lmRelay = 0, lmAcceptedTCP = 1, lmOutgoingTCP = 2, lmUDP = 3 };
    // Kernel buffers of a stream channel's UDP socket (bytes each way).
    static constexpr int StreamSocketBuffer = 256 * 1024;
    // Live channels one contact may have opened to us at once (its chat and
    // its transfers); each holds sockets and a connect thread.
    static constexpr int MaxChannelsPerPeer = 16;

    // Registers the channel in the engine's PtoPBoxes under its BoxId. A user
    // box takes the contact's channel slot; an initiator starts negotiating.
    // RelayLink: the server connection for the relay (the engine's when null).
    static std::shared_ptr<TQuorvixPtoPBox> Create(const QString& PeerLogin, TQuorvixClient* Client,
                                                   bool IsInitiator, bool IsUserBox,
                                                   TBlockingTCPClient* RelayLink = nullptr);
    ~TQuorvixPtoPBox();
    TQuorvixPtoPBox(const TQuorvixPtoPBox&) = delete;
    TQuorvixPtoPBox& operator=(const TQuorvixPtoPBox&) = delete;

    // Leaves the registry, falls back to the relay (OnLinkChange fires once
    // more), closes every link and waits for the connect thread to end.
    // Main thread; a second call does nothing.
    void Destroy();

    uint32_t BoxId = 0;
    std::atomic<uint32_t> RemoteBoxId{0};
    bool IsInitiator = false;
    bool IsUserBox = false;
    uint8_t GetLinkMode() const { return fLinkMode.load(); }
    QString PeerLinkAddress;
    int PeerLinkPort = 0;
    QString PeerLogin;
    QString PeerRSAModulus;
    QString PeerRSAExponent;
    QString ProbeToken;
    QString PeerProbeToken;
    QString ServerHost;
    int UDPBasePort = 0;
    QString PeerAddresses;
    QVector<uint16_t> PeerPorts;
    QString ObservedAddress;
    int ObservedPort = 0;
    QString PeerObservedAddress;
    int PeerObservedPort = 0;
    int PeerUDPPort = 0;
    TQuorvixClient* Client = nullptr;  // not owned; null for a channel to oneself
    TRecvThread* AcceptedLink = nullptr;  // not owned
    // Read and replaced under the UDP lock (UDPLink()): datagrams of a stream
    // channel arrive, and its blocks go out, on other threads than the main one.
    std::shared_ptr<TBlockingUDPSocket> UDPSocket;
    std::shared_ptr<TBlockingTCPClient> TCPLink;
    // Any thread: the connection is the adopted outgoing link.
    bool OwnsTCPLink(const TBlockingTCPClient* Link) const { return Link && fTCPLinkRaw.load() == Link; }
    bool Destroying() const { return fDestroying.load(); }
    bool UDPOfferSent = false;
    bool UDPConfirmSent = false;
    // Where the peer's confirmed hello came from: its UDP socket.
    QString HelloAddress;
    int HelloPort = 0;
    int PunchRequests = 0;
    uint32_t LastKeepAlive = 0;
    // Fired after every SetLinkMode (Sender: the channel).
    std::function<void(TQuorvixPtoPBox* Sender)> OnLinkChange;

    // Guards link changes, chat frame sends and the fast stream's block sends;
    // re-entrant for the thread that holds it.
    std::recursive_mutex& Lock() { return fLock; }

    void SetLinkMode(uint8_t Mode);
    // Falls back to the relay without a probe or OnLinkChange; the direct
    // link stays open (a message that went unacknowledged on it).
    void ForceRelay() { fLinkMode = lmRelay; }
    // One frame over the current link; errors are swallowed.
    void SendData(const void* Buffer, int Len);
    void SendData(const TPacketWriter& Frame);
    // Frames each in a datagram of its own on a UDP link, in as few system
    // calls as the kernel allows; on the other links one after another.
    void SendFrames(const QByteArrayView* Frames, int Count);
    // One supervision step: negotiation while young, keep-alive on direct links.
    void KeepAlive();

    // The first live channel of the engine to PeerLogin whose RemoteBoxId is the id.
    static std::shared_ptr<TQuorvixPtoPBox> FindBox(TQuorvixClient* Client, uint32_t RemoteBoxId,
                                                    const QString& PeerLogin);
    // The channel registered under BoxId, or null.
    static std::shared_ptr<TQuorvixPtoPBox> FindById(TQuorvixClient* Client, uint32_t BoxId);

    // Relayed negotiation packets from the server (or a file-relay server).
    static void ProcessConnectRequest(TPacketReader& Body, TQuorvixClient* Client);
    static void ProcessUDPOffer(TPacketReader& Body, TQuorvixClient* Client);
    static void ProcessPunchRequest(TPacketReader& Body, TQuorvixClient* Client);
    static void ProcessUDPConfirm(TPacketReader& Body, TQuorvixClient* Client);

    // ---- Chat packets the channel builds ----
    // Queues a one-to-one message as pending, raises OnSendedMessage and sends it.
    void SendChatMessage(const QString& Font, const QString& Text);
    void SendChatFrame(const QString& Font, const QString& Text, double Time, uint32_t MessageId);
    void SendChatAck(const QString& Login, uint32_t MessageId);
    void SendInputting(bool Typing);
    void SendShakeWindow();

    // ---- The engine's peer listener ----
    // Binds the accept path of a listener of the engine (main listener).
    static void AttachListener(TQuorvixClient* Client, TBlockingTCPServer& Listener);

    // Handlers of the stream, voice and video packets that arrive on a direct
    // link (0x41, 0x42, 0x4C, 0x52, 0x53), registered by their transmitters.
    using TPeerPacketHandler = std::function<void(TQuorvixPtoPBox& Box, TPacketReader& Body, bool ViaUDP)>;
    static void SetPeerPacketHandler(uint8_t Code, TPeerPacketHandler Handler);

    // The machine's own addresses offered to peers, "," separated; the
    // machine's interfaces unless replaced (tests keep to loopback).
    static std::function<QString()> LocalAddressList;

    // Datagrams and frames handed in by the links (public for the connect
    // thread and the listener binding). ProcessUDPData: main thread.
    void ProcessUDPData(const char* Data, int Count, const QString& FromAddress, int FromPort);
    void ProcessTCPClientData(TBlockingTCPClient* Link, const QByteArray& Frames);

private:
    friend class TTryConnectThread;
    TQuorvixPtoPBox() = default;

    void SendRelayed(const TPacketWriter& Frame);
    void SendConnectRequest();
    void SendUDPOffer();
    void SendPunchRequest();
    void SendUDPConfirm(const QString& Address, int Port);
    void SendUDPHello(const QString& Host, int Port);
    void SendTCPHandshake(TBlockingTCPClient* Link);
    void StartTryConnect();
    void StopTryConnect();
    void OpenUDP();
    void CloseUDP();
    // The UDP socket (null when closed), taken under the UDP lock.
    std::shared_ptr<TBlockingUDPSocket> UDPLink() const;
    bool OwnsUDPSocket(const TBlockingUDPSocket* Socket) const;
    // Any thread: the endpoint is the confirmed UDP link's peer.
    bool IsUDPLinkPeer(const QString& Address, int Port) const;
    // One datagram through the UDP socket, if there is one.
    void SendUDP(const void* Buffer, int Len, const QString& Host, int Port);
    // A datagram from the socket's receive thread (or the main thread for a
    // contact's channel): link frames of the stream, voice and video are
    // handled where they arrive, the rest goes to the main thread.
    void ReceiveUDPData(const TBlockingUDPSocket* Socket, const char* Data, int Count, const QString& FromAddress,
                        int FromPort);
    void QueryObservedAddress();
    void PunchUDP();
    void Probe();
    void TakeUserSlot();
    bool IsPeerEndpoint(const QString& Address, int Port) const;
    // Dispatch of one frame body from a direct link; false when the code is
    // not one this link carries.
    bool DispatchLinkFrame(uint8_t Code, TPacketReader& Body, bool ViaUDP);
    void ProcessHandshakeReply(TBlockingTCPClient* Link, TPacketReader& Body);
    // Probe and OnLinkChange after the mode changed.
    void LinkChanged();
    // Lets go of a direct connection the channel does not use: its handlers
    // are dropped and it is closed on the main thread, where its OnDisconnect
    // runs, so no other thread frees a handler while it runs.
    static void RetireLink(std::shared_ptr<TBlockingTCPClient> Link);
    void TCPLinkDisconnected(TBlockingTCPClient* Link);
    void ProcessKeepAlive(TPacketReader& Body, bool ViaUDP, const QString& FromAddress, int FromPort);
    static void ProcessAcceptedFrame(TQuorvixClient* Client, TRecvThread* Conn, uint8_t Code, TPacketReader& Body);
    static void ProcessTCPHandshake(TQuorvixClient* Client, TRecvThread* Conn, TPacketReader& Body);
    static void AcceptedLinkClosed(TQuorvixClient* Client, TRecvThread* Conn);
    static std::shared_ptr<TQuorvixPtoPBox> FindOrCreate(TQuorvixClient* Client, const QString& Login,
                                                         uint32_t SenderId, bool IsNew, uint32_t TargetId,
                                                         bool UserBox);
    uint32_t Age() const;

    std::atomic<uint8_t> fLinkMode{lmRelay};
    std::atomic<bool> fDestroying{false};
    std::atomic<const TBlockingTCPClient*> fTCPLinkRaw{nullptr};
    std::recursive_mutex fLock;
    // Guards UDPSocket and the UDP link's peer endpoint; held only for a send
    // or a swap, never while waiting.
    mutable std::mutex fUDPLock;
    QString fUDPPeerAddress;
    int fUDPPeerPort = 0;
    TBlockingTCPClient* fRelayLink = nullptr;
    std::shared_ptr<TTryConnectThread> fTryThread;
    int fProbesLeft = 0;
    std::shared_ptr<bool> fAlive = std::make_shared<bool>(true);
};

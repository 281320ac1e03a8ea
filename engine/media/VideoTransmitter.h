#pragma once
// A one-to-one video call: camera pictures shrunk to 320 x 240, encoded with
// Xvid by a sender thread, cut into fragments and sent over the call's own
// peer-to-peer channel; the receiver puts a frame together, decodes it and
// acknowledges it. A receiver that misses a fragment asks for a fresh start,
// and the sender begins again with a key frame numbered 0.
//
// Everything the threads share sits in one TCallState held by the transmitter
// and by its sender thread, so neither outlives what it uses; the encoder
// belongs to the sender thread alone (others only ask it to reset), the
// decoder and the reassembly to whoever holds the receive lock.
#include "engine/media/CallTransmitter.h"
#include "engine/media/XvidDecoder.h"

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class IVideoSource;
class TPacketWriter;
class TSendVideoThread;

class TVideoTransmitter : public TCallTransmitter {
public:
    static constexpr int MaxQueuedFrames = 5;
    static constexpr int MaxFrameBytes = 65535;   // what the frame length field holds
    static constexpr int RelayFrameBytes = 57600;  // encoded frame limit over the relay
    static constexpr int DataArea = 304132;

    struct TCallState {
        QPointer<TQuorvixClient> Client;
        QString LoginName;
        bool IsRequester = false;
        std::atomic<bool> Running{false};  // the call runs: frames are taken and sent
        std::atomic<bool> OwnDirect{false};
        std::atomic<bool> PeerDirect{false};

        // The video lock: queue, channel, and the sender's counters.
        std::mutex Lock;
        std::condition_variable FrameReady;
        std::deque<QImage> Queue;
        std::shared_ptr<TQuorvixPtoPBox> Box;
        std::atomic<uint32_t> FrameCounter{0};
        std::atomic<int64_t> LastAck{-1};
        std::atomic<bool> Stalled{false};
        std::atomic<int> StallCount{0};
        std::atomic<bool> ResyncPending{false};
        std::atomic<bool> EncoderResetPending{true};

        // The receive lock: decoder and reassembly.
        std::mutex RecvLock;
        std::unique_ptr<TXvidDecoder> Decoder;
        uint32_t AssemblingNumber = 0;
        int AssemblingLength = -1;  // -1: nothing being assembled
        int AssemblingReceived = 0;
        std::vector<bool> AssemblingFragments;
        QByteArray Assembly;
        int64_t LastReceived = -1;
        uint32_t LastResyncTick = 0;
        bool ResyncAsked = false;

        // The newest own picture waiting for the main thread; one hand-over at a time.
        std::mutex PreviewLock;
        QImage Preview;
        bool PreviewPosted = false;

        // Counters for the curious.
        std::atomic<int> FramesSent{0};
        std::atomic<int> FramesDecoded{0};
        std::atomic<int> LargestFrameReceived{0};
        std::atomic<int> ResyncRequests{0};

        std::shared_ptr<TQuorvixPtoPBox> Channel();
        uint8_t LinkMode();
        // Over the call's channel, or the server's relay when it has none.
        void Send(const TPacketWriter& Frame);
        TQuorvixClient* Engine = nullptr;  // valid while the call runs
        void ResetReceiver();  // under RecvLock
    };

    static std::shared_ptr<TVideoTransmitter> Create(const QString& ALoginName, bool AIsRequester,
                                                     TQuorvixClient* AClient);
    static std::shared_ptr<TVideoTransmitter> Find(TQuorvixClient* AClient, const QString& ALoginName);
    ~TVideoTransmitter() override;

    // The control that shows the own camera (the chat window's panel).
    static void SetVideoParent(QObject* AComponent);
    static QObject* VideoParent();
    // Fixed quantiser of the encoder (1..31); 0 lets the codec pick its default.
    static std::atomic<int> Quant;
    // Sees every frame a receiver put together, before it is decoded (receive thread).
    static std::function<void(const QString& ALoginName, const QByteArray& AFrame)> FrameTap;

    bool Capturing = false;
    const std::shared_ptr<TCallState>& State() const { return fState; }

    void SendVideoConnected();
    void StartCapture();
    void StopCapture();
    // One camera picture (any thread).
    void Grabbed(const QImage& APicture);

    static void ProcessVideoConnected(TPacketReader& Body, TQuorvixClient* Client);
    // From the server (Box null, main thread) or a direct link (its receive thread).
    static void ProcessVideoFragment(TPacketReader& Body, TQuorvixClient* Client, TQuorvixPtoPBox* Box);
    static void ProcessVideoAck(TPacketReader& Body, TQuorvixClient* Client, TQuorvixPtoPBox* Box);
    static void SendVideoAck(TCallState& State, uint32_t AFrameNumber);

protected:
    const TCodes& Codes() const override;
    void Linked() override;
    void Accepting() override;
    void ReleaseMedia() override;
    void ResponseAccepted() override;
    void FireRequestArrived() override;
    void FireRequestSent() override;
    void FireResponse(bool accepted) override;
    void FireCancel() override;
    void FireStop(bool isStopper) override;

private:
    TVideoTransmitter(const QString& ALoginName, bool AIsRequester, TQuorvixClient* AClient);
    void BecomeRunning();
    // Hands the own picture to the main thread for the window's preview.
    void ShowPreview(const QImage& APicture);
    void StartSender();
    // The call's state for a fragment or an acknowledgement, on any thread.
    static std::shared_ptr<TCallState> StateFor(TQuorvixClient* Client, const QString& Login, TQuorvixPtoPBox* Box);

    std::shared_ptr<TCallState> fState = std::make_shared<TCallState>();
    std::shared_ptr<TSendVideoThread> fSender;
    std::unique_ptr<IVideoSource> fCamera;
    QImage fCapture;  // the last camera picture at call size
};

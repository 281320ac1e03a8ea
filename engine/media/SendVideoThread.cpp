/*
 * Runs a call's video sender on its own thread. Execute first starts capture on the main thread,
 * then loops. Each round it checks how far acknowledgements lag behind sent frames, resets the
 * encoder when the call state asks or a stall lasts too long, waits for a queued picture, encodes
 * it, raises quantisation until the frame fits the link, and sends it as numbered fragments. The
 * call state's lock and FrameReady condition are shared with whoever queues pictures and with
 * Terminate, which uses them to wake every wait.
 */
#include "engine/media/SendVideoThread.h"

#include "engine/media/XvidEncoder.h"
#include "engine/p2p/QuorvixPtoPBox.h"
#include "engine/protocol/CommandCodes.h"
#include "engine/protocol/PacketWriter.h"
#include "platform/MainThread.h"

#include <QElapsedTimer>
#include <chrono>

// Plain statics, read by every sender thread.
int TSendVideoThread::FragmentPauseMs = 10;
int TSendVideoThread::FramePauseMs = 50;
int TSendVideoThread::CameraLinkWaitMs = 5000;

namespace {

// Stalled: this many frames went out without an acknowledgement.
constexpr int64_t kStallFrames = 20;
// Stalled rounds after which the sender starts afresh.
constexpr int kStallRounds = 100;

}  // namespace

TSendVideoThread::TSendVideoThread(std::shared_ptr<TVideoTransmitter::TCallState> state,
                                   std::function<bool()> startCapture)
    : fState(std::move(state)), fStartCapture(std::move(startCapture))
{
}

TSendVideoThread::~TSendVideoThread()
{
    Terminate();
    if (fThread.joinable())
        fThread.join();
}

void TSendVideoThread::Start() { fThread = std::thread([this] { Execute(); }); }

void TSendVideoThread::Terminate()
{
    fTerminated = true;
    // Notifying under the lock means a waiter cannot check the flag and then miss the wakeup.
    std::lock_guard<std::mutex> g(fState->Lock);
    fState->FrameReady.notify_all();
}

bool TSendVideoThread::Sleep(int ms)
{
    std::unique_lock<std::mutex> g(fState->Lock);
    // Waits on FrameReady, so Terminate cuts the pause short.
    fState->FrameReady.wait_for(g, std::chrono::milliseconds(ms), [this] { return fTerminated.load(); });
    return !fTerminated;
}

int TSendVideoThread::FrameLimit(uint8_t linkMode, bool ownDirect)
{
    // The full frame size is allowed only on a non-relay link with a direct own side; otherwise
    // the relay limit applies.
    return linkMode != TQuorvixPtoPBox::lmRelay && ownDirect ? TVideoTransmitter::MaxFrameBytes
                                                             : TVideoTransmitter::RelayFrameBytes;
}

int TSendVideoThread::FragmentSize(uint8_t linkMode) { return linkMode == TQuorvixPtoPBox::lmUDP ? 480 : 4096; }

// Builds a fresh encoder at the current quant and zeroes the counters, so the next frame is number
// 0 and a key frame. It also clears both pending flags and drops every queued picture.
void TSendVideoThread::ResetCodec(std::unique_ptr<TXvidEncoder>& encoder)
{
    std::lock_guard<std::mutex> g(fState->Lock);
    encoder = std::make_unique<TXvidEncoder>(TVideoTransmitter::Quant.load());
    fState->FrameCounter = 0;
    fState->LastAck = -1;
    fState->Stalled = false;
    fState->StallCount = 0;
    fState->ResyncPending = false;
    fState->EncoderResetPending = false;
    fState->Queue.clear();
}

bool TSendVideoThread::SendFragments(TVideoTransmitter::TCallState& state, const QByteArray& frame, uint32_t number, const std::atomic<bool>* terminated,
                                     int pauseMs)
{
    const int size = FragmentSize(state.LinkMode());
    // Rounds up. Example: a 1000-byte frame on UDP makes (1000+479)/480 = 3 fragments of 480, 480
    // and 40 bytes.
    const int count = int((frame.size() + size - 1) / size);
    // The fragment count and index must fit in one byte each, and the frame length must fit in a
    // 16-bit word.
    if (frame.isEmpty() || frame.size() > TVideoTransmitter::MaxFrameBytes || count > 255)
        return false;  // the fields could not describe it
    for (int index = 0; index < count; ++index) {
        // Checked before every fragment, so a resync request abandons the frame midway.
        if ((terminated && *terminated) || !state.Running || state.ResyncPending)
            return false;
        const int offset = index * size;
        const int len = int(qMin<qsizetype>(size, frame.size() - offset));
        TPacketWriter w(QxCmd::VideoFragment, len + 48);
        w.WriteShortText(state.LoginName, "login");
        w.WriteByte(state.OwnDirect ? 1 : 0, "direct link");
        w.WriteCardinal(number, "frame number").WriteByte(0, "reserved");
        w.WriteWord(uint16_t(frame.size()), "frame length");
        w.WriteByte(uint8_t(count), "fragment count").WriteByte(uint8_t(index), "fragment index");
        w.WriteBytes(frame.constData() + offset, len, "fragment");
        state.Send(w);
        // The pause falls only between fragments, not after the last one.
        if (pauseMs > 0 && index + 1 < count)
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
    return true;
}

void TSendVideoThread::Execute()
{
    auto& s = *fState;
    if (!s.Running)
        return;
    // The link is settled and capture started on the main thread; without a
    // camera this side sends nothing but still receives.
    bool capturing = false;
    // When capture cannot start, or the main-thread call does not run, the thread ends and this
    // side sends nothing.
    if (!RunOnMainThread([&] { capturing = fStartCapture && fStartCapture(); }, &fTerminated) || !capturing)
        return;
    std::unique_ptr<TXvidEncoder> encoder;
    while (!fTerminated) {
        if (!s.Running)
            return;
        try {
            // Frames sent but not yet acknowledged. Right after a reset, 0 minus -1 gives 1, so a
            // fresh start is never stalled.
            const int64_t behind = int64_t(s.FrameCounter.load()) - s.LastAck.load();
            if (behind >= kStallFrames && !s.Stalled) {
                s.Stalled = true;
                s.StallCount = 0;
            } else if (behind < kStallFrames && s.Stalled) {
                s.Stalled = false;
                s.StallCount = 0;
            }
            // A stall that lasts more than kStallRounds rounds starts afresh; until then each
            // stalled round is counted.
            if (!encoder || s.ResyncPending || s.EncoderResetPending || (s.Stalled && s.StallCount > kStallRounds))
                ResetCodec(encoder);
            else if (s.Stalled)
                ++s.StallCount;

            QImage picture;
            {
                std::unique_lock<std::mutex> g(s.Lock);
                // Wait for a picture rather than spin on an empty queue.
                s.FrameReady.wait_for(g, std::chrono::milliseconds(FramePauseMs),
                                      [&] { return fTerminated || !s.Queue.empty(); });
                if (fTerminated)
                    return;
                // With no picture the round ends, and stall tracking runs again on the next one.
                if (s.Queue.empty())
                    continue;
                picture = s.Queue.front();
                s.Queue.pop_front();
            }
            const uint8_t linkMode = s.LinkMode();
            const int limit = FrameLimit(linkMode, s.OwnDirect);
            // Frame 0 is always a key frame.
            const bool key = s.FrameCounter == 0;
            QByteArray frame = encoder->Encode(picture, TXvidEncoder::FrameBytes * 2, key);
            // A frame the length field cannot carry goes again as a key frame of
            // coarser quality, so that every frame can arrive whole.
            for (int quant = encoder->Quant() > 0 ? encoder->Quant() : 4; frame.size() > limit && quant < 31;) {
                ++quant;
                encoder = std::make_unique<TXvidEncoder>(quant);
                frame = encoder->Encode(picture, TXvidEncoder::FrameBytes * 2, true);
                s.FrameCounter = 0;  // the receiver starts again from this key frame
            }
            // A frame still too large at quant 31 is dropped.
            if (frame.isEmpty() || frame.size() > limit)
                continue;
            const uint32_t number = s.FrameCounter;
            if (SendFragments(s, frame, number, &fTerminated, FragmentPauseMs)) {
                // The counter advances only when no resync arrived during sending; otherwise the
                // next round resets the codec.
                if (!s.ResyncPending) {
                    ++s.FrameCounter;
                    ++s.FramesSent;
                }
            }
            if (!Sleep(FramePauseMs))
                return;
        } catch (...) {
            // After any exception, the next frame is sent as number 0, a key frame.
            s.FrameCounter = 0;
            s.LastAck = -1;
            s.Stalled = false;
            s.StallCount = 0;
        }
    }
}

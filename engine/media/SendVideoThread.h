#pragma once
// The sender of a video call: takes camera pictures from the call's queue,
// encodes them, cuts each encoded frame into fragments and sends them, and
// starts again from a key frame when the receiver asks for it or stops
// acknowledging. It owns the encoder; it holds the call's state, never the
// transmitter, so it may end after the transmitter is gone.
#include "engine/media/VideoTransmitter.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class TXvidEncoder;

class TSendVideoThread {
public:
    // StartCapture: runs on the main thread once the link is settled; false
    // when nothing will be captured (this side then sends no video).
    TSendVideoThread(std::shared_ptr<TVideoTransmitter::TCallState> state, std::function<bool()> startCapture);
    ~TSendVideoThread();  // asks the thread to end and waits for it

    void Start();
    void Terminate();
    bool Terminated() const { return fTerminated; }

    // Encoded frames of at most this many bytes go out in fragments of FragmentSize.
    static int FrameLimit(uint8_t linkMode, bool ownDirect);
    static int FragmentSize(uint8_t linkMode);
    // Sends one encoded frame as 0x52 fragments; false when it stopped early.
    static bool SendFragments(TVideoTransmitter::TCallState& state, const QByteArray& frame,
                              uint32_t number, const std::atomic<bool>* terminated, int pauseMs);
    static int FragmentPauseMs;
    static int FramePauseMs;
    static int CameraLinkWaitMs;

private:
    void Execute();
    void ResetCodec(std::unique_ptr<TXvidEncoder>& encoder);
    bool Sleep(int ms);  // false when told to end meanwhile

    std::shared_ptr<TVideoTransmitter::TCallState> fState;
    std::function<bool()> fStartCapture;
    std::atomic<bool> fTerminated{false};
    std::thread fThread;
};

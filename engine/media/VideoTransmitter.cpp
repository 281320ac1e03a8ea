/*
 * Runs the media of one video call. Once the call connects, it starts the camera, fits each
 * picture to the encoder's size, queues it for the sender thread and posts a preview to the main
 * thread. Incoming fragments are put together under the receive lock and decoded, and the picture
 * is handed to the main thread; each decoded frame is acknowledged, and a break in the sequence
 * gets a resync request. Receive threads find a call through a process-wide list of weak call
 * states. A state joins that list when the call starts running and leaves it on release or
 * destruction.
 */
#include "engine/media/VideoTransmitter.h"

#include "engine/media/MediaDevices.h"
#include "engine/media/SendVideoThread.h"
#include "engine/media/XvidDecoder.h"
#include "engine/media/XvidEncoder.h"
#include "engine/model/ContactModel.h"
#include "engine/p2p/QuorvixPtoPBox.h"
#include "engine/protocol/CommandCodes.h"
#include "engine/protocol/PacketReader.h"
#include "engine/protocol/PacketWriter.h"
#include "engine/settings/ClientSettings.h"
#include "platform/MainThread.h"
#include "platform/TickCount.h"
#include "platform/graphics/Stretch.h"

#include <QTimer>
#include <cstring>

std::atomic<int> TVideoTransmitter::Quant{0};
std::function<void(const QString&, const QByteArray&)> TVideoTransmitter::FrameTap;

namespace {

// An acknowledgement carrying this number asks the sender to start afresh instead of confirming a
// frame; ProcessVideoAck turns it into ResyncPending.
constexpr uint32_t kResyncRequest = 0xFFFFFFFF;
// Keeps a burst of stray fragments to one resync request per three seconds instead of one per
// fragment.
constexpr uint32_t kResyncSpacingMs = 3000;
constexpr int kAnswerPauseMs = 250;

// The QPointer becomes null when the control is destroyed, so VideoParent then returns null
// instead of a dangling pointer.
QPointer<QObject>& PreviewParent()
{
    static QPointer<QObject> parent;
    return parent;
}

// Calls whose frames may arrive, for the receive threads that cannot read the
// engine's lists.
struct TLiveStates {
    std::mutex Lock;
    std::vector<std::weak_ptr<TVideoTransmitter::TCallState>> States;
};

TLiveStates& Live()
{
    static TLiveStates live;
    return live;
}

// Expired entries are pruned on every add, so ended calls do not pile up in the list.
void AddLive(const std::shared_ptr<TVideoTransmitter::TCallState>& s)
{
    std::lock_guard<std::mutex> g(Live().Lock);
    auto& v = Live().States;
    v.erase(std::remove_if(v.begin(), v.end(), [](const auto& w) { return w.expired(); }), v.end());
    v.push_back(s);
}

// Matching by raw pointer lets the destructor remove its own state; expired entries go too.
void RemoveLive(const TVideoTransmitter::TCallState* s)
{
    std::lock_guard<std::mutex> g(Live().Lock);
    auto& v = Live().States;
    v.erase(std::remove_if(v.begin(), v.end(), [s](const auto& w) { return w.expired() || w.lock().get() == s; }),
            v.end());
}

}  // namespace

// ---- Call state ----

std::shared_ptr<TQuorvixPtoPBox> TVideoTransmitter::TCallState::Channel()
{
    std::lock_guard<std::mutex> g(Lock);
    return Box;
}

// With no box yet, the call counts as relayed.
uint8_t TVideoTransmitter::TCallState::LinkMode()
{
    const auto box = Channel();
    return box ? box->GetLinkMode() : uint8_t(TQuorvixPtoPBox::lmRelay);
}

// With no channel and the call not running or without an engine, the frame is dropped.
void TVideoTransmitter::TCallState::Send(const TPacketWriter& Frame)
{
    if (const auto box = Channel())
        box->SendData(Frame);
    else if (Running && Engine)
        Engine->SendFrame(Frame);
}

// LastReceived -1 means only a frame numbered 0 can be accepted next, because a fragment belongs
// only when LastReceived + 1 equals its number.
void TVideoTransmitter::TCallState::ResetReceiver()
{
    Decoder = std::make_unique<TXvidDecoder>();
    AssemblingLength = -1;
    AssemblingReceived = 0;
    AssemblingFragments.clear();
    LastReceived = -1;
}

// ---- Transmitter ----

TVideoTransmitter::TVideoTransmitter(const QString& ALoginName, bool AIsRequester, TQuorvixClient* AClient)
    : TCallTransmitter(ALoginName, AIsRequester, AClient)
{
    // Client is a QPointer so posted tasks can tell when the client is gone; Engine is the plain
    // pointer Send uses.
    fState->Client = AClient;
    fState->Engine = AClient;
    fState->LoginName = ALoginName;
    fState->IsRequester = AIsRequester;
    // The held picture stays black until the camera delivers one.
    fCapture = QImage(TXvidEncoder::Width, TXvidEncoder::Height, QImage::Format_BGR888);
    fCapture.fill(Qt::black);
}

TVideoTransmitter::~TVideoTransmitter()
{
    // Camera and sender go before the state leaves the live list; the state itself may still be
    // held by a posted task or a receive thread.
    fCamera.reset();
    fSender.reset();
    RemoveLive(fState.get());
}

const TCallTransmitter::TCodes& TVideoTransmitter::Codes() const
{
    static const TCodes codes{QxCmd::VideoRequest, QxCmd::VideoResponse, QxCmd::VideoRequestCancelled,
                              QxCmd::VideoStopped, QxCmd::VideoConnected, true};
    return codes;
}

std::shared_ptr<TVideoTransmitter> TVideoTransmitter::Create(const QString& ALoginName, bool AIsRequester,
                                                             TQuorvixClient* AClient)
{
    // Built with new because the constructor is private; it must be owned by a shared_ptr before
    // shared_from_this is used in timers and callbacks.
    std::shared_ptr<TVideoTransmitter> t(new TVideoTransmitter(ALoginName, AIsRequester, AClient));
    Register(t, !AIsRequester);
    if (AIsRequester)
        t->SendRequest();
    return t;
}

std::shared_ptr<TVideoTransmitter> TVideoTransmitter::Find(TQuorvixClient* AClient, const QString& ALoginName)
{
    // Only video transmitters are considered, logins are compared without case, and the first
    // match wins.
    for (const auto& c : AClient->VideoCalls)
        if (auto t = std::dynamic_pointer_cast<TVideoTransmitter>(c))
            if (t->LoginName.compare(ALoginName, Qt::CaseInsensitive) == 0)
                return t;
    return nullptr;
}

void TVideoTransmitter::SetVideoParent(QObject* AComponent) { PreviewParent() = AComponent; }
QObject* TVideoTransmitter::VideoParent() { return PreviewParent().data(); }

void TVideoTransmitter::FireRequestArrived() { Client->DoGettedVideoTransmiteRequest(LoginName); }
void TVideoTransmitter::FireRequestSent() { Client->DoSendedVideoTransmiteRequest(LoginName); }
void TVideoTransmitter::FireResponse(bool accepted) { Client->DoGettedVideoTransmiteResponse(LoginName, accepted); }
void TVideoTransmitter::FireCancel() { Client->DoGettedCancelVideoTransmite(LoginName); }
void TVideoTransmitter::FireStop(bool isStopper) { Client->DoGettedStopVideoTransmite(LoginName, isStopper); }

void TVideoTransmitter::BecomeRunning()
{
    {
        // The receiver is reset before Running is set and the state is listed, so a receive thread
        // that finds it through StateFor sees a fresh decoder and LastReceived -1.
        std::lock_guard<std::mutex> g(fState->RecvLock);
        fState->ResetReceiver();
    }
    fState->Running = true;
    AddLive(fState);
}

void TVideoTransmitter::ResponseAccepted() { BecomeRunning(); }

void TVideoTransmitter::Accepting()
{
    BecomeRunning();
    // The timer holds only a weak pointer, so it neither keeps the call alive nor connects a call
    // that has ended meanwhile.
    std::weak_ptr<TCallTransmitter> weak = shared_from_this();
    QTimer::singleShot(kAnswerPauseMs, Client, [weak] {
        if (const auto self = weak.lock(); self && !self->Destroyed())
            std::static_pointer_cast<TVideoTransmitter>(self)->ConnectPeer();
    });
}

void TVideoTransmitter::Linked()
{
    // Any link mode other than relay counts as direct.
    fState->OwnDirect = PtoPBox->GetLinkMode() != TQuorvixPtoPBox::lmRelay;
    {
        std::lock_guard<std::mutex> g(fState->Lock);
        fState->Box = PtoPBox;
    }
    SendVideoConnected();
}

void TVideoTransmitter::SendVideoConnected()
{
    TPacketWriter w(QxCmd::VideoConnected, 32);
    // When there is no box, box id 0 is sent.
    w.WriteShortText(LoginName, "login").WriteCardinal(PtoPBox ? PtoPBox->BoxId : 0, "box id").WriteByte(0);
    Client->SendFrame(w);
}

void TVideoTransmitter::StartSender()
{
    std::weak_ptr<TCallTransmitter> weak = shared_from_this();
    const bool requester = IsRequester;
    auto state = fState;
    // Runs on the main thread, called by the sender.
    auto start = [weak, requester, state]() -> bool {
        // Returning false tells the sender the call is gone.
        const auto self = std::static_pointer_cast<TVideoTransmitter>(weak.lock());
        if (!self || self->Destroyed())
            return false;
        if (requester) {
            self->SendVideoConnected();
        }
        self->StartCapture();
        // The sender learns whether the camera really started.
        return self->Capturing;
    };
    fSender = std::make_shared<TSendVideoThread>(fState, start);
    fSender->Start();
}

void TVideoTransmitter::StartCapture()
{
    try {
        // Settings are reloaded so the current device index is used, and the old camera stops
        // first, so a restart never leaves two running.
        Client->Settings().LoadAVSets();
        StopCapture();
        const auto devices = Client->MediaDevices ? Client->MediaDevices : TMediaDevices::FromEnvironment();
        if (!devices->HasCamera())
            return;
        fCamera = devices->NewVideoSource(Client->Settings().VideoDeviceIndex);
        std::weak_ptr<TCallTransmitter> weak = shared_from_this();
        // The camera callback holds only a weak pointer, so pictures that arrive after the
        // transmitter is gone are dropped.
        if (!fCamera || !fCamera->Start([weak](const QImage& picture) {
                if (const auto self = weak.lock())
                    std::static_pointer_cast<TVideoTransmitter>(self)->Grabbed(picture);
            })) {
            fCamera.reset();
            return;
        }
        Capturing = true;
    } catch (...) {
        fCamera.reset();
        Capturing = false;
    }
}

void TVideoTransmitter::StopCapture()
{
    if (fCamera)
        fCamera->Stop();
    fCamera.reset();
    Capturing = false;
}

void TVideoTransmitter::Grabbed(const QImage& APicture)
{
    // Pictures that arrive before VideoConnected are dropped, and so are null ones.
    if (!Connected || APicture.isNull())
        return;
    QImage frame(TXvidEncoder::Width, TXvidEncoder::Height, QImage::Format_RGB888);
    // Bilinear shrinking is used only when the picture is larger than the call size in both
    // directions, as with 640 x 480. A picture of exactly the call size, or one that is smaller in
    // either direction, goes through QImage::scaled, which ignores the aspect ratio.
    if (APicture.width() > frame.width() && APicture.height() > frame.height()) {
        StretchBitmapBilinear(frame, 0, 0, frame.width(), frame.height(), APicture.convertToFormat(QImage::Format_RGB888),
                              0, 0, APicture.width(), APicture.height(), clNone);
    } else {
        frame = APicture.convertToFormat(QImage::Format_RGB888).scaled(frame.size());
    }
    fCapture = frame.convertToFormat(QImage::Format_BGR888);
    // The preview is shown even while the call is stalled or not running.
    ShowPreview(frame);
    auto& s = *fState;
    if (!s.Running || s.Stalled)
        return;
    std::lock_guard<std::mutex> g(s.Lock);
    // When MaxQueuedFrames (5) pictures are waiting, the new one is dropped; queued pictures are
    // not replaced.
    if (int(s.Queue.size()) < MaxQueuedFrames) {
        s.Queue.push_back(fCapture);
        s.FrameReady.notify_all();
    }
}

void TVideoTransmitter::ShowPreview(const QImage& APicture)
{
    // A slow window skips pictures instead of piling them up: only the newest
    // waits, and one hand-over is in flight at a time.
    bool post = false;
    {
        std::lock_guard<std::mutex> g(fState->PreviewLock);
        fState->Preview = APicture;
        post = !fState->PreviewPosted;
        fState->PreviewPosted = true;
    }
    if (!post)
        return;
    // If the state is gone before the main thread runs the task, the task does nothing.
    std::weak_ptr<TCallState> weak = fState;
    PostToMainThread([weak] {
        const auto s = weak.lock();
        if (!s)
            return;
        QImage picture;
        {
            std::lock_guard<std::mutex> g(s->PreviewLock);
            // Taking the picture and clearing PreviewPosted under the lock lets the next Grabbed
            // post again.
            picture = std::move(s->Preview);
            s->Preview = QImage();
            s->PreviewPosted = false;
        }
        // After ReleaseMedia has cleared Running, a late preview is discarded.
        if (!s->Client || !s->Running || picture.isNull())
            return;
        try {
            s->Client->DoCapturedVideoImage(s->LoginName, picture);
        } catch (...) {
            // A failing window must not stop the call.
        }
    });
}

void TVideoTransmitter::ReleaseMedia()
{
    StopCapture();
    // Running is cleared before the sender is terminated, so Grabbed stops queueing and receive
    // threads can no longer find the state.
    fState->Running = false;
    RemoveLive(fState.get());
    // The sender ends before anything it uses goes.
    if (fSender)
        fSender->Terminate();
    fSender.reset();
    // The queue and the box are cleared under the video lock once the sender has ended.
    std::lock_guard<std::mutex> g(fState->Lock);
    fState->Queue.clear();
    fState->Box.reset();
}

// ---- Packet handlers ----

void TVideoTransmitter::ProcessVideoConnected(TPacketReader& Body, TQuorvixClient* Client)
{
    const QString login = Body.ReadShortText();
    const uint32_t boxId = Body.ReadCardinal();
    const auto t = Find(Client, login);
    // A second VideoConnected, or one for a call that is not running, is ignored, so at most one
    // sender starts.
    if (!t || !t->fState->Running || t->fSender)
        return;
    t->Connected = true;
    // Only the requester attaches to the box id the peer sent; the other side stored its box in
    // Linked.
    if (t->IsRequester) {
        t->AttachPtoPBox(boxId);
        if (t->PtoPBox)
            t->fState->OwnDirect = t->PtoPBox->GetLinkMode() != TQuorvixPtoPBox::lmRelay;
        std::lock_guard<std::mutex> g(t->fState->Lock);
        t->fState->Box = t->PtoPBox;
    }
    Client->DoGettedVideoTransmiteConnectted(login, t->fState->OwnDirect, t->fState->PeerDirect);
    // The handler may have ended the call, so the sender starts only if it has not.
    if (!t->Destroyed())
        t->StartSender();
}

std::shared_ptr<TVideoTransmitter::TCallState> TVideoTransmitter::StateFor(TQuorvixClient* Client,
                                                                           const QString& Login, TQuorvixPtoPBox* Box)
{
    // Only running states of this client are matched. With a box, the state must hold that very
    // box (a direct link); without one, the login is matched without case.
    std::lock_guard<std::mutex> g(Live().Lock);
    for (const auto& w : Live().States) {
        const auto s = w.lock();
        if (!s || !s->Running || s->Client.data() != Client)
            continue;
        if (Box) {
            std::lock_guard<std::mutex> lock(s->Lock);
            if (s->Box.get() == Box)
                return s;
        } else if (s->LoginName.compare(Login, Qt::CaseInsensitive) == 0) {
            return s;
        }
    }
    return nullptr;
}

void TVideoTransmitter::SendVideoAck(TCallState& State, uint32_t AFrameNumber)
{
    TPacketWriter w(QxCmd::VideoFragmentAcknowledgement, 32);
    w.WriteShortText(State.LoginName, "login").WriteCardinal(AFrameNumber, "frame number");
    State.Send(w);
}

void TVideoTransmitter::ProcessVideoAck(TPacketReader& Body, TQuorvixClient* Client, TQuorvixPtoPBox* Box)
{
    const QString login = Body.ReadShortText();
    const uint32_t number = Body.ReadCardinal();
    // On a direct link the acknowledgement must name this user, as with fragments.
    if (Box && login.compare(Client->LoginName(), Qt::CaseInsensitive) != 0)
        return;
    const auto s = StateFor(Client, login, Box);
    if (!s)
        return;
    std::lock_guard<std::mutex> g(s->Lock);
    // A resync request sets ResyncPending and wakes the sender waiting on FrameReady; any other
    // number records the last acknowledged frame.
    if (number == kResyncRequest) {
        s->ResyncPending = true;
        s->FrameReady.notify_all();
    } else {
        s->LastAck = int64_t(number);
    }
}

void TVideoTransmitter::ProcessVideoFragment(TPacketReader& Body, TQuorvixClient* Client, TQuorvixPtoPBox* Box)
{
    const QString login = Body.ReadShortText();
    // A direct link carries the packet as written: addressed to this user.
    if (Box && login.compare(Client->LoginName(), Qt::CaseInsensitive) != 0)
        return;
    const auto state = StateFor(Client, login, Box);
    if (!state)
        return;
    auto& s = *state;
    // Fragment header order: peer-direct flag, frame number, an ignored byte, total length,
    // fragment count, fragment index, then data to the end.
    const bool peerDirect = Body.ReadByte() == 1;
    const uint32_t number = Body.ReadCardinal();
    Body.ReadByte();
    const int length = Body.ReadWord();  // unsigned: frames up to 65535 bytes
    const int count = Body.ReadByte();
    const int index = Body.ReadByte();
    const QByteArray data = Body.ReadBytesToEnd();
    s.PeerDirect = peerDirect;

    QByteArray complete;
    {
        std::lock_guard<std::mutex> g(s.RecvLock);
        // Index 0 opens a new frame, and frame 0 also resets the decoder and sequence, since the
        // peer began again with a key frame.
        if (index == 0) {
            if (number == 0)
                s.ResetReceiver();  // the peer started afresh
            s.AssemblingNumber = number;
            s.AssemblingLength = length;
            s.AssemblingReceived = 0;
            s.AssemblingFragments.assign(size_t(count), false);
            // The buffer is clamped to 0..DataArea bytes.
            s.Assembly = QByteArray(qBound(0, length, DataArea), '\0');
        }
        // Example: after frame 7 completes, LastReceived is 7, and any fragment of frame 8 with
        // matching length and count belongs. A fragment of frame 9, even index 0, fails
        // LastReceived + 1 == number, so frame 8 was missed.
        const bool belongs = s.AssemblingLength >= 0 && s.LastReceived + 1 == int64_t(number) &&
                             s.AssemblingNumber == number && s.AssemblingLength == length &&
                             int(s.AssemblingFragments.size()) == count && index < count;
        if (!belongs) {
            const uint32_t now = TickCount();
            // Unsigned subtraction keeps the spacing check right across a tick wrap.
            if (!s.ResyncAsked || now - s.LastResyncTick > kResyncSpacingMs) {
                s.ResyncAsked = true;
                s.LastResyncTick = now;
                ++s.ResyncRequests;
                SendVideoAck(s, kResyncRequest);
            }
            // After a break nothing is accepted until a frame numbered 0 arrives.
            s.LastReceived = -1;
            s.AssemblingLength = -1;
            return;
        }
        const int len = int(data.size());
        // Every fragment but the last is taken to share this one's size, and the last is aligned
        // to the frame's end. Example: length 2500 in fragments of 1000 gives offsets 0 and 1000,
        // and a last fragment of 500 bytes gives offset 2000.
        const int offset = index == count - 1 ? length - len : index * len;
        // A fragment outside the frame, or one already placed, is dropped.
        if (offset < 0 || offset + len > length || s.AssemblingFragments[size_t(index)])
            return;
        std::memcpy(s.Assembly.data() + offset, data.constData(), size_t(len));
        s.AssemblingFragments[size_t(index)] = true;
        s.AssemblingReceived += len;
        // A frame is complete only when the bytes received equal its length and every index has
        // been placed.
        if (s.AssemblingReceived != length ||
            std::find(s.AssemblingFragments.begin(), s.AssemblingFragments.end(), false) !=
                s.AssemblingFragments.end())
            return;
        complete = s.Assembly;
        s.AssemblingLength = -1;
        s.LastReceived = number;
        // The tap runs on the receive thread while RecvLock is held.
        if (FrameTap)
            FrameTap(s.LoginName, complete);
        QImage picture;
        int used = 0;
        try {
            // A missing decoder or a throwing decode counts as nothing decoded.
            used = s.Decoder ? s.Decoder->Decode(complete, &picture) : 0;
        } catch (...) {
            used = 0;
        }
        // The largest frame is recorded even when decoding fails.
        s.LargestFrameReceived = qMax(s.LargestFrameReceived.load(), length);
        // An undecodable frame returns here without being acknowledged.
        if (used <= 0)
            return;
        ++s.FramesDecoded;
        // The QPointer lets the main-thread task skip a client destroyed meanwhile.
        QPointer<TQuorvixClient> client = s.Client;
        const QString who = s.LoginName;
        PostToMainThread([client, who, picture] {
            if (!client)
                return;
            try {
                client->DoReceivedVideoImage(who, picture);
            } catch (...) {
                client->OnReceivedVideoImage = nullptr;  // a handler that fails is not called again
            }
        });
    }
    // The acknowledgement goes out after RecvLock is released, and only for a frame that was
    // decoded.
    SendVideoAck(s, number);
}

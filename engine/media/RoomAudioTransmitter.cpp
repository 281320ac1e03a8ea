/*
 * Keeps, per engine, a registry of room voice transmitters and one playback thread, and moves room
 * sound between the network links and that thread. Create registers a transmitter, starts the
 * shared playback thread for the first one, and connects the link on a detached thread whose
 * result comes back on the main thread through LinkUp. On success the sender opens its microphone;
 * on failure the transmitter is unregistered. The sender's captured buffers go out through
 * SendRoomVoice, while each receiver's Read splits the incoming stream into frames and
 * ProcessRoomVoice queues the packs that Walk later hands to the mixer.
 */
#include "engine/media/RoomAudioTransmitter.h"
#include "engine/model/PlausibleLogin.h"

#include "engine/core/QuorvixClient.h"
#include "engine/media/MediaDevices.h"
#include "engine/media/PlayWaveThread.h"
#include "engine/media/VoiceLevel.h"
#include "engine/net/BlockingTCPClient.h"
#include "engine/protocol/PacketReader.h"
#include "engine/protocol/PacketWriter.h"
#include "engine/settings/ClientSettings.h"
#include "platform/MainThread.h"

#include <QtEndian>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

// An engine's room voice: its registry, the room voice lock over the registry
// and every receive queue, and its playback thread.
struct TRoomAudioTransmitter::TVoice {
    // Guards Registry and the fQueue of every transmitter; Walk on the playback thread and the
    // main-thread callers all take it.
    std::mutex Lock;
    std::vector<std::shared_ptr<TRoomAudioTransmitter>> Registry;
    std::unique_ptr<TPlayWaveThread> Player;  // ends before the registry goes
    // Counts every playback thread started for this voice, including ones that have since ended.
    int PlayersStarted = 0;

    // One round of the playback thread: the oldest pack of each receiver goes
    // to the receiver's position. Receivers past the last position are not
    // heard, but their queues are still emptied.
    void Walk(TRoomAudioMixer& mixer)
    {
        std::lock_guard<std::mutex> g(Lock);
        // Positions follow registry order among receivers only, and a receiver with nothing queued
        // still takes its position, so each receiver keeps its position while the registry is
        // unchanged. Example: a registry of sender, A, B gives A position 0 and B position 1.
        int position = 0;
        for (const auto& t : Registry) {
            if (t->IsSender)
                continue;
            if (!t->fQueue.empty()) {
                // One pack per receiver per round, so a long queue plays out one round at a time.
                const QByteArray pack = std::move(t->fQueue.front());
                t->fQueue.pop_front();
                mixer.Play(position, pack);
            }
            ++position;
        }
    }

    // Takes the first transmitter that matches out of the registry; the
    // playback thread ends with the last one. The transmitter is freed by the
    // caller, on the main thread, after the lock is released.
    template <class P> std::shared_ptr<TRoomAudioTransmitter> Unregister(P matches)
    {
        std::shared_ptr<TRoomAudioTransmitter> gone;
        bool empty = false;
        {
            std::lock_guard<std::mutex> g(Lock);
            for (auto it = Registry.begin(); it != Registry.end(); ++it)
                if (matches(**it)) {
                    gone = std::move(*it);
                    Registry.erase(it);
                    break;
                }
            // Read under the lock, so the choice to stop the playback thread matches the registry
            // as the erase left it.
            empty = Registry.empty();
        }
        // Player is reset only after the lock block has ended, because resetting it while holding
        // the lock would wait for a thread that is itself waiting for that lock.
        if (gone && empty)
            Player.reset();  // waits for the thread, which needs the lock
        return gone;
    }
};

namespace {

std::map<TQuorvixClient*, std::shared_ptr<TRoomAudioTransmitter::TVoice>>& Voices()
{
    // A function-local static built on first use, holding one voice per engine.
    static std::map<TQuorvixClient*, std::shared_ptr<TRoomAudioTransmitter::TVoice>> voices;
    return voices;
}


}  // namespace

// Returns the engine's voice. It builds and records a new one only when create is set and the
// engine is not null, so lookups with create false never add an entry.
std::shared_ptr<TRoomAudioTransmitter::TVoice> TRoomAudioTransmitter::VoiceOf(TQuorvixClient* AClient, bool create)
{
    auto& voices = Voices();
    const auto it = voices.find(AClient);
    if (it != voices.end())
        return it->second;
    if (!create || !AClient)
        return nullptr;
    auto voice = std::make_shared<TVoice>();
    voices.emplace(AClient, voice);
    // The engine's room voice ends with the engine.
    QObject::connect(AClient, &QObject::destroyed, [AClient] { Voices().erase(AClient); });
    return voice;
}

TRoomAudioTransmitter::TRoomAudioTransmitter(const QString& ALoginName, bool AIsSender, TQuorvixClient* AClient)
    : LoginName(ALoginName), IsSender(AIsSender), Client(AClient)
{
}

TRoomAudioTransmitter::~TRoomAudioTransmitter() { Release(); }

void TRoomAudioTransmitter::Release()
{
    // Set first, so that a connect result arriving later on the main thread disconnects the link
    // instead of calling LinkUp.
    fReleased = true;
    if (fMicrophone)
        fMicrophone->Close();
    // The check and reset mean a second Release, as from the destructor after FreeTransmitter,
    // does nothing more to the microphone.
    fMicrophone.reset();
    if (fLink)
        fLink->Disconnect();
}

std::shared_ptr<TRoomAudioTransmitter> TRoomAudioTransmitter::Create(const QString& ALoginName, int APort,
                                                                     const QString& AAddress, bool AIsSender,
                                                                     TQuorvixClient* AClient)
{
    const auto voice = VoiceOf(AClient, true);
    // Any transmitter already registered for this login is unregistered and released before the
    // new one is built, so repeated Create calls for a login leave a single entry.
    FreeTransmitter(AClient, ALoginName);
    std::shared_ptr<TRoomAudioTransmitter> t(new TRoomAudioTransmitter(ALoginName, AIsSender, AClient));
    t->fVoice = voice;
    t->fLink = std::make_shared<TBlockingTCPClient>();
    t->fLink->SetServerAddress(AAddress);
    t->fLink->SetServerPort(APort);  // raises for a port outside 0..65535
    if (const TProxy* proxy = AClient->Proxy())
        t->fLink->Proxy()->Assign(*proxy);
    // The read callback holds the transmitter weakly: the transmitter owns the link and the link
    // owns the callback, so a strong reference would keep both alive.
    const std::weak_ptr<TRoomAudioTransmitter> weak = t;
    t->fLink->OnRead = [weak](TBlockingTCPClient*, TBlockingTCPClientRecvThread* recv, int) {
        if (const auto self = weak.lock())
            self->Read(recv);
    };
    {
        std::lock_guard<std::mutex> g(voice->Lock);
        // Registered before connecting, so Find and FreeTransmitter see the member at once while
        // its link is still connecting.
        voice->Registry.push_back(t);
    }
    // Started once per voice. After Unregister ends the thread with the last transmitter, the next
    // Create starts a new one and PlayersStarted grows.
    if (!voice->Player) {
        // The engine's own devices are used when set, else those from the environment.
        const auto devices = AClient->MediaDevices ? AClient->MediaDevices : TMediaDevices::FromEnvironment();
        std::unique_ptr<IAudioSink> sink;
        try {
            sink = devices->NewAudioSink(AClient->Settings().SpeakerDeviceIndex);
        } catch (...) {
            // Without a speaker the room is still joined, only not heard.
        }
        TVoice* v = voice.get();
        // Walk gets a raw pointer to the voice; the thread is owned by that same voice through
        // Player, which is destroyed before the registry and lock.
        voice->Player = std::make_unique<TPlayWaveThread>(std::move(sink), [v](TRoomAudioMixer& m) { v->Walk(m); });
        ++voice->PlayersStarted;
    }
    t->ConnectInBackground();
    return t;
}

void TRoomAudioTransmitter::ConnectInBackground()
{
    const std::weak_ptr<TRoomAudioTransmitter> weak = shared_from_this();
    // The thread holds its own reference to the link, so the link outlives a transmitter freed
    // while Connect blocks; the transmitter itself is held only weakly.
    std::thread([link = fLink, weak]() mutable {
        QString error;
        try {
            link->Connect(true);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
            // A failure always yields a non-null error, because LinkUp takes a null string as
            // success; an exception with empty text gets a fixed message instead.
            if (error.isEmpty())
                error = QStringLiteral("连接失败");
        }
        // The link is let go of on the main thread, never here.
        PostToMainThread([link = std::move(link), weak, error] {
            // The transmitter may have been freed, or released, while connecting; in either case
            // the link is disconnected and nothing is reported.
            if (const auto t = weak.lock(); t && !t->fReleased)
                t->LinkUp(error);
            else
                link->Disconnect();  // freed while connecting
        });
    }).detach();
}

void TRoomAudioTransmitter::LinkUp(const QString& error)
{
    // A null error means the connect succeeded.
    if (error.isNull()) {
        StartRoomAudioDevices();
        return;
    }
    // Stays readable through LinkFailed and LinkError after the transmitter has left the registry.
    fLinkError = error;
    if (const auto voice = fVoice.lock()) {
        // Matched by identity, not by login, so a newer transmitter for the same login stays
        // registered.
        const auto gone = voice->Unregister([this](const TRoomAudioTransmitter& t) { return &t == this; });
        Q_UNUSED(gone);
    }
}

bool TRoomAudioTransmitter::LinkConnected() const { return fLink && fLink->Connected(); }

int TRoomAudioTransmitter::QueuedPacks() const
{
    const auto voice = fVoice.lock();
    // Without a voice there is no playback thread left to pop the queue, so the size is read
    // without the lock.
    if (!voice)
        return int(fQueue.size());
    std::lock_guard<std::mutex> g(voice->Lock);
    return int(fQueue.size());
}

// ---- Class procedures ----

std::shared_ptr<TRoomAudioTransmitter> TRoomAudioTransmitter::Find(TQuorvixClient* AClient, const QString& ALoginName)
{
    // Lookups never create a voice; an engine that never had a transmitter has none.
    const auto voice = VoiceOf(AClient, false);
    if (!voice)
        return nullptr;
    std::lock_guard<std::mutex> g(voice->Lock);
    // Returns the first entry SameLogin accepts for the login.
    for (const auto& t : voice->Registry)
        if (SameLogin(t->LoginName, ALoginName))
            return t;
    return nullptr;
}

void TRoomAudioTransmitter::FreeTransmitter(TQuorvixClient* AClient, const QString& ALoginName)
{
    if (const auto voice = VoiceOf(AClient, false)) {
        // Only the first matching entry is removed; the playback thread ends if it was the last.
        const auto gone =
            voice->Unregister([&](const TRoomAudioTransmitter& t) { return SameLogin(t.LoginName, ALoginName); });
        if (gone) {
            try {
                // Release runs after the voice lock is released, and its exceptions are swallowed,
                // so freeing a member does not throw.
                gone->Release();
            } catch (...) {
            }
        }
    }
}

void TRoomAudioTransmitter::StartPlaying(TQuorvixClient* AClient, const QString& ALoginName)
{
    // Active is atomic. While it is false, a sender drops captured buffers and a receiver drops
    // incoming packs.
    if (const auto t = Find(AClient, ALoginName))
        t->Active = true;
}

void TRoomAudioTransmitter::StopPlaying(TQuorvixClient* AClient, const QString& ALoginName)
{
    if (const auto t = Find(AClient, ALoginName))
        t->Active = false;
}

int TRoomAudioTransmitter::Count(TQuorvixClient* AClient)
{
    const auto voice = VoiceOf(AClient, false);
    if (!voice)
        return 0;
    std::lock_guard<std::mutex> g(voice->Lock);
    // Counts every registered transmitter, the sender and those still connecting included.
    return int(voice->Registry.size());
}

bool TRoomAudioTransmitter::PlayerRunning(TQuorvixClient* AClient)
{
    const auto voice = VoiceOf(AClient, false);
    // False both when the engine has no voice and after the last transmitter ended the thread.
    return voice && voice->Player;
}

int TRoomAudioTransmitter::PlayersStarted(TQuorvixClient* AClient)
{
    const auto voice = VoiceOf(AClient, false);
    return voice ? voice->PlayersStarted : 0;
}

// ---- Sending ----

void TRoomAudioTransmitter::StartRoomAudioDevices()
{
    // Receivers never capture; only the sender opens a microphone.
    if (!IsSender)
        return;
    try {
        Client->Settings().LoadAVSets();
        // Any earlier microphone is closed first, so a repeated call leaves at most one source
        // open.
        if (fMicrophone)
            fMicrophone->Close();
        fMicrophone.reset();
        const auto devices = Client->MediaDevices ? Client->MediaDevices : TMediaDevices::FromEnvironment();
        fMicrophone = devices->NewAudioSource(Client->Settings().MicDeviceIndex);
        const std::weak_ptr<TRoomAudioTransmitter> weak = shared_from_this();
        // A microphone that will not open leaves the sender silent.
        if (fMicrophone && !fMicrophone->Open(TPlayWaveThread::RoomFormat(), CaptureBytes, [weak](const QByteArray& pcm) {
                if (const auto self = weak.lock())
                    self->Captured(pcm);
            }))
            fMicrophone.reset();
    } catch (...) {
    }
}

void TRoomAudioTransmitter::Captured(const QByteArray& Pcm)
{
    // Dropped, not buffered, while inactive, so nothing captured then is sent later.
    if (!Active)
        return;
    try {
        SendRoomVoice(Pcm);
        // The level is reported only after a send that did not throw.
        Client->DoRoomCalculatedWaveInVolume(LoginName, CalcVoiceLevel(Pcm));
    } catch (...) {
        // Capture ends until the link connects again.
        if (fMicrophone)
            fMicrophone->Close();
    }
}

void TRoomAudioTransmitter::SendRoomVoice(const QByteArray& Buffer)
{
    // While the link is down the buffer is dropped, not kept for later.
    if (!LinkConnected())
        return;
    if (fBatchChunks == 0) {
        // A buffer that would exceed BatchBytes with its two-byte prefix, meaning over 4094 bytes,
        // is dropped.
        if (2 + Buffer.size() > BatchBytes) {
            fBatch.clear();
            return;
        }
        char length[2];
        // Each chunk is a two-byte little-endian length followed by the PCM. A 2205-byte capture
        // makes a 2207-byte batch.
        qToLittleEndian<qint16>(qint16(Buffer.size()), length);
        fBatch.append(length, 2).append(Buffer);
        ++fBatchChunks;
    }
    TPacketWriter w(VoiceCommand, int(fBatch.size()) + 32);
    // The frame carries the login, then the batch; ProcessRoomVoice on a receiver reads a login
    // followed by length-prefixed chunks.
    w.WriteShortText(LoginName, "login").WriteBytes(fBatch, "chunks");
    fBatch.clear();
    fBatchChunks = 0;
    fLink->SendBuffer(w.Frame().constData(), w.Length());
}

// ---- Receiving ----

void TRoomAudioTransmitter::Read(TBlockingTCPClientRecvThread* RecvThread)
{
    // New bytes are appended after any partial frame left at the front of fReceived by the
    // previous call.
    const int count = RecvThread->BufferedCount;
    if (count > 0) {
        const qsizetype old = fReceived.size();
        fReceived.resize(old + count);
        RecvThread->ReadData(fReceived.data() + old, 0, count);
    }
    qsizetype used = 0;
    // A frame starts with a command byte and a little-endian 16-bit total length that counts the
    // header, so at least three bytes are needed to read both.
    while (fReceived.size() - used > 2) {
        const char* p = fReceived.constData() + used;
        const int length = qFromLittleEndian<qint16>(p + 1);
        // A length shorter than the header cannot be a frame; this includes negative values from a
        // length field above 32767.
        if (length < TPacketWriter::HeaderLength) {
            // Out of step: nothing after it can be read.
            fReceived.clear();
            const std::weak_ptr<TBlockingTCPClient> link = fLink;
            PostToMainThread([link] {
                if (const auto l = link.lock())
                    l->Disconnect();
            });
            return;
        }
        // An incomplete frame waits for more data. Example: with 10 bytes left and a length of 50,
        // the loop stops and those 10 bytes stay in fReceived.
        if (length > fReceived.size() - used)
            break;
        // used advances before the command check, so frames of any other command are skipped
        // whole.
        used += length;
        if (uint8_t(p[0]) != VoiceCommand)
            continue;  // nothing else belongs on a voice link
        TPacketReader body(p + TPacketWriter::HeaderLength, length - TPacketWriter::HeaderLength, VoiceCommand);
        try {
            ProcessRoomVoice(body);
        } catch (const std::exception&) {
            // A short packet loses only itself.
        }
    }
    // Consumed frames are removed in one step after the loop.
    fReceived.remove(0, used);
}

void TRoomAudioTransmitter::ProcessRoomVoice(TPacketReader& Body)
{
    // Only the member this link carries is heard: sound under another login is dropped.
    if (!SameLogin(Body.ReadShortText(), LoginName))
        return;
    // Chunks are parsed before the voice lock is taken, so parsing does not hold up the playback
    // thread.
    std::vector<QByteArray> packs;
    while (Body.Remaining() >= 2) {
        const int length = Body.ReadSmallInt();
        // A zero, negative or overrunning length ends parsing, but chunks read before it are still
        // queued. Example: a body holding one 2205-byte chunk yields one pack.
        if (length <= 0 || length > Body.Remaining())
            break;
        packs.push_back(Body.ReadBytes(length));
    }
    const auto voice = fVoice.lock();
    // An inactive receiver, an empty batch or a voice that is gone drops every parsed pack.
    if (!Active || packs.empty() || !voice)
        return;
    std::lock_guard<std::mutex> g(voice->Lock);
    for (QByteArray& p : packs)
        fQueue.push_back(std::move(p));
}

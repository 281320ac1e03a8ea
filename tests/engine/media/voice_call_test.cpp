// One-to-one voice calls between two engines through the stand-in server.
#include "MediaFixture.h"

#include "engine/media/AudioTransmitter.h"
#include "engine/media/GsmCodec.h"
#include "engine/protocol/CommandCodes.h"
#include "engine/protocol/PacketReader.h"
#include "engine/protocol/PacketWriter.h"

namespace {

// Collects the call events one engine reports as text, so a test can check both which events came
// and their order. The bool of response and stop events is formatted as 0 or 1, giving strings
// such as "stop alice 0".
struct CallLog {
    QStringList Events;
    bool ConnectedSeen = false;
    // Sets the engine's call event handlers to recorders. ConnectedSeen only ever turns true here,
    // so a test that reuses a log for a second connect resets it itself.
    void Watch(TQuorvixClient& c)
    {
        c.OnSendedAudioTransmiteRequest = [this](QObject*, const QString& l) { Events << "sent " + l; };
        c.OnGettedAudioTransmiteRequest = [this](QObject*, const QString& l) { Events << "request " + l; };
        c.OnGettedAudioTransmiteResponse = [this](QObject*, const QString& l, bool a) {
            Events << QStringLiteral("response %1 %2").arg(l).arg(a);
        };
        c.OnGettedCancelAudioTransmite = [this](QObject*, const QString& l) { Events << "cancel " + l; };
        c.OnGettedStopAudioTransmite = [this](QObject*, const QString& l, bool s) {
            Events << QStringLiteral("stop %1 %2").arg(l).arg(s);
        };
        c.OnGettedAudioTransmiteConnectted = [this](QObject*, const QString&) { ConnectedSeen = true; };
    }
};

// The GSM data of every voice packet an engine takes from the server.
struct VoiceTap {
    // GSM bytes from packets whose sender reads as alice. The relay run writes them out as a WAV
    // and decodes them three ways.
    QByteArray Blocks;
    // The sender of every packet seen, whatever the name, so a failed wait can report how many
    // packets arrived.
    QStringList Senders;
    void Install(TQuorvixClient& c)
    {
        // The body is read to its end once and then parsed again from those bytes twice. The first
        // parse picks out the sender and the voice data. The second goes to ProcessVoiceData, so
        // the call on this engine still plays what arrives.
        c.Dispatcher().SetHandler(QxCmd::VoiceData, [this, &c](TPacketReader& body) {
            const QByteArray bytes = body.ReadBytesToEnd();
            TPacketReader copy(bytes, QxCmd::VoiceData);
            Senders << copy.ReadShortText();
            if (Senders.last() == QStringLiteral("alice"))
                Blocks += copy.ReadBytesToEnd();
            TPacketReader again(bytes, QxCmd::VoiceData);
            TAudioTransmitter::ProcessVoiceData(again, &c, nullptr);
        });
    }
};

}  // namespace

class VoiceCallTest : public MediaTest {
protected:
    // Writes a 3 s mono 16-bit 8000 Hz sine sweep from 300 to 1800 Hz into the fixture's temporary
    // folder. A failed sox run is reported, but the path is returned anyway.
    QString MakeChirp()
    {
        const QString wav = fTemp.path() + QStringLiteral("/chirp.wav");
        EXPECT_TRUE(Run("sox", {"-n", "-r", "8000", "-b", "16", "-c", "1", wav, "synth", "3", "sine", "300-1800",
                                "gain", "-4"}));
        return wav;
    }

    // Connects a call from a to b (b accepts) and waits for both sides.
    void Connect(TQuorvixClient& a, TQuorvixClient& b, CallLog& la, CallLog& lb)
    {
        a.SendAudioTransmiteRequest(QStringLiteral("bob"));
        // Waiting for the request event first keeps Bob's accept from running before the request
        // has reached his engine.
        ASSERT_TRUE(qxtest::WaitFor([&] { return lb.Events.contains("request alice"); }));
        b.AcceptAudioTransmite(QStringLiteral("alice"));
        // Both logs must see the connected event before the test goes on to look up the call
        // objects and their state.
        ASSERT_TRUE(qxtest::WaitFor([&] { return la.ConnectedSeen && lb.ConnectedSeen; }));
    }
};

TEST_F(VoiceCallTest, ChirpSpokenOnAliceIsHeardOnBobAndItsPacketsDecodeWithSoxAndFfmpeg)
{
    const QString chirp = MakeChirp();
    // The same call runs twice: once through the server relay, and once over a direct link between
    // two engines that log in separately.
    for (bool relay : {true, false}) {
        SCOPED_TRACE(relay ? "relay" : "direct link");
        TQuorvixClient* a;
        TQuorvixClient* b;
        if (relay) {
            std::tie(a, b) = AliceAndBobOnRelay();
        } else {
            a = &NewClient();
            b = &NewClient();
            ASSERT_TRUE(LoginAndWait(*a, QStringLiteral("alice")));
            ASSERT_TRUE(LoginAndWait(*b, QStringLiteral("bob")));
            // Gives the direct link up to 5000 ms to form.
            TCallTransmitter::LinkWaitMs = 5000;
        }
        // Alice's device takes the chirp file as microphone input. Bob's devices are kept so the
        // test can inspect what his speaker played.
        GiveDevices(*a, chirp);
        auto devB = GiveDevices(*b);
        CallLog la, lb;
        la.Watch(*a);
        lb.Watch(*b);
        VoiceTap tap;
        // The tap goes on Bob, the receiving side, before the call starts, so no voice packet is
        // missed.
        tap.Install(*b);
        Connect(*a, *b, la, lb);
        const auto call = TAudioTransmitter::Find(b, QStringLiteral("alice"));
        ASSERT_TRUE(call);
        const auto own = TAudioTransmitter::Find(a, QStringLiteral("bob"));
        ASSERT_TRUE(own);
        EXPECT_TRUE(own->Connected);
        // In the relay run the call must have no peer box or one in relay mode. In the direct run
        // it must have a box in another link mode.
        EXPECT_EQ(!call->PtoPBox || call->PtoPBox->GetLinkMode() == TQuorvixPtoPBox::lmRelay, relay);
        ASSERT_EQ(devB->Records().size(), 1u);
        // Played holds 16-bit samples at 8000 Hz. So 1.6 s is 1.6 × 8000 = 12800 samples, or 2 ×
        // 12800 = 25600 bytes, about half of the 3 s chirp.
        const auto record = devB->Records()[0];
        // 1.6 s of sound arrived and played.
        ASSERT_TRUE(qxtest::WaitFor([&] { return record->Played().size() >= 2 * 12800; }))
            << record->Played().size() << " played of " << tap.Blocks.size() << " GSM bytes from " << tap.Senders.size();
        // When Alice stops the call, her stop event carries true and Bob's carries false, and both
        // engines drop the call.
        a->StopAudioTransmite(QStringLiteral("bob"));
        ASSERT_TRUE(qxtest::WaitFor([&] { return lb.Events.contains("stop alice 0"); }));
        EXPECT_TRUE(la.Events.contains("stop bob 1"));
        EXPECT_TRUE(a->AudioCalls.empty());
        EXPECT_TRUE(b->AudioCalls.empty());
        EXPECT_EQ(record->ClearCount(), 0);  // playback kept up: nothing was cut

        // The chirp is reloaded as 8000 Hz 16-bit samples and matched against what Bob played. A
        // best correlation above 0.8 allows for codec loss and the delay before playback.
        const auto input = Samples16(TTestMediaDevices::LoadWav(chirp, {8000, 16}));
        const auto output = Samples16(record->Played());
        EXPECT_GT(BestCorrelation(input, output, 2000, 4000), 0.8);

        if (!relay)
            continue;  // the server sees the packets only on the relay
        // What Alice sent, as a GSM WAV, decodes with sox and ffmpeg to what Bob played.
        ASSERT_GE(tap.Blocks.size(), 325 * 5);
        // The tap must hold whole 65-byte blocks, at least 325 × 5 = 1625 bytes of them, that is
        // 25 blocks.
        EXPECT_EQ(tap.Blocks.size() % 65, 0);
        // Wraps the captured blocks in a WAV file so outside decoders can read them.
        const QString gsmWav = fTemp.path() + QStringLiteral("/sent.wav");
        QFile f(gsmWav);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(GsmWav(tap.Blocks));
        f.close();
        QByteArray soxPcm, ffPcm;
        // sox writes raw signed 16-bit samples and ffmpeg writes s16le mono at 8000 Hz, both to
        // standard output, which is captured as bytes.
        ASSERT_TRUE(Run("sox", {gsmWav, "-t", "raw", "-e", "signed", "-b", "16", "-"}, &soxPcm));
        ASSERT_TRUE(Run("ffmpeg", {"-v", "error", "-i", gsmWav, "-f", "s16le", "-ac", "1", "-ar", "8000", "-"}, &ffPcm));
        TGsmCodec codec;
        const auto ours = Samples16(codec.Decode(tap.Blocks));
        const auto bySox = Samples16(soxPcm);
        const auto byFfmpeg = Samples16(ffPcm);
        // Only sox's output must match the engine decoder's length exactly. ffmpeg's output is
        // compared by correlation alone.
        ASSERT_EQ(bySox.size(), ours.size());
        EXPECT_GT(BestCorrelation(ours, bySox, 4000, 4000), 0.99);
        EXPECT_GT(BestCorrelation(ours, byFfmpeg, 4000, 4000), 0.99);
        // And Bob played exactly what the packets carry.
        EXPECT_EQ(record->Played(), ours.empty() ? QByteArray() : TGsmCodec().Decode(tap.Blocks));
        // Dropping the clients ends their sessions. The wait keeps the direct-link pass from
        // starting while the server still holds them.
        fClients.clear();
        ASSERT_TRUE(qxtest::WaitFor([this] { return fServer->Sessions().empty(); }));
    }
}

TEST_F(VoiceCallTest, RequestRefuseCancelStopAndASecondRequestDuringACall)
{
    auto [a, b] = AliceAndBobOnRelay();
    auto devA = GiveDevices(*a);
    GiveDevices(*b);
    CallLog la, lb;
    la.Watch(*a);
    lb.Watch(*b);
    // Refused.
    a->SendAudioTransmiteRequest(QStringLiteral("bob"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return lb.Events.contains("request alice"); }));
    a->AcceptAudioTransmite(QStringLiteral("bob"));  // the requester cannot accept its own call
    b->RefuseAudioTransmite(QStringLiteral("alice"));
    // A refusal reaches Alice as a response event carrying false, and neither engine keeps a call
    // afterwards.
    ASSERT_TRUE(qxtest::WaitFor([&] { return la.Events.contains("response bob 0"); }));
    EXPECT_TRUE(a->AudioCalls.empty());
    EXPECT_TRUE(b->AudioCalls.empty());
    // Cancelled before an answer.
    la.Events.clear();
    lb.Events.clear();
    a->SendAudioTransmiteRequest(QStringLiteral("bob"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return lb.Events.contains("request alice"); }));
    a->CancelAudioTransmite(QStringLiteral("bob"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return lb.Events.contains("cancel alice"); }));
    // Alice's log holds exactly her send and her cancel, in that order, with no response from Bob.
    EXPECT_EQ(la.Events, (QStringList{"sent bob", "cancel bob"}));
    EXPECT_TRUE(b->AudioCalls.empty());
    // A running call, then Alice asks again: the old call is stopped on both
    // sides, its microphone closed, and the new request stands alone.
    lb.Events.clear();
    la.Events.clear();
    // Cleared so that Connect waits for the connected events of this call only.
    la.ConnectedSeen = lb.ConnectedSeen = false;
    Connect(*a, *b, la, lb);
    // The running call holds Alice's microphone open.
    EXPECT_EQ(devA->OpenSources(), 1);
    lb.Events.clear();
    a->SendAudioTransmiteRequest(QStringLiteral("bob"));
    // Checked straight after the call returns, with no wait, so the new request must close the old
    // call's microphone before it returns.
    EXPECT_EQ(devA->OpenSources(), 0);
    EXPECT_TRUE(la.Events.contains("stop bob 1"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return lb.Events.contains("request alice"); }));
    // Bob must see the old call's stop before the new request, and nothing else.
    EXPECT_EQ(lb.Events, (QStringList{"stop alice 0", "request alice"}));
    ASSERT_EQ(a->AudioCalls.size(), 1u);
    ASSERT_EQ(b->AudioCalls.size(), 1u);
    // The one call left on Bob's side is the new, unanswered one.
    EXPECT_FALSE(TAudioTransmitter::Find(b, QStringLiteral("alice"))->Accepted);
    // Stopped by the answering side after it accepted.
    la.ConnectedSeen = lb.ConnectedSeen = false;
    b->AcceptAudioTransmite(QStringLiteral("alice"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return la.ConnectedSeen && lb.ConnectedSeen; }));
    b->StopAudioTransmite(QStringLiteral("alice"));
    // Bob ended this call, so Alice's stop event carries false.
    ASSERT_TRUE(qxtest::WaitFor([&] { return la.Events.contains("stop bob 0"); }));
    EXPECT_TRUE(a->AudioCalls.empty());
    EXPECT_EQ(devA->OpenSources(), 0);
}

TEST_F(VoiceCallTest, VoiceFromAnotherLoginIsDroppedAndALagBeyondTheBoundIsCut)
{
    auto [a, b] = AliceAndBobOnRelay();
    GiveDevices(*a);
    auto devB = GiveDevices(*b);
    CallLog la, lb;
    la.Watch(*a);
    lb.Watch(*b);
    Connect(*a, *b, la, lb);
    const auto call = TAudioTransmitter::Find(b, QStringLiteral("alice"));
    ASSERT_TRUE(call);
    const auto record = devB->Records().at(0);
    TGsmCodec codec;
    // 3200 bytes of constant PCM, which as 16-bit samples at 8000 Hz is 1600 samples or 0.2 s. It
    // is encoded once and reused for every packet below.
    const QByteArray gsm = codec.Encode(QByteArray(3200, '\x10'));
    // Mallory's packet names Bob's caller in its body, but the server names the real sender.
    const QByteArray before = record->Played();
    TPacketWriter w(QxCmd::VoiceData, 400);
    w.WriteShortText(QStringLiteral("mallory"), "login").WriteBytes(gsm, "voice");
    // Frame puts the header in front, so cutting HeaderLength bytes leaves the body a handler
    // would be given.
    const QByteArray forgedBody = w.Frame().mid(TPacketWriter::HeaderLength);
    TPacketReader forged(forgedBody, QxCmd::VoiceData);
    // The packet goes straight to ProcessVoiceData, so the only thing that can keep it from
    // playing is the login in its body, which matches no call on Bob.
    TAudioTransmitter::ProcessVoiceData(forged, b, nullptr);
    // Comparing sizes checks that nothing was appended to the playback.
    EXPECT_EQ(record->Played().size(), before.size());
    // Three seconds arriving at once: the queue is emptied once the lag passes the bound.
    const int clears = record->ClearCount();
    // 15 packets of 0.2 s each make up the three seconds. They are handed to PlayVoice in one go,
    // so none of the sound can play out in between.
    for (int i = 0; i < 15; ++i)
        call->PlayVoice(gsm);
    EXPECT_GT(record->ClearCount(), clears);
    // The 200 ms beyond the bound leaves room for one 0.2 s packet queued after a clear.
    EXPECT_LE(call->Speaker()->QueuedMs(), TAudioTransmitter::MaxPlaybackLagMs + 200);
}

TEST_F(VoiceCallTest, CallsEndWhenTheServerConnectionDrops)
{
    auto [a, b] = AliceAndBobOnRelay();
    auto devA = GiveDevices(*a);
    GiveDevices(*b);
    CallLog la, lb;
    la.Watch(*a);
    lb.Watch(*b);
    Connect(*a, *b, la, lb);
    // An unanswered video request to Bob goes down with the connection too.
    a->SendVideoTransmiteRequest(QStringLiteral("bob"));
    ASSERT_EQ(a->VideoCalls.size(), 1u);
    EXPECT_EQ(devA->OpenSources(), 1);
    // Only Alice's session is closed, on the server side, so her engine sees its connection drop.
    for (TStandinSession* s : fServer->Sessions())
        if (s->LoginName == QStringLiteral("alice"))
            s->Close(QStringLiteral("test"));
    // Losing the connection ends the call on Alice's side with a stop event carrying true.
    ASSERT_TRUE(qxtest::WaitFor([&] { return la.Events.contains("stop bob 1"); }));
    EXPECT_TRUE(a->AudioCalls.empty());
    EXPECT_TRUE(a->VideoCalls.empty());
    // Both the audio call and the unanswered video request are gone, and Alice's source count is
    // back to zero.
    EXPECT_EQ(devA->OpenSources(), 0);
}

// Room voice: members' links through the stand-in's voice hubs, the mixer
// and the playback thread of each engine.
#include "MediaFixture.h"

#include "engine/media/PlayWaveThread.h"
#include "engine/media/RoomAudioMixer.h"
#include "engine/media/RoomAudioTransmitter.h"
#include "engine/model/Room.h"
#include "engine/net/Proxy.h"
#include "engine/protocol/PacketWriter.h"
#include "standin/handlers/RoomService.h"
#include "standin/voicehub/VoiceHubs.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

using TRoomVoice = TRoomAudioTransmitter;

// Mono 8-bit sound of one tone, as the room format carries it.
QByteArray Tone8(double freq, int bytes, double amplitude, int offset = 0)
{
    QByteArray out(bytes, Qt::Uninitialized);
    for (int i = 0; i < bytes; ++i)
        out[i] = char(uchar(std::lround(128 + amplitude * std::sin(2 * M_PI * freq * (i + offset) / 11025.0))));
    return out;
}

// One 0xD6 frame with the given chunks (a chunk's length is written as given).
QByteArray VoiceFrame(const QString& login, const std::vector<std::pair<int, QByteArray>>& chunks)
{
    TPacketWriter w(TRoomVoice::VoiceCommand, 64);
    w.WriteShortText(login, "login");
    for (const auto& [length, bytes] : chunks)
        w.WriteSmallInt(int16_t(length), "length").WriteBytes(bytes, "sound");
    return w.Frame();
}

}  // namespace

class RoomVoiceTest : public MediaTest {
protected:
    void SetUp() override
    {
        MediaTest::SetUp();
        for (const char* login : {"carol", "dave"}) {
            TAccountStore::Account a;
            a.Login = a.DisplayName = QString::fromLatin1(login);
            fStore->AddAccount(a, QStringLiteral("pw"));
        }
        fRooms = std::make_unique<TRoomService>(*fServer, *fStore, *fLogin);
    }

    void TearDown() override
    {
        MediaTest::TearDown();
        fRooms.reset();
    }

    uint16_t OpenHub()
    {
        const uint16_t port = fRooms->VoiceHubs().Open(fRooms->FirstVoicePort, fRooms->LastVoicePort);
        EXPECT_GT(port, 0);
        EXPECT_LT(port, 32768);
        return port;
    }

    QString ToneWav(int freq)
    {
        const QString wav = fTemp.path() + QStringLiteral("/tone%1.wav").arg(freq);
        EXPECT_TRUE(Run("sox", {"-n", "-r", "11025", "-b", "16", "-c", "1", wav, "synth", "4", "sine",
                                QString::number(freq), "vol", "0.2"}));
        return wav;
    }

    // A test speaker on a voice port, linked straight to the hub.
    std::unique_ptr<QTcpSocket> Speaker(uint16_t port)
    {
        auto s = std::make_unique<QTcpSocket>();
        s->connectToHost(QHostAddress::LocalHost, port);
        EXPECT_TRUE(s->waitForConnected(5000));
        return s;
    }

    static std::shared_ptr<TAudioRecord> PlayedOn(const TTestMediaDevices& d)
    {
        const auto records = d.Records();
        return records.empty() ? std::make_shared<TAudioRecord>() : records.back();
    }

    // Tone energy averaged over short windows: the mix may jump in phase where a
    // member's packets met a gap, which would cancel a tone over a long window.
    static double WindowedToneEnergy(const std::vector<double>& s, double freq)
    {
        constexpr size_t window = 1024;
        double sum = 0;
        size_t n = 0;
        for (size_t at = 0; at + window <= s.size(); at += window, ++n)
            sum += ToneEnergy(std::vector<double>(s.begin() + qsizetype(at), s.begin() + qsizetype(at + window)), freq, 11025);
        return n ? sum / double(n) : 0;
    }

    std::unique_ptr<TRoomService> fRooms;
};

TEST_F(RoomVoiceTest, MixerSumsAroundSilenceAndClips)
{
    std::array<QByteArray, TRoomAudioMixer::Positions> blocks;
    blocks[0] = QByteArray::fromHex("c8 0a 8a 80 ff");
    blocks[3] = QByteArray::fromHex("c8 0a 76");
    blocks[5] = QByteArray::fromHex("90");
    // 200+200 clips high, 10+10 clips low, 138+118 cancel, a single sample passes.
    EXPECT_EQ(TRoomAudioMixer::Mix(blocks).toHex(' '), QByteArray("ff 00 80 80 ff"));
}

TEST_F(RoomVoiceTest, FourMembersEachHearTheOtherThreeMixedAndNeverThemselves)
{
    const QStringList names{"alice", "bob", "carol", "dave"};
    const std::vector<int> freqs{400, 700, 1100, 1700};
    std::vector<TQuorvixClient*> engines;
    std::vector<std::shared_ptr<TTestMediaDevices>> devices;
    std::vector<uint16_t> ports;
    for (int i = 0; i < 4; ++i) {
        engines.push_back(&NewClient());
        devices.push_back(GiveDevices(*engines.back(), ToneWav(freqs[size_t(i)])));
        ports.push_back(OpenHub());
    }
    for (size_t i = 0; i < 4; ++i)
        for (size_t j = 0; j < 4; ++j)
            TRoomVoice::Create(names[int(j)], ports[j], engines[i]->ServerAddress(), i == j, engines[i]);
    for (size_t i = 0; i < 4; ++i)
        ASSERT_TRUE(qxtest::WaitFor([&] { return fRooms->VoiceHubs().Hub(ports[i])->LinkCount() == 4; }));

    // Two and a half seconds of each member's mix.
    const int want = 11025 * 5 / 2;
    ASSERT_TRUE(qxtest::WaitFor(
        [&] {
            for (const auto& d : devices)
                if (PlayedOn(*d)->Played().size() < want)
                    return false;
            return true;
        },
        20000));
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[int(i)].toStdString());
        const auto s = Samples8(PlayedOn(*devices[i])->Played().left(want));
        const double own = WindowedToneEnergy(s, freqs[i]);
        for (size_t j = 0; j < 4; ++j) {
            if (j == i)
                continue;
            const double other = WindowedToneEnergy(s, freqs[j]);
            EXPECT_GT(other, 20.0) << "member " << j << " not heard";
            EXPECT_GT(other, 200 * own) << "own voice " << own << " against " << other;
        }
    }
    // Each hub forwarded to the three receivers, never back to the speaker's link.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(fRooms->VoiceHubs().Hub(ports[i])->Forwarded() % 3, 0);
}

TEST_F(RoomVoiceTest, TheMicrophoneGrantOpensAHubThatCarriesTheSpeakerToTheRoom)
{
    auto [a, b] = AliceAndBobOnRelay();
    auto da = GiveDevices(*a);
    auto db = GiveDevices(*b, ToneWav(900));
    std::vector<std::shared_ptr<TRoom>> infos;
    int grantedPort = 0;
    QString grantedAddress;
    a->OnGetRoomInfo = [&](QObject*, const std::shared_ptr<TRoom>& r) { infos.push_back(r); };
    b->OnCanRoomTransfer = [&](QObject*, const QString&, int16_t, int16_t, const QString& address, int port) {
        grantedAddress = address;
        grantedPort = port;
    };
    a->ComeInRoom(QStringLiteral("alice"), QString());
    ASSERT_TRUE(qxtest::WaitFor([&] { return !infos.empty(); }));
    b->ComeInRoom(QStringLiteral("alice"), QString());
    ASSERT_TRUE(qxtest::WaitFor([&] { return fRooms->Members(QStringLiteral("alice")).size() == 2; }));
    b->RequestRoomTaxis();
    ASSERT_TRUE(qxtest::WaitFor([&] { return grantedPort > 0; }));
    // The grant sends no room information; entering again lists B's port.
    const size_t seen = infos.size();
    a->ComeInRoom(QStringLiteral("alice"), QString());
    ASSERT_TRUE(qxtest::WaitFor([&] { return infos.size() == seen + 1; }));
    EXPECT_EQ(infos.back()->VoicePortOf("bob"), grantedPort);
    ASSERT_NE(fRooms->VoiceHubs().Hub(uint16_t(grantedPort)), nullptr);

    const auto speaker = TRoomVoice::Create("bob", grantedPort, grantedAddress, true, b);
    const auto listener = TRoomVoice::Create("bob", infos.back()->VoicePortOf("bob"), a->ServerAddress(), false, a);
    ASSERT_TRUE(qxtest::WaitFor([&] { return PlayedOn(*da)->Played().size() >= 11025; }, 15000));
    const auto heard = Samples8(PlayedOn(*da)->Played().left(11025));
    EXPECT_GT(WindowedToneEnergy(heard, 900), 20.0);
    // The speaker's own engine plays nothing of it.
    EXPECT_TRUE(PlayedOn(*db)->Played().isEmpty());

    // Giving the microphone back closes the hub and the links on it.
    b->DropRoomTaxis();
    ASSERT_TRUE(qxtest::WaitFor([&] { return fRooms->VoiceHubs().Hub(uint16_t(grantedPort)) == nullptr; }));
    EXPECT_TRUE(qxtest::WaitFor([&] { return !listener->LinkConnected() && !speaker->LinkConnected(); }));
}

TEST_F(RoomVoiceTest, OwnSenderTakesNoPositionSoSixOthersAreHeardAndASeventhIsNot)
{
    TQuorvixClient& e = NewClient();
    const auto d = GiveDevices(e);  // a silent microphone
    TRoomVoice::Create("me", OpenHub(), e.ServerAddress(), true, &e);
    const std::vector<int> freqs{300, 500, 700, 900, 1100, 1300, 1500};
    std::vector<std::shared_ptr<TRoomVoice>> receivers;
    std::vector<std::unique_ptr<QTcpSocket>> speakers;
    for (size_t k = 0; k < freqs.size(); ++k) {
        const uint16_t port = OpenHub();
        const QString login = QStringLiteral("m%1").arg(k + 1);
        receivers.push_back(TRoomVoice::Create(login, port, e.ServerAddress(), false, &e));
        speakers.push_back(Speaker(port));
        ASSERT_TRUE(qxtest::WaitFor([&] { return fRooms->VoiceHubs().Hub(port)->LinkCount() == 2; }));
    }
    const int packs = 4;
    for (size_t k = 0; k < freqs.size(); ++k)
        for (int p = 0; p < packs; ++p)
            speakers[k]->write(VoiceFrame(QStringLiteral("m%1").arg(k + 1),
                                          {{2205, Tone8(freqs[k], 2205, 16, p * 2205)}}));
    ASSERT_TRUE(qxtest::WaitFor([&] {
        int queued = 0;
        for (const auto& r : receivers)
            queued += r->QueuedPacks();
        return queued == 0 && PlayedOn(*d)->Played().size() >= packs * 2205;
    }));
    const auto s = Samples8(PlayedOn(*d)->Played());
    for (size_t k = 0; k < 6; ++k)
        EXPECT_GT(WindowedToneEnergy(s, freqs[k]), 20.0) << "member " << k + 1 << " not heard";
    EXPECT_LT(WindowedToneEnergy(s, freqs[6]), 0.5);
}

TEST_F(RoomVoiceTest, PacketsOfChunksOtherLoginsAndOtherFrames)
{
    TQuorvixClient& e = NewClient();
    const auto d = GiveDevices(e);
    const uint16_t port = OpenHub();
    TRoomVoice::Create("bob", port, e.ServerAddress(), false, &e);
    const auto speaker = Speaker(port);
    ASSERT_TRUE(qxtest::WaitFor([&] { return fRooms->VoiceHubs().Hub(port)->LinkCount() == 2; }));
    // Two chunks make two packs; a chunk of length 0 ends its packet; sound
    // under another login and frames of other commands are dropped.
    speaker->write(VoiceFrame("bob", {{1000, Tone8(500, 1000, 30)}, {500, Tone8(500, 500, 30, 1000)}}));
    speaker->write(VoiceFrame("mallory", {{800, Tone8(2000, 800, 30)}}));
    TPacketWriter other(0x01, 8);
    other.WriteBytes(QByteArray(5, 'x'), "junk");
    speaker->write(other.Frame());
    speaker->write(VoiceFrame("BOB", {{0, {}}, {300, Tone8(2000, 300, 30)}}));
    speaker->write(VoiceFrame("bob", {{200, Tone8(500, 200, 30, 1500)}, {900, Tone8(2000, 50, 30)}}));
    ASSERT_TRUE(qxtest::WaitFor([&] { return PlayedOn(*d)->Played().size() >= 1700; }));
    const QByteArray played = PlayedOn(*d)->Played();
    EXPECT_EQ(played.size(), 1700);
    EXPECT_EQ(played, Tone8(500, 1700, 30));

    // A second speaker on the hub hears the first, and nobody hears itself.
    const auto second = Speaker(port);
    ASSERT_TRUE(qxtest::WaitFor([&] { return fRooms->VoiceHubs().Hub(port)->LinkCount() == 3; }));
    const QByteArray frame = VoiceFrame("bob", {{10, QByteArray(10, char(0x90))}});
    speaker->write(frame);
    ASSERT_TRUE(qxtest::WaitFor([&] { return second->bytesAvailable() >= frame.size(); }));
    EXPECT_EQ(second->readAll(), frame);
    EXPECT_EQ(speaker->bytesAvailable(), 0);
    // A frame length below the header closes the link that sent it.
    speaker->write(QByteArray::fromHex("d60100"));
    EXPECT_TRUE(qxtest::WaitFor([&] { return fRooms->VoiceHubs().Hub(port)->LinkCount() == 2; }));
}

TEST_F(RoomVoiceTest, ReplacingFreeingAndBackgroundConnects)
{
    TQuorvixClient& e = NewClient();
    GiveDevices(e);
    const uint16_t port = OpenHub();
    TVoiceHub* hub = fRooms->VoiceHubs().Hub(port);
    const auto first = TRoomVoice::Create("bob", port, e.ServerAddress(), false, &e);
    ASSERT_TRUE(qxtest::WaitFor([&] { return first->LinkConnected() && hub->LinkCount() == 1; }));
    EXPECT_TRUE(TRoomVoice::PlayerRunning(&e));
    // A second transmitter for the login replaces the first and its link.
    const auto second = TRoomVoice::Create("BOB", port, e.ServerAddress(), false, &e);
    EXPECT_FALSE(first->LinkConnected());
    EXPECT_EQ(TRoomVoice::Find(&e, "bob"), second);
    ASSERT_TRUE(qxtest::WaitFor([&] { return second->LinkConnected() && hub->LinkCount() == 1; }));
    // Freeing the last one ends the playback thread; a new one starts another.
    TRoomVoice::FreeTransmitter(&e, "Bob");
    EXPECT_EQ(TRoomVoice::Count(&e), 0);
    EXPECT_FALSE(TRoomVoice::PlayerRunning(&e));
    EXPECT_FALSE(second->LinkConnected());
    const int started = TRoomVoice::PlayersStarted(&e);

    // A port where nobody listens: Create returns, then the member is dropped.
    quint16 closed = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closed = probe.serverPort();
    }
    const auto failed = TRoomVoice::Create("carol", closed, e.ServerAddress(), false, &e);
    EXPECT_EQ(TRoomVoice::PlayersStarted(&e), started + 1);
    ASSERT_TRUE(qxtest::WaitFor([&] { return failed->LinkFailed(); }));
    EXPECT_EQ(TRoomVoice::Count(&e), 0);
    EXPECT_FALSE(TRoomVoice::PlayerRunning(&e));

    // Through a proxy that never answers: the connect waits in the
    // background while the main thread goes on.
    QTcpServer silentProxy;
    ASSERT_TRUE(silentProxy.listen(QHostAddress::LocalHost, 0));
    e.Proxy()->SetProxyType(ptSocks5);
    e.Proxy()->SetAddress(QStringLiteral("127.0.0.1"));
    e.Proxy()->SetPort(silentProxy.serverPort());
    QElapsedTimer clock;
    clock.start();
    const auto waiting = TRoomVoice::Create("dave", port, e.ServerAddress(), false, &e);
    EXPECT_LT(clock.elapsed(), 1000);
    ASSERT_TRUE(qxtest::WaitFor([&] { return silentProxy.hasPendingConnections(); }));
    EXPECT_FALSE(waiting->LinkConnected());
    EXPECT_EQ(TRoomVoice::Count(&e), 1);
    // The proxy goes away: the connect fails and the member is dropped.
    delete silentProxy.nextPendingConnection();
    silentProxy.close();
    ASSERT_TRUE(qxtest::WaitFor([&] { return waiting->LinkFailed(); }));
    EXPECT_EQ(TRoomVoice::Count(&e), 0);
}

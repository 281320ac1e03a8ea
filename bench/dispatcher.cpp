// Frames per second through the server-frame dispatcher for a realistic mix
// of chat messages, presence changes and friend-list parts, against a memcpy
// of the same bytes in the same chunks, measured in the same run.
#include "engine/protocol/FrameDispatcher.h"
#include "engine/protocol/PacketWriter.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

// The generator is seeded with 7, so every run builds the same stream. Values 0–5 give chat
// messages (about 60%), 6–8 presence changes (30%) and 9 friend-list parts (10%). count ends equal
// to frames.
QByteArray BuildStream(int frames, int& count)
{
    std::mt19937 rng(7);
    QByteArray stream;
    count = 0;
    const QString font = QStringLiteral("宋体,9,0,0");
    for (int i = 0; i < frames; ++i) {
        const int kind = int(rng() % 10);
        if (kind < 6) {  // chat message: logins, font, text, time, id
            TPacketWriter w(QxCmd::ChatMessage, 160);
            w.WriteShortText(QStringLiteral("user%1").arg(rng() % 500), "From");
            w.WriteShortText(QStringLiteral("user%1").arg(rng() % 500), "To");
            w.WriteShortText(font, "Font");
            w.WriteCardinal(rng(), "MessageID");
            w.WriteTime(45000.5 + i, "SendTime");
            // Text length is from 20 to 99 copies of one character.
            w.WriteLongText(QString(20 + rng() % 80, QChar(0x4F60)), "Text");
            stream += w.Frame();
        } else if (kind < 9) {  // presence: login, state, status text
            TPacketWriter w(QxCmd::ContactStateChange, 24);
            w.WriteShortText(QStringLiteral("user%1").arg(rng() % 500), "Login");
            w.WriteByte(uint8_t(rng() % 4), "State");
            w.WriteShortText(QStringLiteral("离开"), "Leave");
            stream += w.Frame();
        } else {  // a friend-list part: counts, then records as text
            TPacketWriter w(QxCmd::FriendList, 1600);
            w.WriteSmallInt(200, "Total").WriteSmallInt(int16_t(i % 4), "Part").WriteSmallInt(20, "Count");
            QString records;
            for (int r = 0; r < 20; ++r)
                records += QStringLiteral("user%1\n张三%1\n0\n1\n\n").arg(r);
            w.WriteTextToEnd(records, "Records");
            stream += w.Frame();
        }
        ++count;
    }
    return stream;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main()
{
    int frames = 0;
    const QByteArray stream = BuildStream(200000, frames);
    const int chunk = 4096;  // what one receive typically hands over
    const int rounds = 5;

    // Both loops add to checksum and it is printed, so neither the handlers' reads nor the copies
    // can be dropped as unused.
    long long checksum = 0;
    TFrameDispatcher d(TCommandDirection::Down);
    // Each handler reads the fields in the order BuildStream wrote them. The two reads joined by +
    // may run in either order, but only their summed sizes are used.
    d.SetHandler(QxCmd::ChatMessage, [&](TPacketReader& r) {
        checksum += r.ReadShortText().size() + r.ReadShortText().size();
        r.ReadShortText();
        checksum += r.ReadCardinal() & 1;
        r.ReadTime();
        checksum += r.ReadLongText().size();
    });
    d.SetHandler(QxCmd::ContactStateChange, [&](TPacketReader& r) {
        checksum += r.ReadShortText().size() + r.ReadByte() + r.ReadShortText().size();
    });
    d.SetHandler(QxCmd::FriendList, [&](TPacketReader& r) {
        checksum += r.ReadSmallInt() + r.ReadSmallInt() + r.ReadSmallInt();
        checksum += r.ReadTextToEnd().size();
    });

    const auto t0 = std::chrono::steady_clock::now();
    int dispatched = 0;
    for (int round = 0; round < rounds; ++round)
        for (qsizetype at = 0; at < stream.size(); at += chunk)
            dispatched += d.Feed(stream.constData() + at, int(qMin<qsizetype>(chunk, stream.size() - at)));
    const double ours = Seconds(std::chrono::steady_clock::now() - t0);

    std::vector<char> sink(static_cast<size_t>(chunk));
    const auto t1 = std::chrono::steady_clock::now();
    for (int round = 0; round < rounds; ++round)
        for (qsizetype at = 0; at < stream.size(); at += chunk) {
            const size_t n = size_t(qMin<qsizetype>(chunk, stream.size() - at));
            std::memcpy(sink.data(), stream.constData() + at, n);
            // The copied chunk's last byte is read so each copy has a use.
            checksum += sink[n - 1];
        }
    const double reference = Seconds(std::chrono::steady_clock::now() - t1);

    // The count is checked only after both timings, so the check costs neither side. Five rounds
    // of 200,000 frames must give exactly 1,000,000.
    if (dispatched != frames * rounds) {
        std::fprintf(stderr, "dispatched %d frames, expected %d\n", dispatched, frames * rounds);
        return 1;
    }
    // MB here means 10^6 bytes across all rounds.
    const double mb = double(stream.size()) * rounds / 1e6;
    std::printf("stream: %d frames, %.1f MB, %d rounds, %d-byte reads (checksum %lld)\n", frames,
                double(stream.size()) / 1e6, rounds, chunk, checksum);
    std::printf("dispatcher: %.0f frames/s, %.1f MB/s\n", dispatched / ours, mb / ours);
    std::printf("memcpy reference: %.0f frames/s equivalent, %.1f MB/s\n", dispatched / reference, mb / reference);
    std::printf("ratio dispatcher/memcpy time: %.1f\n", ours / reference);
    return 0;
}

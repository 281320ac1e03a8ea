/*
 * Tests TFrameDispatcher, which cuts a byte stream into frames and passes each body to the handler
 * set for its code. Each frame is a 1-byte code and a 2-byte little-endian total length, then the
 * body. A Recorder logs every handler call, unknown code, handler error and protocol error as one
 * line, so whole runs compare as string lists. The tests check that a bad frame costs only itself,
 * that any split of the input gives the same log, and that a length below 3 stops the stream until
 * Reset. They also cover Reset and Feed from inside a handler, and the separate code spaces of the
 * up and down directions.
 */
#include "engine/protocol/FrameDispatcher.h"
#include "engine/protocol/PacketWriter.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <random>
#include <set>

namespace {

// Builds a well-formed frame through TPacketWriter, so its length field is always right; the body
// is written with no length prefix of its own.
QByteArray Frame(uint8_t code, const QByteArray& body = QByteArray())
{
    TPacketWriter w(code);
    w.WriteBytes(body, "body");
    return w.Frame();
}

// Writes the header by hand, low length byte first, so a test can give a length that disagrees
// with the body; length 0x8000 gives bytes 00 80.
QByteArray RawFrame(uint8_t code, uint16_t length, const QByteArray& body = QByteArray())
{
    QByteArray f;
    f += char(code);
    f += char(length & 0xFF);
    f += char(length >> 8);
    return f + body;
}

// A client-side dispatcher whose handlers, skips and errors all land in one log.
struct Recorder {
    // Client side: it dispatches the codes a server sends down.
    TFrameDispatcher D{TCommandDirection::Down};
    QStringList Log;

    Recorder()
    {
        // Each of these codes logs H, the code in hex and the whole body in hex.
        for (uint8_t code : {QxCmd::ServerHello, QxCmd::HeartbeatReply, QxCmd::ChatMessage, QxCmd::FriendList})
            D.SetHandler(code, [this](TPacketReader& r) {
                Log << QStringLiteral("H %1 %2").arg(r.Code(), 0, 16).arg(QString::fromLatin1(r.ReadBytesToEnd().toHex()));
            });
        // 0x08 reads a 4-byte field: a shorter body is the handler's error.
        D.SetHandler(QxCmd::ContactStateChange, [this](TPacketReader& r) {
            Log << QStringLiteral("S %1").arg(r.ReadCardinal());
        });
        // 0x0A always throws.
        D.SetHandler(QxCmd::Dropped, [](TPacketReader&) { throw std::runtime_error("boom"); });
        // U gets the code and the frame's total length, E a handler's failure, and P a fault that
        // breaks the stream.
        D.OnUnknownCommand = [this](uint8_t code, int length) { Log << QStringLiteral("U %1 %2").arg(code, 0, 16).arg(length); };
        D.OnHandlerError = [this](uint8_t code, const QString& m) { Log << QStringLiteral("E %1 %2").arg(code, 0, 16).arg(m); };
        D.OnProtocolError = [this](const QString& m) { Log << QStringLiteral("P ") + m; };
    }
};

// A realistic stream with every local fault in it: an unknown code, a short
// body, a throwing handler, an empty body and a frame for the other direction.
QByteArray MixedStream()
{
    QByteArray s;
    s += Frame(QxCmd::ServerHello, QByteArray::fromHex("0201000300ffff00"));
    s += Frame(0x0B, "junk");                       // unknown in both directions
    s += Frame(QxCmd::ChatMessage, QByteArray(300, 'c'));
    s += Frame(QxCmd::ContactStateChange, "ab");    // short body
    s += Frame(QxCmd::ContactStateChange, QByteArray::fromHex("07000000"));
    s += Frame(QxCmd::Dropped, "x");                // handler throws
    s += Frame(QxCmd::HeartbeatReply);              // empty body
    s += Frame(QxCmd::LoginRequest, "up only");     // a client never receives 0x02
    s += Frame(QxCmd::FriendList, QByteArray(5000, 'f'));
    return s;
}

// Feeds stream to a fresh Recorder in pieces that end at each cut, then the rest. Cuts must be
// ascending: cuts {2, 5} feed bytes [0,2), [2,5) and then [5,end). It then checks nothing is left
// buffered.
QStringList Dispatch(const QByteArray& stream, const std::vector<int>& cuts)
{
    Recorder r;
    int at = 0;
    for (int cut : cuts) {
        r.D.Feed(stream.mid(at, cut - at));
        at = cut;
    }
    r.D.Feed(stream.mid(at));
    EXPECT_EQ(r.D.Buffered(), 0);
    return r.Log;
}

}  // namespace

TEST(FrameDispatcher, LocalFaultsCostOnlyTheirOwnFrame)
{
    const QStringList log = Dispatch(MixedStream(), {});
    // Nine frames give nine lines, so no fault stopped the dispatcher.
    ASSERT_EQ(log.size(), 9) << log.join('\n').toStdString();
    EXPECT_TRUE(log[0].startsWith("H 1 0201"));
    // Code 0x0B with length 7, which is 3 header bytes plus 4 body bytes.
    EXPECT_EQ(log[1], "U b 7");
    EXPECT_TRUE(log[2].startsWith("H 3a 6363"));
    // The 2-byte body makes the 4-byte read fail; this is a handler error for code 8, not a stream
    // error.
    EXPECT_TRUE(log[3].startsWith(QStringLiteral("E 8 处理TCP数据时出错："))) << log[3].toStdString();
    // The next frame's bytes 07 00 00 00 read as 7, little-endian.
    EXPECT_EQ(log[4], "S 7");
    EXPECT_EQ(log[5], QStringLiteral("E a 处理TCP数据时出错：boom"));
    EXPECT_EQ(log[6], "H 1e ");
    // 0x02 is 10 long (3 + 7) and unknown to a client dispatcher.
    EXPECT_EQ(log[7], "U 2 10");
    EXPECT_TRUE(log[8].startsWith("H 5 6666"));
}

TEST(FrameDispatcher, ByteByByteAndRandomSplitsGiveTheSameCalls)
{
    // The mixed stream, and the same stream broken by a bad length before its end.
    const QByteArray broken = MixedStream() + RawFrame(QxCmd::ChatMessage, 1) + Frame(QxCmd::HeartbeatReply);
    for (const QByteArray& stream : {MixedStream(), broken}) {
        const QStringList whole = Dispatch(stream, {});
        ASSERT_EQ(whole.size(), stream == broken ? 10 : 9);

        // A cut at every offset feeds the stream one byte at a time.
        std::vector<int> everyByte;
        for (int i = 1; i < stream.size(); ++i)
            everyByte.push_back(i);
        EXPECT_EQ(Dispatch(stream, everyByte), whole);

        // A fixed seed makes the split points the same on every run.
        std::mt19937 rng(20240607);
        for (int round = 0; round < 50; ++round) {
            std::uniform_int_distribution<int> pick(1, int(stream.size()) - 1);
            std::vector<int> cuts;
            // Between 1 and 12 cuts per round; duplicates are removed so no piece is empty.
            for (int i = 0, n = round % 12 + 1; i < n; ++i)
                cuts.push_back(pick(rng));
            std::sort(cuts.begin(), cuts.end());
            cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
            EXPECT_EQ(Dispatch(stream, cuts), whole) << "round " << round;
        }
    }
}

TEST(FrameDispatcher, IncompleteFrameWaitsForItsLastByte)
{
    Recorder r;
    const QByteArray f = Frame(QxCmd::ChatMessage, "hello");
    // Feed returns 0 while the last byte is missing, and all the earlier bytes stay buffered.
    EXPECT_EQ(r.D.Feed(f.left(f.size() - 1)), 0);
    EXPECT_EQ(r.D.Buffered(), f.size() - 1);
    EXPECT_TRUE(r.Log.isEmpty());
    EXPECT_EQ(r.D.Feed(f.right(1)), 1);
    EXPECT_EQ(r.Log, QStringList{"H 3a 68656c6c6f"});
}

TEST(FrameDispatcher, LengthBelowThreeEndsTheStreamWithAReason)
{
    // 0 and 2 are below the header size. 0xFFFF and 0x8000 read as signed 16-bit values are -1 and
    // -32768, and the reason text must contain that signed number.
    for (uint16_t bad : {uint16_t(0), uint16_t(2), uint16_t(0xFFFF), uint16_t(0x8000)}) {
        SCOPED_TRACE(bad);
        Recorder r;
        // A good frame, a bad one, then a good one: only the first is handled before the protocol
        // error.
        QByteArray s = Frame(QxCmd::HeartbeatReply) + RawFrame(QxCmd::ChatMessage, bad, "zz") + Frame(QxCmd::HeartbeatReply);
        r.D.Feed(s);
        ASSERT_EQ(r.Log.size(), 2);
        EXPECT_EQ(r.Log[0], "H 1e ");
        EXPECT_TRUE(r.Log[1].startsWith(QStringLiteral("P 处理TCP数据时出错："))) << r.Log[1].toStdString();
        EXPECT_TRUE(r.D.Failed());
        EXPECT_TRUE(r.D.FailReason().contains(QString::number(int16_t(bad))));
        // Nothing more is taken from the broken stream...
        r.D.Feed(Frame(QxCmd::HeartbeatReply));
        EXPECT_EQ(r.Log.size(), 2);
        EXPECT_EQ(r.D.Buffered(), 0);
        // ...until the next connection starts afresh.
        r.D.Reset();
        r.D.Feed(Frame(QxCmd::HeartbeatReply));
        EXPECT_EQ(r.Log.size(), 3);
    }
}

TEST(FrameDispatcher, ResetInsideAHandlerDropsTheRestOfTheOldStream)
{
    Recorder r;
    // Replaces the Recorder's throwing handler with one that resets the dispatcher in the middle
    // of a Feed.
    r.D.SetHandler(QxCmd::Dropped, [&](TPacketReader&) {
        r.Log << "reset";
        r.D.Reset();
    });
    r.D.Feed(Frame(QxCmd::Dropped) + Frame(QxCmd::HeartbeatReply) + Frame(QxCmd::HeartbeatReply));
    // Both heartbeats from the same Feed call are discarded along with the old stream.
    EXPECT_EQ(r.Log, QStringList{"reset"});
    EXPECT_EQ(r.D.Buffered(), 0);
}

TEST(FrameDispatcher, DirectionsKeepTheirOwnCodeSpaces)
{
    EXPECT_STREQ(FindCommand(0x96, TCommandDirection::Up)->Name, "Offline-file download request");
    EXPECT_STREQ(FindCommand(0x96, TCommandDirection::Down)->Name, "Registration code image");
    EXPECT_TRUE(IsKnownCommand(QxCmd::Probe, TCommandDirection::Up));
    EXPECT_FALSE(IsKnownCommand(QxCmd::Probe, TCommandDirection::Down));
    EXPECT_TRUE(IsKnownCommand(QxCmd::CustomMessage, TCommandDirection::Down));
    EXPECT_FALSE(IsKnownCommand(QxCmd::CustomMessage, TCommandDirection::Up));
    EXPECT_FALSE(IsKnownCommand(0x0B, TCommandDirection::Down));
    EXPECT_FALSE(IsKnownCommand(0x0B, TCommandDirection::Up));

    // The server side dispatches what clients send.
    TFrameDispatcher server(TCommandDirection::Up);
    int logins = 0, unknown = 0;
    server.SetHandler(QxCmd::LoginRequest, [&](TPacketReader&) { ++logins; });
    server.OnUnknownCommand = [&](uint8_t, int) { ++unknown; };
    server.Feed(Frame(QxCmd::LoginRequest, "x") + Frame(QxCmd::ServerHello, "y"));
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(unknown, 1);
}

TEST(FrameDispatcher, CommandTableHasEveryRowOnce)
{
    int up = 0, down = 0;
    std::set<std::pair<int, int>> seen;
    for (const TCommandInfo& c : CommandTable()) {
        // A row is its code and direction; a repeated pair fails here and names the code.
        EXPECT_TRUE(seen.insert({c.Code, int(c.Direction)}).second) << int(c.Code);
        // A row counts toward up if bit 1 of Direction is set and toward down if bit 2 is. 105 +
        // 112 = 217 is more than 165 rows, so some rows count in both.
        up += (uint8_t(c.Direction) & 1) != 0;
        down += (uint8_t(c.Direction) & 2) != 0;
    }
    EXPECT_EQ(CommandTable().size(), 165u);  // with the registration data and password change requests
    // Codes travelling down that the client must recognise include both-way ones.
    EXPECT_EQ(FindCommand(QxCmd::TeamMessage, TCommandDirection::Down)->Direction, TCommandDirection::Both);
    EXPECT_EQ(up, 105);
    EXPECT_EQ(down, 112);
}

TEST(FrameDispatcher, BytesFedFromInsideAHandlerQueueBehindTheCurrentOnes)
{
    Recorder r;
    // The handler feeds another frame while the dispatcher is still working through the current
    // Feed.
    r.D.SetHandler(QxCmd::Dropped, [&](TPacketReader&) {
        r.Log << "nested";
        r.D.Feed(Frame(QxCmd::ChatMessage, "2"));
    });
    // Once with nothing held back, once behind an incomplete frame.
    const QByteArray s = Frame(QxCmd::Dropped) + Frame(QxCmd::ChatMessage, "1");
    r.D.Feed(s);
    // The nested "2" frame comes after the "1" frame that was already queued, not before it.
    const QStringList expected{"nested", "H 3a 31", "H 3a 32"};
    EXPECT_EQ(r.Log, expected);
    r.Log.clear();
    r.D.Feed(s.left(1));
    r.D.Feed(s.mid(1));
    EXPECT_EQ(r.Log, expected);
    EXPECT_EQ(r.D.Buffered(), 0);
}

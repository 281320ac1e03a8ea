/*
 * Tests TCopyDataChannel, where a listener takes a class name and senders deliver (code, text)
 * messages to it over a local socket. A frame from EncodeFrame is a little-endian int32 code, then
 * a little-endian uint32 length, then that many text bytes ending in a NUL. The fixture points
 * XDG_RUNTIME_DIR at a temporary folder, listens under kClass and records each CopyDataReceived in
 * arrival order. TearDown closes the sender connections before the listener, then restores the
 * variable. Child tests run this same program with a gtest filter and take their instructions from
 * environment variables.
 */
#include "platform/CopyDataChannel.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

const QString kClass = QStringLiteral("QX2010.QX2011.TestChannel");

// Every channel test runs in a runtime folder of its own, as other test
// programs on this machine listen under the same names.
class CopyDataChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fRuntime.isValid());
        // The old value is kept so TearDown can restore it for later tests in the same program.
        fOldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(fRuntime.path()));
        // true asks Listen to clear a stale socket under the name first, as
        // StaleSocketIsRemovedOnlyWhenAsked shows.
        ASSERT_TRUE(fChannel.Listen(kClass, true));
        // Appending in signal order makes fReceived the arrival order the tests compare with.
        QObject::connect(&fChannel, &TCopyDataChannel::CopyDataReceived,
                         [this](int code, const QString& text) { fReceived.append({code, text}); });
    }
    void TearDown() override
    {
        // Send keeps its connections open across calls, as
        // SenderRestartedReceiverStillGetsMessages relies on. They are closed here so the next
        // test's listener is not reached through an old connection.
        TCopyDataChannel::CloseSenders();
        fChannel.Close();
        qputenv("XDG_RUNTIME_DIR", fOldRuntime);
    }
    // Waits up to 10000 for at least n messages. Using >= lets any extra messages show up in the
    // later equality check instead of as a timeout.
    bool WaitForCount(int n) { return qxtest::WaitFor([&] { return fReceived.size() >= n; }, 10000); }

    QTemporaryDir fRuntime;
    QByteArray fOldRuntime;
    TCopyDataChannel fChannel;
    QList<QPair<int, QString>> fReceived;
};

TEST_F(CopyDataChannelTest, BurstArrivesInOrderWithChineseTexts)
{
    // Hanzi, spaces, '@', '/' and an empty text are all sent before any is read, so both order and
    // each text must survive the encoding.
    const QList<QPair<int, QString>> burst = {
        {9012, QStringLiteral("10001")},
        {9036, QStringLiteral("密码 with spaces")},
        {9014, QStringLiteral("翠鸣用户")},
        {9013, QStringLiteral("Images/Head/12.bmp")},
        {9031, QStringLiteral("msn=a@b.com@qq=123@")},
        {9015, QStringLiteral("1")},
        {9017, QString()},
    };
    for (const auto& m : burst)
        ASSERT_TRUE(TCopyDataChannel::Send(kClass, m.first, m.second));
    ASSERT_TRUE(WaitForCount(burst.size()));
    EXPECT_EQ(fReceived, burst);
}

TEST_F(CopyDataChannelTest, EmptyTextIsOneNulByte)
{
    // The empty text still takes one byte: a 4-byte code, a 4-byte length and one NUL make 9
    // bytes.
    const QByteArray frame = TCopyDataChannel::EncodeFrame(9020, QString());
    ASSERT_EQ(frame.size(), 9);
    EXPECT_EQ(qFromLittleEndian<qint32>(frame.constData()), 9020);
    EXPECT_EQ(qFromLittleEndian<quint32>(frame.constData() + 4), 1u);
    EXPECT_EQ(frame.at(8), '\0');
    // CP936 on the wire: two bytes per hanzi.
    EXPECT_EQ(qFromLittleEndian<quint32>(TCopyDataChannel::EncodeFrame(1, QStringLiteral("翠鸣")).constData() + 4), 5u);
}

TEST_F(CopyDataChannelTest, FramesSplitAnywhereAndCutAtNul)
{
    QByteArray stream;
    QList<QPair<int, QString>> expected;
    // Forty frames give a stream long enough that random chunks cut through headers and texts
    // alike.
    for (int i = 0; i < 40; ++i) {
        const QString text = QStringLiteral("第%1条 message").arg(i);
        stream += TCopyDataChannel::EncodeFrame(9000 + i, text);
        expected.append({9000 + i, text});
    }
    // The length rules, not the NUL: bytes after a NUL inside the frame are dropped.
    QByteArray withTail = TCopyDataChannel::EncodeFrame(9030, QStringLiteral("http://a/"));
    // Dropping the final NUL and appending "\0junk" leaves the 9 address bytes followed by 5 more
    // bytes.
    withTail.chop(1);
    withTail += QByteArray("\0junk", 5);
    // The length is rewritten to 14 (9 + 5). The reader must take all 14 bytes but keep only the 9
    // before the NUL.
    qToLittleEndian<quint32>(quint32(withTail.size() - 8), withTail.data() + 4);
    stream += withTail;
    expected.append({9030, QStringLiteral("http://a/")});

    // A bare QLocalSocket writes the stream, so the test rather than Send decides where it is
    // split.
    QLocalSocket raw;
    raw.connectToServer(TCopyDataChannel::ServerPath(kClass));
    ASSERT_TRUE(raw.waitForConnected(3000));
    auto* random = QRandomGenerator::global();
    for (int pos = 0; pos < stream.size();) {
        // bounded(13) gives 0 to 12, so chunks are 1 to 13 bytes, cut short at the end of the
        // stream.
        const int n = std::min<int>(1 + int(random->bounded(13)), int(stream.size()) - pos);
        raw.write(stream.mid(pos, n));
        raw.flush();
        pos += n;
        // processEvents lets the listener read between writes, so it meets the frames in pieces.
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(WaitForCount(expected.size()));
    EXPECT_EQ(fReceived, expected);
}

TEST_F(CopyDataChannelTest, OversizeFrameDropsOnlyThatPeer)
{
    QSignalSpy dropped(&fChannel, &TCopyDataChannel::PeerDropped);
    QLocalSocket raw;
    raw.connectToServer(TCopyDataChannel::ServerPath(kClass));
    ASSERT_TRUE(raw.waitForConnected(3000));
    QByteArray header(8, '\0');
    qToLittleEndian<qint32>(9030, header.data());
    // The length is one over MaxFrameBytes, and only 100 bytes follow it. Because the peer is
    // dropped anyway, the rejection must rest on the header alone.
    qToLittleEndian<quint32>(TCopyDataChannel::MaxFrameBytes + 1, header.data() + 4);
    // A valid frame comes first in the same write and is still delivered, so frames are handled
    // one by one up to the bad one.
    raw.write(TCopyDataChannel::EncodeFrame(9012, QStringLiteral("before")) + header + QByteArray(100, 'x'));
    raw.flush();
    // The listener closes this peer's connection, which the test sees as the socket going
    // unconnected.
    ASSERT_TRUE(qxtest::WaitFor([&] { return raw.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(dropped.size(), 1);
    ASSERT_EQ(fReceived.size(), 1);
    EXPECT_EQ(fReceived.at(0).second, QStringLiteral("before"));

    // Others still get through.
    ASSERT_TRUE(TCopyDataChannel::Send(kClass, 9020, QString()));
    ASSERT_TRUE(WaitForCount(2));
    EXPECT_EQ(fReceived.at(1).first, 9020);
}

TEST_F(CopyDataChannelTest, NothingArrivesAfterAHandlerClosedTheChannel)
{
    // Qt calls slots in connection order, so the fixture's recorder stores 9019 before this slot
    // closes the channel.
    QObject::connect(&fChannel, &TCopyDataChannel::CopyDataReceived, [this](int code, const QString&) {
        if (code == 9019)
            fChannel.Close();
    });
    QLocalSocket raw;
    raw.connectToServer(TCopyDataChannel::ServerPath(kClass));
    ASSERT_TRUE(raw.waitForConnected(3000));
    // Both frames in one write, so they are read together.
    raw.write(TCopyDataChannel::EncodeFrame(9019, QString()) + TCopyDataChannel::EncodeFrame(9020, QString()));
    raw.flush();
    ASSERT_TRUE(WaitForCount(1));
    // Close also ends the peer's connection. 9020, which arrived with 9019, must then be discarded
    // and not emitted.
    ASSERT_TRUE(qxtest::WaitFor([&] { return raw.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(fReceived, (QList<QPair<int, QString>>{{9019, QString()}}));
}

TEST_F(CopyDataChannelTest, FindingAWindowIsConnecting)
{
    // Exists is true only while a listener accepts connections under the name.
    EXPECT_TRUE(TCopyDataChannel::Exists(kClass));
    EXPECT_FALSE(TCopyDataChannel::Exists(QStringLiteral("QX2010.QX2011.Nobody")));
    EXPECT_FALSE(TCopyDataChannel::Send(QStringLiteral("QX2010.QX2011.Nobody"), 9020, QString()));
    // A second program cannot take the name while this one listens, even when asked to clear a stale one.
    TCopyDataChannel second;
    QString error;
    // The third argument receives the reason Listen failed.
    EXPECT_FALSE(second.Listen(kClass, true, &error));
    EXPECT_FALSE(error.isEmpty());
    // Closing removes the socket: the window is gone.
    fChannel.Close();
    EXPECT_FALSE(TCopyDataChannel::Exists(kClass));
    EXPECT_FALSE(QFile::exists(TCopyDataChannel::ServerPath(kClass)));
}

TEST_F(CopyDataChannelTest, StaleSocketIsRemovedOnlyWhenAsked)
{
    // A socket file nobody listens on, as a killed program leaves it.
    const QString path = TCopyDataChannel::ServerPath(QStringLiteral("QX2010.QX2011.Stale"));
    {
        // Opening for writing creates an empty file at the server path. The scope closes it before
        // Listen runs.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TCopyDataChannel channel;
    // Without the clear flag, Listen fails and leaves the file in place. With the flag, the same
    // path is taken over.
    EXPECT_FALSE(channel.Listen(QStringLiteral("QX2010.QX2011.Stale"), false));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(channel.Listen(QStringLiteral("QX2010.QX2011.Stale"), true));
}

TEST_F(CopyDataChannelTest, SenderRestartedReceiverStillGetsMessages)
{
    ASSERT_TRUE(TCopyDataChannel::Send(kClass, 9018, QString()));
    ASSERT_TRUE(WaitForCount(1));
    // Closing and listening again gives a new server, while the sender's kept connection still
    // points at the old one.
    fChannel.Close();
    ASSERT_TRUE(fChannel.Listen(kClass, true));
    QObject::connect(&fChannel, &TCopyDataChannel::CopyDataReceived,
                     [this](int code, const QString& text) { fReceived.append({code, text}); });
    // The old connection is dead: the next send reconnects (possibly after one lost try).
    ASSERT_TRUE(qxtest::WaitFor([&] {
        TCopyDataChannel::Send(kClass, 9026, QString());
        return fReceived.size() >= 2;
    }));
    // at(1) is the first message after the restart. Retries may add further 9026 entries after it.
    EXPECT_EQ(fReceived.at(1).first, 9026);
}

// Child side of FlushBeforeExitLosesNothing: sends a burst and exits at once.
TEST(CopyDataChannelChild, SendBurstThenExit)
{
    // The target name arrives through the environment. Without it the test skips, so a normal run
    // passes over it.
    const QString target = qEnvironmentVariable("QX_CHANNEL_CHILD_TARGET");
    if (target.isEmpty())
        GTEST_SKIP() << "started only by FlushBeforeExitLosesNothing";
    for (int i = 0; i < 2000; ++i)
        ASSERT_TRUE(TCopyDataChannel::Send(target, 9030, QStringLiteral("http://host/%1/翠鸣").arg(i)));
    // After the loop, data may still be queued; Flush must report it all written within its 10000
    // limit.
    ASSERT_TRUE(TCopyDataChannel::Flush(10000));
    std::_Exit(0);  // no clean-up that might write the rest for us
}

TEST_F(CopyDataChannelTest, FlushBeforeExitLosesNothing)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QX_CHANNEL_CHILD_TARGET"), kClass);
    // The child shares the fixture's runtime folder, so kClass leads it to this test's listener.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), fRuntime.path());
    child.setProcessEnvironment(env);
    // The child is this same test program, filtered down to the child test.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=CopyDataChannelChild.SendBurstThenExit")});
    ASSERT_TRUE(child.waitForStarted());
    // All 2000 messages must arrive. On failure, the streamed count shows how many came through.
    ASSERT_TRUE(WaitForCount(2000)) << fReceived.size();
    ASSERT_TRUE(qxtest::WaitFor([&] { return child.state() == QProcess::NotRunning; }));
    EXPECT_EQ(child.exitCode(), 0);
    // The last text received must be number 1999, the final one sent.
    EXPECT_EQ(fReceived.last().second, QStringLiteral("http://host/1999/翠鸣"));
}

}  // namespace

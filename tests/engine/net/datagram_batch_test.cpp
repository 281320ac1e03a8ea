#include "NetTestSupport.h"

#include "engine/net/BlockingUDPSocket.h"
#include "engine/net/DatagramBatch.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cerrno>
#include <mutex>
#include <netinet/in.h>

using qxtest::WaitFor;

namespace {

// One scripted answer of the kernel: a count taken, or -1 with an error.
struct Answer {
    int Result;
    int Error = 0;
};

struct BatchCase {
    const char* Name;
    std::vector<Answer> Answers;
    unsigned Sent, Lost;
    std::vector<unsigned> CallStarts;  // the message each call began with
    int Waits;
};

class DatagramBatchTest : public ::testing::TestWithParam<BatchCase> {};

TEST_P(DatagramBatchTest, EveryDatagramIsSentOnceOrCountedLost)
{
    const BatchCase& c = GetParam();
    mmsghdr messages[8]{};
    size_t next = 0;
    std::vector<unsigned> starts;
    int waits = 0;
    TDatagramBatchOps ops;
    ops.SendMany = [&](int, mmsghdr* m, unsigned count) {
        starts.push_back(unsigned(m - messages));
        if (next >= c.Answers.size()) {
            ADD_FAILURE() << "called again after the script ended";
            return int(count);
        }
        const Answer a = c.Answers[next++];
        EXPECT_LE(a.Result, int(count));
        errno = a.Error;
        return a.Result;
    };
    ops.WaitWritable = [&](int, int) {
        ++waits;
        return true;
    };
    const TDatagramBatchResult r = SendDatagramBatch(-1, messages, 8, ops, 2, 0);
    EXPECT_EQ(r.Sent, c.Sent);
    EXPECT_EQ(r.Lost, c.Lost);
    EXPECT_EQ(starts, c.CallStarts);
    EXPECT_EQ(r.Calls, unsigned(c.CallStarts.size()));
    EXPECT_EQ(waits, c.Waits);
}

INSTANTIATE_TEST_SUITE_P(
    Kernel, DatagramBatchTest,
    ::testing::Values(
        BatchCase{"AllAtOnce", {{8}}, 8, 0, {0}, 0},
        // The kernel takes part of the run: the rest follows from where it stopped.
        BatchCase{"Partial", {{3}, {4}, {1}}, 8, 0, {0, 3, 7}, 0},
        BatchCase{"InterruptedIsRetried", {{-1, EINTR}, {8}}, 8, 0, {0, 0}, 0},
        // A full send buffer mid-run: waited for, then the same datagram again.
        BatchCase{"FullBufferMidBatch", {{5}, {-1, EAGAIN}, {3}}, 8, 0, {0, 5, 5}, 1},
        // A buffer that stays full: the datagram in front is given up after
        // the waits, the rest still goes.
        BatchCase{"FullBufferStaysFull", {{2}, {-1, EAGAIN}, {-1, EAGAIN}, {-1, EAGAIN}, {5}}, 7, 1, {0, 2, 2, 2, 3}, 2},
        // A refused datagram (an earlier send's ICMP error) is lost alone.
        BatchCase{"RefusedMidBatch", {{2}, {-1, ECONNREFUSED}, {5}}, 7, 1, {0, 2, 3}, 0},
        BatchCase{"RefusedLast", {{7}, {-1, EMSGSIZE}}, 7, 1, {0, 7}, 0}),
    [](const ::testing::TestParamInfo<BatchCase>& i) { return std::string(i.param.Name); });

// A run of datagrams, the last one short, arrives as separate datagrams in
// order; what OnRead sends back while a batch is handed over reaches the
// peer too, once each, in order.
TEST(BlockingUDPSocket, BatchesKeepDatagramsApartAndRepliesGoOut)
{
    TBlockingUDPSocket a, b;
    std::mutex lock;
    std::vector<QByteArray> atA, atB;
    a.SynchronizeEvents = b.SynchronizeEvents = false;
    a.OnRead = [&](TBlockingUDPSocket*, const TBlockingUDPSocketRevcBuf& buf, int count, const QString&, int) {
        std::lock_guard<std::mutex> guard(lock);
        atA.emplace_back(buf.data(), count);
    };
    b.OnRead = [&](TBlockingUDPSocket* self, const TBlockingUDPSocketRevcBuf& buf, int count, const QString& from,
                   int port) {
        const QByteArray got(buf.data(), count);
        {
            std::lock_guard<std::mutex> guard(lock);
            atB.push_back(got);
        }
        const QByteArray reply = "ack " + got.left(4);
        self->SendTo(reply.constData(), int(reply.size()), from, port);
    };
    // Room in the kernel for every datagram in flight: a loss here would be
    // the kernel's, not the batching's.
    for (TBlockingUDPSocket* s : {&a, &b})
        s->SetRecvBufferSize(1 << 20);
    a.Open(0);
    b.Open(0);

    constexpr int kCount = 100;
    std::vector<QByteArray> sent;
    for (int i = 0; i < kCount; ++i)
        sent.push_back(QByteArray::number(1000 + i) + QByteArray(i == kCount - 1 ? 3 : 500, char('a' + i % 26)));
    std::vector<QByteArrayView> views(sent.begin(), sent.end());
    // Several runs, so that some arrive while others are being handed over.
    int taken = 0;
    for (int i = 0; i < kCount; i += 25)
        taken += a.SendBatch(views.data() + i, 25, QStringLiteral("127.0.0.1"), b.LocalPort());
    EXPECT_EQ(taken, kCount);

    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard<std::mutex> guard(lock);
        return atA.size() >= size_t(kCount);
    }));
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(atB, sent);
    ASSERT_EQ(atA.size(), size_t(kCount));
    for (int i = 0; i < kCount; ++i)
        EXPECT_EQ(atA[size_t(i)], "ack " + QByteArray::number(1000 + i));
}

// A socket closed by its own OnRead in the middle of a batch hands over no
// further datagram of that batch.
TEST(BlockingUDPSocket, CloseInsideABatchStopsTheRest)
{
    TBlockingUDPSocket s, peer;
    std::mutex lock;
    std::condition_variable released;
    bool release = false;
    std::atomic<int> delivered{0};
    s.SynchronizeEvents = false;
    s.OnRead = [&](TBlockingUDPSocket* self, const TBlockingUDPSocketRevcBuf& buf, int count, const QString&, int) {
        ++delivered;
        if (QByteArray(buf.data(), count) == "hold") {
            // Holds the receive thread while the batch piles up behind it.
            std::unique_lock<std::mutex> guard(lock);
            released.wait_for(guard, std::chrono::seconds(10), [&] { return release; });
            return;
        }
        self->Close();
    };
    s.Open(0);
    peer.Open(0);
    const QByteArrayView hold[] = {"hold"};
    peer.SendBatch(hold, 1, QStringLiteral("127.0.0.1"), s.LocalPort());
    ASSERT_TRUE(WaitFor([&] { return delivered.load() == 1; }));
    const QByteArrayView run[] = {"one", "two", "three", "four"};
    EXPECT_EQ(peer.SendBatch(run, 4, QStringLiteral("127.0.0.1"), s.LocalPort()), 4);
    {
        std::lock_guard<std::mutex> guard(lock);
        release = true;
    }
    released.notify_all();
    ASSERT_TRUE(WaitFor([&] { return !s.Active(); }));
    EXPECT_EQ(delivered.load(), 2);
}

}  // namespace

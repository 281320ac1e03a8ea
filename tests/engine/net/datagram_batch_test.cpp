#include "NetTestSupport.h"

#include "engine/net/BlockingUDPSocket.h"
#include "engine/net/DatagramBatch.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <utility>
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

// Sending runs of datagrams (the kernel cutting them, or one per message)
// and taking them in (coalesced and cut here, or one each).
class BatchedSocketTest : public ::testing::TestWithParam<bool> {};

// A run of datagrams, the last one short, arrives as separate datagrams in
// order; what OnRead sends back while a batch is handed over reaches the
// peer too, once each, in order.
TEST_P(BatchedSocketTest, BatchesKeepDatagramsApartAndRepliesGoOut)
{
    TBlockingUDPSocket a, b;
    a.CoalesceDatagrams = b.CoalesceDatagrams = GetParam();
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
    // the kernel's, not the batching's. Datagrams are taken up to the size
    // sent, as a stream channel takes them (not the receive buffer's size:
    // each piece cut from an arrival would then be a megabyte).
    for (TBlockingUDPSocket* s : {&a, &b}) {
        s->MaxDatagramSize = 1024;
        s->SetRecvBufferSize(1 << 20);
    }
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

    const bool allBack = WaitFor([&] {
        std::lock_guard<std::mutex> guard(lock);
        return atA.size() >= size_t(kCount);
    }, 30000);
    std::lock_guard<std::mutex> guard(lock);
    ASSERT_TRUE(allBack) << "at b " << atB.size() << ", back at a " << atA.size();
    EXPECT_EQ(atB, sent);
    ASSERT_EQ(atA.size(), size_t(kCount));
    for (int i = 0; i < kCount; ++i)
        EXPECT_EQ(atA[size_t(i)], "ack " + QByteArray::number(1000 + i));
}

INSTANTIATE_TEST_SUITE_P(Kernel, BatchedSocketTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Coalesced" : "OnePerMessage"; });

// How runs are cut into messages: the kernel sees equal-sized runs (the last
// may be shorter) as one message with their size; a refusal of that is the
// run lost and single datagrams from then on.
TEST(DatagramBatch, RunsOfEqualDatagramsGoAsOneMessage)
{
    char bytes[600]{};
    auto run = [&](std::initializer_list<size_t> sizes) {
        std::vector<iovec> v;
        for (size_t n : sizes)
            v.push_back({bytes, n});
        return v;
    };
    struct Seen {
        size_t Parts;
        int Segment;  // 0: none
    };
    std::vector<Seen> seen;
    int refuse = 0;  // errno for the first message with a segment size
    TDatagramBatchOps ops;
    ops.SendMany = [&](int, mmsghdr* m, unsigned count) {
        for (unsigned i = 0; i < count; ++i) {
            int segment = 0;
            msghdr& h = m[i].msg_hdr;
            for (cmsghdr* c = CMSG_FIRSTHDR(&h); c; c = CMSG_NXTHDR(&h, c)) {
                uint16_t v = 0;
                std::memcpy(&v, CMSG_DATA(c), sizeof v);
                segment = v;
            }
            if (segment && refuse) {
                errno = std::exchange(refuse, 0);
                return i == 0 ? -1 : int(i);
            }
            seen.push_back({h.msg_iovlen, segment});
        }
        return int(count);
    };
    ops.WaitWritable = [](int, int) { return true; };
    std::atomic<bool> segmentation{true};

    // 3 x 500 and a short 20; then 600 starts a new run, 500 after it another.
    auto v = run({500, 500, 500, 20, 600, 500});
    TDatagramBatchResult r = SendDatagrams(-1, v.data(), unsigned(v.size()), nullptr, &segmentation, ops);
    EXPECT_EQ(r.Sent, 6u);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].Parts, 4u);
    EXPECT_EQ(seen[0].Segment, 500);
    EXPECT_EQ(seen[1].Parts, 2u);  // 600, then the shorter 500 closes it
    EXPECT_EQ(seen[1].Segment, 600);

    // A run longer than the kernel cuts at once is split.
    seen.clear();
    std::vector<iovec> many(MaxSegmentedDatagrams + 5, iovec{bytes, 100});
    r = SendDatagrams(-1, many.data(), unsigned(many.size()), nullptr, &segmentation, ops);
    EXPECT_EQ(r.Sent, unsigned(many.size()));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].Parts, size_t(MaxSegmentedDatagrams));
    EXPECT_EQ(seen[1].Parts, 5u);

    // The path refuses a cut run: those datagrams are lost, the rest of the
    // batch and later ones go singly.
    seen.clear();
    refuse = EIO;
    v = run({500, 500, 500});
    r = SendDatagrams(-1, v.data(), unsigned(v.size()), nullptr, &segmentation, ops);
    EXPECT_EQ(r.Lost, 3u);
    EXPECT_EQ(r.Sent, 0u);
    EXPECT_FALSE(segmentation.load());
    r = SendDatagrams(-1, v.data(), unsigned(v.size()), nullptr, &segmentation, ops);
    EXPECT_EQ(r.Sent, 3u);
    ASSERT_EQ(seen.size(), 3u);
    for (const Seen& s : seen)
        EXPECT_EQ(s.Parts, 1u);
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
    std::atomic<bool> closed{false};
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
        closed = true;  // the thread touches the socket no more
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
    // Not Active(): the socket is inactive before its Close has returned.
    ASSERT_TRUE(WaitFor([&] { return closed.load(); }));
    EXPECT_EQ(delivered.load(), 2);
}

}  // namespace

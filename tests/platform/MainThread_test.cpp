/*
 * Tests the helpers that move work from other threads onto the Qt main thread. RunOnMainThread
 * blocks its caller until the function has run on the main thread, or runs it inline when already
 * there. It carries exceptions back to the caller and can be abandoned through a stop flag.
 * PostToMainThread queues work without waiting, and WaitUntil polls a condition with a timeout
 * while queued calls run. A worker's pending call can only finish while the main thread sits in
 * qxtest::WaitFor or WaitUntil, so every cross-thread test waits there before joining.
 */
#include "platform/MainThread.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

// True once the thread sleeps in the kernel (blocked on a wait), read from /proc.
bool ThreadIsBlocked(pid_t tid)
{
    // Linux keeps one stat file per thread; its third field is the scheduler state letter, and "S"
    // means sleeping.
    QFile f(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
    // A thread that has already exited has no file and counts as not blocked, so the caller keeps
    // polling until its deadline.
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray stat = f.readAll();
    // The command name in parentheses may itself hold spaces or ')', so the last ')' is used. In
    // "1234 (worker) S 1 …" the state sits two characters past it, after one space.
    const int close = stat.lastIndexOf(')');
    return close > 0 && stat.mid(close + 2, 1) == "S";
}

}  // namespace

TEST(MainThread, WorkerCallRunsOnTheMainThreadAndWaits)
{
    EXPECT_TRUE(IsMainThread());
    std::atomic<bool> done{false};
    bool ranOnMain = false;
    bool workerIsMain = true;
    bool result = false;
    std::thread worker([&] {
        workerIsMain = IsMainThread();
        // Both the library's own check and Qt's application thread must agree that the call landed
        // on the main thread.
        result = RunOnMainThread([&] { ranOnMain = IsMainThread() && QThread::currentThread() == qApp->thread(); });
        done = true;
    });
    // The worker stays blocked in RunOnMainThread until this thread runs the queued call during
    // this wait.
    EXPECT_TRUE(qxtest::WaitFor([&] { return done.load(); }));
    worker.join();
    EXPECT_FALSE(workerIsMain);
    EXPECT_TRUE(result);
    EXPECT_TRUE(ranOnMain);
}

TEST(MainThread, MainThreadCallRunsInline)
{
    int calls = 0;
    EXPECT_TRUE(RunOnMainThread([&] { ++calls; }));
    EXPECT_EQ(calls, 1);  // already done when the call returns
    // An inline run lets the exception leave RunOnMainThread directly.
    EXPECT_THROW(RunOnMainThread([] { throw std::logic_error("inline"); }), std::logic_error);
}

TEST(MainThread, ExceptionIsRethrownInTheWorker)
{
    std::atomic<bool> done{false};
    std::string caught;
    std::thread worker([&] {
        try {
            // The exception is thrown on the main thread, but it is caught here in the worker, so
            // it has been carried across threads.
            RunOnMainThread([] { throw std::runtime_error("from main"); });
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
        done = true;
    });
    EXPECT_TRUE(qxtest::WaitFor([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(caught, "from main");
}

TEST(MainThread, CancelledCallIsAbandonedWhileTheMainThreadJoins)
{
    std::atomic<bool> stop{false};
    std::atomic<pid_t> tid{0};
    std::atomic<bool> ran{false};
    std::atomic<int> result{-1};
    std::thread worker([&] {
        // The kernel thread id is needed for the per-thread /proc path that ThreadIsBlocked reads.
        tid = gettid();
        result = RunOnMainThread([&] { ran = true; }, &stop) ? 1 : 0;
    });
    // Without processing events, wait until the worker is blocked on its
    // pending call, then shut it down the way an owner does: stop, then join.
    QDeadlineTimer deadline(5000);
    // Only yields, never processes events, so the queued call cannot run. The loop ends once the
    // worker sleeps or after 5 s.
    while (!(tid.load() && ThreadIsBlocked(tid.load())) && !deadline.hasExpired())
        QThread::yieldCurrentThread();
    // Joining without setting stop first would hang, because the main thread never runs the
    // pending call.
    stop = true;
    worker.join();
    EXPECT_EQ(result.load(), 0);
    // If the abandoned call were still queued, this would run it and set ran.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran.load());  // the abandoned call never runs later

    // Cancelled before the call: nothing is queued at all.
    EXPECT_FALSE(RunOnMainThread([&] { ran = true; }, &stop));
    EXPECT_FALSE(ran.load());
}

TEST(MainThread, CancelWhileRunningWaitsForTheEnd)
{
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    bool finished = false;
    bool result = false;
    std::thread worker([&] {
        result = RunOnMainThread(
            [&] {
                // stop is set while fn is mid-run; the call still completes and reports true.
                stop = true;  // the owner cancels while fn is already running
                finished = true;
            },
            &stop);
        done = true;
    });
    EXPECT_TRUE(qxtest::WaitFor([&] { return done.load(); }));
    worker.join();
    EXPECT_TRUE(result);
    EXPECT_TRUE(finished);
}

TEST(MainThread, PostedCallsRunInOrder)
{
    std::vector<int> order;
    std::atomic<bool> posted{false};
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i)
            PostToMainThread([&order, i] { order.push_back(i); });
        // This lands as 50, after all 50 posts, so a blocking call queues behind earlier posts
        // instead of jumping ahead of them.
        RunOnMainThread([&] { order.push_back(50); });
        PostToMainThread([&order] { order.push_back(51); });
        posted = true;
    });
    // Every push happens inside a main-thread lambda, so order needs no lock.
    EXPECT_TRUE(qxtest::WaitFor([&] { return posted.load() && order.size() == 52; }));
    worker.join();
    std::vector<int> expected(52);
    for (int i = 0; i < 52; ++i)
        expected[size_t(i)] = i;
    EXPECT_EQ(order, expected);

    // From the main thread too, a post runs later, not inline.
    bool later = false;
    PostToMainThread([&] { later = true; });
    // A post made on the main thread has not run by the time PostToMainThread returns.
    EXPECT_FALSE(later);
    EXPECT_TRUE(qxtest::WaitFor([&] { return later; }));
}

TEST(MainThread, WaitUntilSeesOtherThreadsAndTimesOut)
{
    std::atomic<bool> flag{false};
    std::thread worker([&] { flag = true; });
    // The flag is written by another thread; WaitUntil picks it up by polling.
    EXPECT_TRUE(WaitUntil([&] { return flag.load(); }, 10000));
    worker.join();

    bool posted = false;
    PostToMainThread([&] { posted = true; });
    // Succeeds only because WaitUntil lets posted calls run while it waits.
    EXPECT_TRUE(WaitUntil([&] { return posted; }, 10000));

    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(WaitUntil([] { return false; }, 30));
    // With a 30 ms limit and a condition that is never true, WaitUntil returns false no sooner
    // than 30 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(30));
}

TEST(MainThread, WaitUntilRefusesReentry)
{
    int innerResult = -1;
    bool innerRan = false;
    PostToMainThread([&] {
        innerResult = WaitUntil([] { return true; }, 1000) ? 1 : 0;
        innerRan = true;
    });
    EXPECT_TRUE(WaitUntil([&] { return innerRan; }, 10000));
    EXPECT_EQ(innerResult, 0);
    // Once the outer wait is over, waiting works again.
    EXPECT_TRUE(WaitUntil([] { return true; }, 10));
}

#include "MainThread.h"

#include "Logs.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace {

// Hand-over of one call. The main thread may only start fn while the call is
// pending; a cancelled worker may only abandon it while it is still pending.
struct Call {
    enum State { Pending, Running, Abandoned, Done };
    std::function<void()> fn;
    std::atomic<int> state{Pending};
    std::exception_ptr error;
    std::mutex mutex;
    std::condition_variable finished;
};

// How often a waiting worker looks at its cancel flag.
constexpr auto kCancelPoll = std::chrono::milliseconds(5);

QString ExceptionText(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return QString::fromLocal8Bit(ex.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}

}  // namespace

bool IsMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool RunOnMainThread(const std::function<void()>& fn, const std::atomic<bool>* cancel)
{
    if (cancel && cancel->load())
        return false;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        fn();  // without an application there is no other thread to run it
        return true;
    }

    auto call = std::make_shared<Call>();
    call->fn = fn;
    QMetaObject::invokeMethod(
        app,
        [call] {
            int expected = Call::Pending;
            if (!call->state.compare_exchange_strong(expected, Call::Running))
                return;  // the worker gave up on it
            try {
                call->fn();
            } catch (...) {
                call->error = std::current_exception();
            }
            {
                std::lock_guard<std::mutex> lock(call->mutex);
                call->state = Call::Done;
            }
            call->finished.notify_all();
        },
        Qt::QueuedConnection);

    std::unique_lock<std::mutex> lock(call->mutex);
    for (;;) {
        if (call->finished.wait_for(lock, kCancelPoll, [&] { return call->state == Call::Done; }))
            break;
        if (cancel && cancel->load()) {
            int expected = Call::Pending;
            if (call->state.compare_exchange_strong(expected, Call::Abandoned))
                return false;
            // Already running on the main thread: it will finish, so wait for it.
        }
    }
    if (call->error)
        std::rethrow_exception(call->error);
    return true;
}

void PostToMainThread(std::function<void()> fn)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app,
        [fn = std::move(fn)] {
            // Nobody is waiting for a posted call: an exception from it must
            // not unwind through the event loop, and must not vanish.
            try {
                fn();
            } catch (...) {
                AppendLog(ExceptionText(std::current_exception()));
            }
        },
        Qt::QueuedConnection);
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    static thread_local int depth = 0;
    if (depth > 0)
        return false;
    ++depth;
    struct Leave {
        ~Leave() { --depth; }
    } leave;

    QDeadlineTimer deadline(timeoutMs);
    const bool hasLoop = QAbstractEventDispatcher::instance() != nullptr;
    // The timer wakes the event wait below, so a condition changed by another
    // thread without posting an event is still seen promptly.
    QTimer wake;
    if (hasLoop)
        wake.start(5);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        if (hasLoop)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        else
            QThread::msleep(1);
    }
    return true;
}

#include "MainThread.h"

#include "Logs.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#if defined(QX_TSAN)
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace {

// One call handed to the main thread, as an event built whole before it is
// posted. Qt's event queue orders the call after everything its poster did
// before posting, but Qt is not built with ThreadSanitizer, so the tool cannot
// see that edge: in TSan builds the event says it, releasing when posted and
// acquiring when run.
class THandOverEvent : public QEvent {
public:
    static QEvent::Type Kind()
    {
        static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
        return type;
    }
    explicit THandOverEvent(std::function<void()> fn) : QEvent(Kind()), Fn(std::move(fn)) {}
    std::function<void()> Fn;
};

class THandOverReceiver : public QObject {
protected:
    bool event(QEvent* e) override
    {
#if defined(QX_TSAN)
        __tsan_acquire(e);  // before its first read; a no-op for other events
#endif
        if (e->type() != THandOverEvent::Kind())
            return QObject::event(e);
        static_cast<THandOverEvent*>(e)->Fn();
        return true;
    }
};

// Queues fn behind the main thread's pending events.
void PostCall(QCoreApplication* app, std::function<void()> fn)
{
    // One receiver for the process, living on the main thread; never freed,
    // as hand-overs may be posted until the very end.
    static THandOverReceiver* const receiver = [app] {
        auto* r = new THandOverReceiver;
        r->moveToThread(app->thread());
        return r;
    }();
    auto* call = new THandOverEvent(std::move(fn));
#if defined(QX_TSAN)
    __tsan_release(call);
#endif
    QCoreApplication::postEvent(receiver, call);
}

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

// The thread that made the application, noted as it is made. Asking Qt for
// the current QThread from a worker started outside Qt makes Qt build and
// keep thread data for that worker; comparing ids costs nothing.
std::atomic<std::thread::id> ApplicationThread;

void NoteApplicationThread()
{
    ApplicationThread = std::this_thread::get_id();
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(NoteApplicationThread)

bool IsMainThread()
{
    return QCoreApplication::instance() && ApplicationThread.load() == std::this_thread::get_id();
}

bool RunOnMainThread(const std::function<void()>& fn, const std::atomic<bool>* cancel)
{
    if (cancel && cancel->load())
        return false;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || IsMainThread()) {
        fn();  // without an application there is no other thread to run it
        return true;
    }

    auto call = std::make_shared<Call>();
    call->fn = fn;
    PostCall(app, [call] {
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
    });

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
    PostCall(app, [fn = std::move(fn)] {
        // Nobody is waiting for a posted call: an exception from it must
        // not unwind through the event loop, and must not vanish.
        try {
            fn();
        } catch (...) {
            AppendLog(ExceptionText(std::current_exception()));
        }
    });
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

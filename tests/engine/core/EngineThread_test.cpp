#include "engine/core/EngineThread.h"
#include "support/TestSupport.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

std::atomic<bool> gLetGo{false};
std::atomic<bool> gExited{false};

// Held up in the thread's own exit, after its work is done, as thread-local
// clean-up (or the sanitizers, or a loaded machine) can hold it up. Bounded,
// so that a main thread that does wait for it is slow, not stuck.
struct TSlowExit {
    ~TSlowExit()
    {
        for (int i = 0; i < 3000 && !gLetGo; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        gExited = true;
    }
};

class TSlowExitThread : public TEngineThread {
protected:
    void Execute() override
    {
        static thread_local TSlowExit slow;
        (void)slow;
    }
};

}  // namespace

TEST(EngineThreadTest, TheEndIsHandedOverWithoutWaitingForTheThreadsExit)
{
    auto thread = std::make_shared<TSlowExitThread>();
    bool ended = false;
    bool exitedFirst = true;
    thread->OnTerminate = [&] {
        ended = true;
        exitedFirst = gExited;
    };
    thread->Start();
    ASSERT_TRUE(qxtest::WaitFor([&] { return ended; }, 10000));
    EXPECT_FALSE(exitedFirst);
    EXPECT_TRUE(thread->Finished());
    gLetGo = true;
    thread.reset();  // the last owner, on the main thread, while the thread may still be leaving
    EXPECT_TRUE(qxtest::WaitFor([] { return gExited.load(); }, 10000));
}

#pragma once
// Hand-overs from worker threads to the main (GUI) thread, in place of the
// platform's Synchronize/Queue.
#include <atomic>
#include <functional>

bool IsMainThread();

// Runs fn on the main thread and waits for it to finish; runs it inline when
// already on the main thread. When 'cancel' is given and becomes true before
// the main thread has started fn, fn is abandoned and false is returned: a
// worker that is being shut down by the main thread (which then waits for the
// worker to end) must pass its stop flag here, or the two wait on each other.
// An exception thrown by fn is rethrown in the calling thread.
bool RunOnMainThread(const std::function<void()>& fn, const std::atomic<bool>* cancel = nullptr);

// Queues fn to run on the main thread later, in order; returns at once.
void PostToMainThread(std::function<void()> fn);

// Processes main-thread events until condition() holds or timeoutMs passes.
// Re-entrant calls (a wait inside a wait) are refused and return false at
// once. Returns condition().
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs);

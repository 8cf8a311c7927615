#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace ondel::chartui {

// A thread of its own that runs the jobs handed to it one at a time, in the order handed over. Standard locks, which
// thread checkers see, hand each job over and back. It sleeps when idle; going away, it runs what was handed first.
class ChartJobThread {
public:
    ChartJobThread() : _thread([this] { Run(); }) {}
    ~ChartJobThread() {
        {
            std::lock_guard lock(_m);
            _stop = true;
        }
        _wake.notify_all();
        _thread.join();
    }
    ChartJobThread(const ChartJobThread&) = delete;
    ChartJobThread& operator=(const ChartJobThread&) = delete;

    // The job's number, for Wait.
    quint64 Start(std::function<void()> job) {
        quint64 id = 0;
        {
            std::lock_guard lock(_m);
            _jobs.push_back(std::move(job));
            id = ++_started;
        }
        _wake.notify_all();
        return id;
    }
    // Returns once job `id` (and every job before it) has run, with everything it wrote seen here.
    void Wait(quint64 id) {
        std::unique_lock lock(_m);
        _wake.wait(lock, [&] { return _finished >= id; });
    }

    // Like Wait, but when every job before `id` has run and this thread has yet to begin it, the caller runs it
    // itself: on a busy machine this thread may wait for a core long after the caller is free.
    void RunOrWait(quint64 id) {
        std::unique_lock lock(_m);
        if (_finished + 1 == id && !_jobs.empty() && _started - _jobs.size() + 1 == id) {
            const std::function<void()> job = std::move(_jobs.front());
            _jobs.pop_front();
            _callerRuns = true;
            lock.unlock();
            job();
            lock.lock();
            _callerRuns = false;
            ++_finished;
            _wake.notify_all();
            return;
        }
        _wake.wait(lock, [&] { return _finished >= id; });
    }

private:
    void Run() {
        std::unique_lock lock(_m);
        for (;;) {
            // The next job waits for the one a caller runs.
            _wake.wait(lock, [this] { return (_stop || !_jobs.empty()) && !_callerRuns; });
            if (_jobs.empty())
                return;
            const std::function<void()> job = std::move(_jobs.front());
            _jobs.pop_front();
            lock.unlock();
            job();
            lock.lock();
            ++_finished;
            _wake.notify_all();
        }
    }

    std::mutex _m;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _jobs;
    quint64 _started = 0, _finished = 0;
    bool _stop = false;
    bool _callerRuns = false;   // a caller runs a job it took (RunOrWait)
    std::thread _thread;   // last: starts once the rest is made
};

}  // namespace ondel::chartui

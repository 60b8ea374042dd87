#pragma once
// A thread of its own for each task, for work that may wait on a silent peer
// for as long as its own time limit allows (connects): however many such tasks
// wait, they never hold a thread of the pool that runs commands.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

namespace kovrane {

class TaskThreads {
public:
    TaskThreads() = default;
    TaskThreads(const TaskThreads&) = delete;
    TaskThreads& operator=(const TaskThreads&) = delete;
    ~TaskThreads() { wait_all(); }

    // Starts `task` on a new thread; false (and nothing started) when the system
    // has no thread to give.
    bool start(std::function<void()> task) {
        {
            std::lock_guard guard(mutex_);
            ++running_;
        }
        try {
            std::thread([this, task = std::move(task)] {
                task();
                std::lock_guard guard(mutex_);
                if (--running_ == 0) idle_.notify_all();
            }).detach();
            return true;
        } catch (const std::system_error&) {
            std::lock_guard guard(mutex_);
            --running_;
            return false;
        }
    }

    // Waits until every started task has returned.
    void wait_all() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return running_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable idle_;
    std::size_t running_ = 0;
};

}  // namespace kovrane

#pragma once
// Work that a job hands to a thread of its own (hashing, local disk writes)
// while the connection's thread goes on serving the other channels.
#include <atomic>
#include <future>
#include <memory>
#include <type_traits>
#include <utility>

#include "ssh/driver.hpp"

namespace kovrane::ssh {

template <class R>
class Beside {
public:
    template <class Work>
    Beside(Io& io, Work work) : done_(std::make_shared<std::atomic<bool>>(false)) {
        future_ = std::async(std::launch::async,
                             [work = std::move(work), done = done_, driver = io.driver().shared_from_this()]() mutable {
                                 if constexpr (std::is_void_v<R>) {
                                     work();
                                     *done = true;
                                     driver->wake();
                                 } else {
                                     R result = work();
                                     *done = true;
                                     driver->wake();
                                     return result;
                                 }
                             });
    }

    // Waits (suspended) until the work has returned, and answers what it did.
    // Must be awaited before the job moves on from what the work uses.
    Task<R> result(Io& io) {
        co_await io.until([this] { return done_->load(); });
        if constexpr (std::is_void_v<R>) {
            future_.get();
            co_return;
        } else {
            co_return future_.get();
        }
    }

private:
    std::shared_ptr<std::atomic<bool>> done_;
    std::future<R> future_;
};

template <class Work>
Beside(Io&, Work) -> Beside<std::invoke_result_t<Work>>;

}  // namespace kovrane::ssh

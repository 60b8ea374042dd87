#pragma once
// Runs one coroutine on a session through a driver of its own and waits for it:
// for tests that use the SSH layer without the connection manager.
#include <future>
#include <memory>

#include "ssh/driver.hpp"

namespace kovrane::testing {

template <class Work>
auto drive_once(std::shared_ptr<ssh::Session> session, Work work) {
    using T = decltype(std::declval<Work>()(std::declval<ssh::Io&>()).await_resume());
    auto promise = std::make_shared<std::promise<T>>();
    auto future = promise->get_future();
    auto driver = ssh::SessionDriver::start(std::move(session), nullptr);
    driver->submit(ssh::JobKind::Command, [work, promise](ssh::Io& io) -> ssh::Task<void> {
        return [](ssh::Io& io, Work work, std::shared_ptr<std::promise<T>> promise) -> ssh::Task<void> {
            promise->set_value(co_await work(io));
        }(io, work, promise);
    });
    driver->close();
    return future.get();
}

}  // namespace kovrane::testing

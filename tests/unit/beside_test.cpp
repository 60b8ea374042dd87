// Work handed to a thread beside a connection's job: the job waits suspended
// and gets the work's answer, round after round, with nothing freed early.
// The driver runs on a session over a socket pair; these jobs never speak SSH.
#include <sys/socket.h>

#include <future>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "ssh/beside.hpp"
#include "ssh/driver.hpp"
#include "ssh/session.hpp"

namespace kovrane::ssh {
namespace {

std::shared_ptr<SessionDriver> idle_driver(std::promise<void>& ended) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return nullptr;
    Socket peer(fds[1]);  // closed at once: nothing is ever sent
    auto session = Session::create(Socket(fds[0]));
    if (!session) return nullptr;
    return SessionDriver::start(std::shared_ptr<Session>(std::move(*session)), [&ended] { ended.set_value(); });
}

// A count released once too often on the way (the state shared with the
// worker freed under its feet) corrupts some later, unrelated allocation: a
// sanitizer build of this test stops at the first such release, and a
// plain build may garble a later answer.
TEST(BesideTest, JobGetsEachAnswerOfWorkDoneBeside) {
    constexpr int kRounds = 200;
    std::promise<void> ended;
    auto driver = idle_driver(ended);
    ASSERT_TRUE(driver);
    auto witness = std::make_shared<int>(7);
    std::promise<std::string> answered;
    driver->submit(JobKind::Command, [&answered, witness](Io& io) -> Task<void> {
        return [](Io& io, std::shared_ptr<int> witness, std::promise<std::string>& answered) -> Task<void> {
            std::string log;
            for (int round = 0; round < kRounds; ++round) {
                Beside<std::string> work(io, [witness, round] { return std::to_string(*witness + round); });
                std::string text = co_await work.result(io);
                if (text != std::to_string(7 + round)) log += "round " + std::to_string(round) + ": " + text + "\n";
                Beside<void> nothing(io, [] {});
                co_await nothing.result(io);
            }
            answered.set_value(log);
        }(io, witness, answered);
    });
    driver->close();
    EXPECT_EQ(answered.get_future().get(), "");
    driver.reset();
    ended.get_future().wait();
    // Every copy the work and the job took has been let go, once each.
    EXPECT_EQ(witness.use_count(), 1);
}

}  // namespace
}  // namespace kovrane::ssh

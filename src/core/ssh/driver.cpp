/*
 * Runs every job of one connection on a single thread. Other threads hand over jobs and the
 * closing flag under the mutex, then write the eventfd. Each pass of run() admits what the channel
 * limits allow, resumes every running coroutine once and finishes pending frees in order. It then
 * polls the eventfd and the socket for what the jobs wait on. The thread leaves once closing is
 * set and nothing is queued, running or being freed.
 */
#include "ssh/driver.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace kovrane::ssh {

namespace {

// The longest the driver sleeps between passes: a bound on how late a time
// limit is noticed, whatever else happens.
constexpr int kLongestSleepMs = 1000;
// The goodbye a session may take when it is freed at the end.
constexpr long kFreeLimitMs = 5000;

}  // namespace

bool Io::time_is_up(Clock::time_point deadline) const {
    // Past the deadline, a job waiting only to read gives up, while one waiting to write keeps
    // retrying until its packet is out.
    if (deadline == kNoDeadline || Clock::now() < deadline) return false;
    // A packet half sent can only be finished by the call that began it.
    return !(libssh2_session_block_directions(raw()) & LIBSSH2_SESSION_BLOCK_OUTBOUND);
}

Task<void> Io::pause(std::chrono::milliseconds pause) {
    const auto until = Clock::now() + pause;
    // Loops because woken() also returns on any wake or pass, not only at the end time.
    while (Clock::now() < until) {
        wake_at_ = until;
        co_await woken();
    }
    wake_at_ = Clock::time_point::max();
}

SessionDriver::SessionDriver(std::shared_ptr<Session> session, std::size_t channel_limit)
    : session_(std::move(session)), wake_fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), limit_(channel_limit) {}

SessionDriver::~SessionDriver() {
    // When the driver holds the last reference, the session is freed with it; blocking mode with a
    // 5000 ms limit bounds how long that teardown may wait.
    if (session_ && session_.use_count() == 1) {
        // Channels still open are closed on the way out; that must not wait long.
        libssh2_session_set_blocking(session_->get(), 1);
        libssh2_session_set_timeout(session_->get(), kFreeLimitMs);
    }
    if (wake_fd_ >= 0) ::close(wake_fd_);
}

std::shared_ptr<SessionDriver> SessionDriver::start(std::shared_ptr<Session> session, std::function<void()> on_exit,
                                                    std::size_t channel_limit) {
    std::shared_ptr<SessionDriver> driver(new SessionDriver(std::move(session), channel_limit));
    driver->on_exit_ = std::move(on_exit);
    libssh2_session_set_blocking(driver->session_->get(), 0);
    try {
        std::thread([driver]() mutable {
            driver->run();
            // on_exit is taken out and the thread's hold dropped first, so the driver may already
            // be destroyed when on_exit runs.
            auto on_exit = std::move(driver->on_exit_);
            driver.reset();
            if (on_exit) on_exit();
        }).detach();
    } catch (const std::system_error&) {
        return nullptr;
    }
    return driver;
}

void SessionDriver::submit(JobKind kind, Work work) {
    {
        std::lock_guard guard(mutex_);
        submitted_.push_back(Job{kind, std::move(work), nullptr, std::nullopt});
    }
    wake();
}

void SessionDriver::close() {
    {
        std::lock_guard guard(mutex_);
        closing_ = true;
    }
    wake();
}

void SessionDriver::abandon() {
    close();
    ::shutdown(session_->fd(), SHUT_RDWR);
}

void SessionDriver::wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto ignored = ::write(wake_fd_, &one, sizeof one);
}

Task<bool> SessionDriver::take_opening_turn(Io& io) {
    while (opening_busy_) co_await io.woken();
    opening_busy_ = true;
    co_return true;
}

// Only ever lowers the limit, and never below 1: from 8, a refusal at 3 open gives 3, and a later
// one at 5 keeps 3.
void SessionDriver::server_refused_at(std::size_t open) { limit_ = std::max<std::size_t>(1, std::min(limit_, open)); }

void SessionDriver::reap(std::function<int()> finish, bool is_channel) {
    reaping_.push_back(Reaped{std::move(finish), is_channel});
}

bool SessionDriver::may_start(JobKind kind) const {
    if (running_.size() >= limit_) return false;
    if (kind == JobKind::Command) return true;
    // Long jobs leave two places for commands: a limit of 8 allows 6 long jobs, while a limit of 3
    // or less still allows one.
    const std::size_t long_limit = limit_ > 2 ? limit_ - 2 : 1;
    const auto long_running =
        std::count_if(running_.begin(), running_.end(), [](const Job& job) { return job.kind == JobKind::Long; });
    return static_cast<std::size_t>(long_running) < long_limit;
}

void SessionDriver::admit() {
    // Skips jobs that may not start instead of stopping at them, so a command gets past long work
    // held back by the limit.
    for (auto next = queued_.begin(); next != queued_.end() && running_.size() < limit_;) {
        if (!may_start(next->kind)) {
            ++next;
            continue;
        }
        // The job gets its place first: the coroutine may refer to the job's work.
        Job& job = running_.emplace_back(std::move(*next));
        next = queued_.erase(next);
        job.io.reset(new Io(*this));
        job.task.emplace(job.work(*job.io));
        job.io->resume_ = job.task->start_handle();
        job.io->want_ = Io::Want::Turn;
    }
}

void SessionDriver::resume_jobs() {
    for (auto job = running_.begin(); job != running_.end();) {
        // Each running job is resumed once a pass, whatever it waited for; each awaiter rechecks
        // its own condition.
        job->io->resume_.resume();
        if (job->task->done()) {
            job = running_.erase(job);
            nudged_ = true;  // a place is free
        } else {
            ++job;
        }
    }
}

void SessionDriver::reap_pending() {
    while (!reaping_.empty()) {
        // The first free that would block stays at the front, which keeps the order; its
        // directions make the next poll wait on the socket for it.
        if (reaping_.front().finish() == LIBSSH2_ERROR_EAGAIN) {
            reap_directions_ = libssh2_session_block_directions(session_->get());
            return;
        }
        if (reaping_.front().is_channel && open_channels_ > 0) {
            --open_channels_;
            ++channels_closed_;
        }
        reaping_.pop_front();
        // A freed channel can let a job waiting to open go on, so this pass must not sleep.
        nudged_ = true;
    }
    reap_directions_ = 0;
}

void SessionDriver::keep_alive(int& seconds_to_next) {
    // A keepalive only goes out whole: a half-sent one would hold up every other
    // packet until the next keepalive falls due.
    pollfd writable{session_->fd(), POLLOUT, 0};
    // When the socket is not writable, seconds_to_next stays 0 and the sleep is left as it is.
    if (::poll(&writable, 1, 0) != 1 || !(writable.revents & POLLOUT)) return;
    libssh2_keepalive_send(session_->get(), &seconds_to_next);
}

void SessionDriver::wait_for_events(int timeout_ms) {
    int directions = reap_directions_;
    for (const Job& job : running_) {
        if (job.io->want_ == Io::Want::Socket)
            directions |= job.io->directions_ ? job.io->directions_ : LIBSSH2_SESSION_BLOCK_INBOUND;
    }
    pollfd watched[2] = {{wake_fd_, POLLIN, 0}, {session_->fd(), 0, 0}};
    if (directions & LIBSSH2_SESSION_BLOCK_INBOUND) watched[1].events |= POLLIN;
    if (directions & LIBSSH2_SESSION_BLOCK_OUTBOUND) watched[1].events |= POLLOUT;
    // With nobody waiting on the socket only the eventfd is watched, so incoming data alone does
    // not end the sleep.
    const nfds_t count = watched[1].events ? 2 : 1;
    int ready;
    do {
        ready = ::poll(watched, count, timeout_ms);
    } while (ready < 0 && errno == EINTR);
    if (ready > 0 && (watched[0].revents & POLLIN)) {
        std::uint64_t wakes = 0;
        [[maybe_unused]] const auto ignored = ::read(wake_fd_, &wakes, sizeof wakes);
    }
}

void SessionDriver::run() {
    for (;;) {
        bool closing;
        {
            std::lock_guard guard(mutex_);
            while (!submitted_.empty()) {
                queued_.push_back(std::move(submitted_.front()));
                submitted_.pop_front();
            }
            closing = closing_;
        }
        nudged_ = false;
        admit();
        resume_jobs();
        reap_pending();
        if (closing && queued_.empty() && running_.empty() && reaping_.empty()) {
            // Rechecked under the lock: a job submitted since the first check gets another pass
            // instead of being lost.
            std::lock_guard guard(mutex_);
            if (submitted_.empty()) break;
            continue;
        }

        int keepalive_in = 0;
        keep_alive(keepalive_in);
        const bool turn_waiting = std::any_of(running_.begin(), running_.end(),
                                              [](const Job& job) { return job.io->want_ == Io::Want::Turn; });
        int timeout_ms = kLongestSleepMs;
        if (keepalive_in > 0) timeout_ms = std::min(timeout_ms, keepalive_in * 1000);
        const auto now = Clock::now();
        for (const Job& job : running_) {
            if (job.io->want_ != Io::Want::Wake || job.io->wake_at_ == Clock::time_point::max()) continue;
            // A pausing job caps the sleep at its wake time plus 1 ms, so it never wakes just
            // short: 40.6 ms ahead truncates to 40 and sleeps 41.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(job.io->wake_at_ - now).count();
            timeout_ms = std::min<int>(timeout_ms, static_cast<int>(std::max<long long>(0, left + 1)));
        }
        // A job waiting for its turn, or a nudge, means work is ready now, so poll only checks.
        if (turn_waiting || nudged_) timeout_ms = 0;
        wait_for_events(timeout_ms);
    }
}

}  // namespace kovrane::ssh

#pragma once
// One thread per SSH connection drives its session in non-blocking mode and
// serves every channel on it: commands, SFTP and streams run side by side, each
// as a coroutine (a job) that suspends whenever libssh2 would block. libssh2
// sessions are not thread-safe; here only the driver's thread ever touches one.
//
// Rules of non-blocking libssh2 that the driver and the helpers below keep:
// - a call that answered "would block" is called again, by the same job, until
//   it answers something else (a half-sent packet can only be finished by the
//   call that started it; every other send waits behind it);
// - channel opening keeps its state in the session, so one job at a time opens
//   (a channel or an SFTP subsystem);
// - channels and SFTP handles are freed in order by the driver, retried until
//   done, never dropped half-closed.
#include <chrono>
#include <coroutine>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>

#include <libssh2.h>

#include "ssh/session.hpp"
#include "ssh/task.hpp"

namespace kovrane::ssh {

class SessionDriver;

using Clock = std::chrono::steady_clock;
// No limit on a call's wait.
inline constexpr Clock::time_point kNoDeadline = Clock::time_point::max();

// What a job may hold: short commands always find a channel free for them,
// because long work (transfers, streams) never takes the last two.
enum class JobKind { Command, Long };

// A running job's view of its connection.
class Io {
public:
    LIBSSH2_SESSION* raw() const;
    Session& session() const;
    SessionDriver& driver() const { return driver_; }

    // Suspends until the socket may have moved (or the next pass of the driver
    // at the latest). Call after libssh2 answered "would block".
    auto socket() { return Suspend{this, Want::Socket}; }
    // Lets the other jobs of the connection take a turn.
    auto yield() { return Suspend{this, Want::Turn}; }
    // Suspends until the driver is woken (or its next pass at the latest).
    auto woken() { return Suspend{this, Want::Wake}; }
    // Suspends for about `pause` (the driver sleeps no longer than that for it).
    Task<void> pause(std::chrono::milliseconds pause);

    // Calls `call` until it answers anything but "would block"; once `deadline`
    // has passed (and no half-sent packet waits), answers LIBSSH2_ERROR_TIMEOUT
    // with the session's error set to libssh2's own time-out text.
    template <class Call>
    Task<long> retry(Call call, Clock::time_point deadline = kNoDeadline);
    // The same for calls that answer a pointer (null with "would block").
    template <class Call>
    Task<decltype(std::declval<Call>()())> retry_ptr(Call call, Clock::time_point deadline = kNoDeadline);

    // Waits until `ready()` is true; `ready` is checked on every pass, and
    // whoever makes it true calls SessionDriver::wake().
    template <class Ready>
    Task<bool> until(Ready ready);

private:
    friend class SessionDriver;
    enum class Want { Socket, Turn, Wake };
    struct Suspend {
        Io* io;
        Want want;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) noexcept {
            io->resume_ = handle;
            io->want_ = want;
            if (want != Want::Wake) io->wake_at_ = Clock::time_point::max();
            io->directions_ = want == Want::Socket ? libssh2_session_block_directions(io->raw()) : 0;
        }
        void await_resume() const noexcept {}
    };
    explicit Io(SessionDriver& driver) : driver_(driver) {}
    bool time_is_up(Clock::time_point deadline) const;

    SessionDriver& driver_;
    std::coroutine_handle<> resume_;
    Want want_ = Want::Turn;
    Clock::time_point wake_at_ = Clock::time_point::max();  // for pause()
    int directions_ = 0;                                    // libssh2's block directions when this job last waited
};

class SessionDriver : public std::enable_shared_from_this<SessionDriver> {
public:
    using Work = std::function<Task<void>(Io&)>;

    // At most this many channels at once: under OpenSSH's default MaxSessions (10).
    static constexpr std::size_t kDefaultChannelLimit = 8;

    // Takes a logged-in session, switches it to non-blocking mode and starts the
    // thread. The thread holds the driver until close() was called and every
    // job has ended; `on_exit` then runs on it (for whoever waits for drivers).
    static std::shared_ptr<SessionDriver> start(std::shared_ptr<Session> session, std::function<void()> on_exit,
                                                std::size_t channel_limit = kDefaultChannelLimit);
    ~SessionDriver();
    SessionDriver(const SessionDriver&) = delete;
    SessionDriver& operator=(const SessionDriver&) = delete;

    // Queues a job. Jobs of one kind start in arrival order; a command never
    // waits behind long work that cannot start yet.
    void submit(JobKind kind, Work work);

    // No more jobs will come: the thread ends once the queued ones have run.
    void close();
    // For process exit: as close(), and the connection is cut so that whatever
    // runs fails at once.
    void abandon();
    // Makes the thread take a pass now (for work finished on other threads).
    void wake();

    const std::shared_ptr<Session>& session() const { return session_; }

    // --- for jobs, on the driver's thread ---
    // Opening is one job at a time; the guard gives the turn back.
    Task<bool> take_opening_turn(Io& io);
    void give_opening_turn() {
        opening_busy_ = false;
        nudged_ = true;
    }
    void channel_opened() { ++open_channels_; }
    std::size_t open_channels() const { return open_channels_; }
    // How many channels have closed on this connection so far.
    std::size_t channels_closed() const { return channels_closed_; }
    // The server refused a channel while `open` were open: no more jobs than
    // that run at once from now on.
    void server_refused_at(std::size_t open);
    // Frees a channel or handle in order, retrying `finish` (a libssh2 call) until
    // it stops answering "would block". `is_channel`: counts as closed when done.
    void reap(std::function<int()> finish, bool is_channel);

private:
    struct Job {
        JobKind kind;
        Work work;
        std::unique_ptr<Io> io;
        std::optional<Task<void>> task;
    };
    struct Reaped {
        std::function<int()> finish;
        bool is_channel;
    };

    SessionDriver(std::shared_ptr<Session> session, std::size_t channel_limit);
    void run();
    void admit();
    bool may_start(JobKind kind) const;
    void resume_jobs();
    void reap_pending();
    void keep_alive(int& seconds_to_next);
    void wait_for_events(int timeout_ms);

    std::shared_ptr<Session> session_;
    int wake_fd_ = -1;

    std::mutex mutex_;  // guards submitted_ and closing_
    std::deque<Job> submitted_;
    bool closing_ = false;

    // The driver thread's own state.
    std::deque<Job> queued_;
    std::list<Job> running_;
    std::deque<Reaped> reaping_;
    std::size_t limit_;
    std::size_t open_channels_ = 0;
    std::size_t channels_closed_ = 0;
    bool opening_busy_ = false;
    bool nudged_ = false;      // something changed that waiting jobs may want: no sleeping this pass
    int reap_directions_ = 0;  // where the reaper last waited
    std::function<void()> on_exit_;
};

inline LIBSSH2_SESSION* Io::raw() const { return driver_.session()->get(); }
inline Session& Io::session() const { return *driver_.session(); }

// GCC 12 destroys a closure or aggregate temporary twice when it stands in a
// full-expression with co_await: a shared_ptr or string it holds would be
// released twice (freed while still in use). The callables handed to the
// helpers above stand in exactly such expressions, so they may hold only
// references, pointers and plain values; the check makes a capture that would
// be freed twice a compile error.
template <class Callable>
inline constexpr bool kFreeOfCleanup = std::is_trivially_destructible_v<Callable>;

template <class Call>
Task<long> Io::retry(Call call, Clock::time_point deadline) {
    static_assert(kFreeOfCleanup<Call>, "capture by reference: a temporary in a co_await is destroyed twice");
    for (;;) {
        const long rc = static_cast<long>(call());
        if (rc != LIBSSH2_ERROR_EAGAIN) co_return rc;
        if (time_is_up(deadline)) {
            libssh2_session_set_last_error(raw(), LIBSSH2_ERROR_TIMEOUT, "API timeout expired");
            co_return LIBSSH2_ERROR_TIMEOUT;
        }
        co_await socket();
    }
}

template <class Call>
Task<decltype(std::declval<Call>()())> Io::retry_ptr(Call call, Clock::time_point deadline) {
    static_assert(kFreeOfCleanup<Call>, "capture by reference: a temporary in a co_await is destroyed twice");
    for (;;) {
        auto result = call();
        if (result || libssh2_session_last_errno(raw()) != LIBSSH2_ERROR_EAGAIN) co_return result;
        if (time_is_up(deadline)) {
            libssh2_session_set_last_error(raw(), LIBSSH2_ERROR_TIMEOUT, "API timeout expired");
            co_return nullptr;
        }
        co_await socket();
    }
}

template <class Ready>
Task<bool> Io::until(Ready ready) {
    static_assert(kFreeOfCleanup<Ready>, "capture by reference: a temporary in a co_await is destroyed twice");
    wake_at_ = Clock::time_point::max();
    while (!ready()) co_await woken();
    co_return true;
}

}  // namespace kovrane::ssh

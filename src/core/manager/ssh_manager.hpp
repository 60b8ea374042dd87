#pragma once
// The live SSH connections of the process, one per server id. Each connection
// has a thread of its own that runs its commands side by side on channels of
// the one SSH connection (ssh/driver.hpp); different servers never wait for
// each other. The table lock guards only look-ups, inserts and removals, so
// nothing ever waits on a remote operation to read or change the table.
#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "records/server_config.hpp"
#include "ssh/connection.hpp"
#include "ssh/driver.hpp"
#include "util/result.hpp"

namespace kovrane::manager {

inline constexpr char kNotConnected[] = "서버에 연결되어 있지 않습니다";

// What runs on a connection: a coroutine on the connection's thread, given the
// server record the connection was made from.
template <class T>
using Action = std::function<ssh::Task<Result<T>>(ssh::Io& io, const records::ServerConfig& config)>;

class SshManager {
public:
    using Executor = asio::thread_pool::executor_type;

    // Answers are handed to `done` callbacks on `executor`'s threads.
    explicit SshManager(Executor executor) : executor_(executor) {}
    ~SshManager() { close_all(); }
    SshManager(const SshManager&) = delete;
    SshManager& operator=(const SshManager&) = delete;

    // Stores the connection under the id; an older one under that id is dropped
    // from the table (what already runs or waits on it finishes there). False
    // when no thread could be started for it.
    bool add_connection(const std::string& id, ssh::SshConnection connection);
    void remove_connection(const std::string& id);
    bool has_connection(const std::string& id) const;
    // The ids with a connection, for work over every server (history sampling).
    std::vector<std::string> connection_ids() const;
    // Puts `fresh` in place of the id's connection only while that is still
    // the one `current` drives (a reconnect after it broke); false when the
    // operator disconnected or connected anew meanwhile.
    bool replace_connection(const std::string& id, const ssh::SessionDriver* current, ssh::SshConnection fresh);

    // Queues `action` on the id's connection and hands its result to `done` on
    // a worker thread. Fails at once with "서버에 연결되어 있지 않습니다" when the id
    // has no connection, and later with the same text when the connection was
    // removed before the action's turn came.
    template <class T>
    void with_connection(const std::string& id, ssh::JobKind kind, Action<T> action,
                         std::function<void(Result<T>)> done);

    // Runs `action` on a connection of its own (not in the table), dropped
    // afterwards; for trying a server record out.
    template <class T>
    Result<T> run_once(ssh::SshConnection connection, Action<T> action);

    // For process exit: cuts every connection, so that whatever runs ends at
    // once, and waits until every connection's thread has ended.
    void close_all();

private:
    struct Live {
        Live(records::ServerConfig c, std::shared_ptr<ssh::SessionDriver> d)
            : config(std::move(c)), driver(std::move(d)) {}
        ~Live() { driver->close(); }  // the thread ends once what was queued has run
        records::ServerConfig config;
        std::shared_ptr<ssh::SessionDriver> driver;
        std::atomic<bool> removed{false};
    };

    std::shared_ptr<ssh::SessionDriver> drive(std::shared_ptr<ssh::Session> session);
    std::shared_ptr<Live> find(const std::string& id) const;

    template <class T>
    static ssh::Task<void> run_job(ssh::Io& io, std::shared_ptr<Live> live, Action<T> action,
                                   std::function<void(Result<T>)> done, Executor executor);

    Executor executor_;
    mutable std::mutex table_mutex_;
    std::map<std::string, std::shared_ptr<Live>> table_;

    // Connection threads still running, removed connections' included.
    struct Threads {
        std::mutex mutex;
        std::condition_variable idle;
        std::size_t running = 0;
        std::map<ssh::SessionDriver*, std::weak_ptr<ssh::SessionDriver>> drivers;
    };
    std::shared_ptr<Threads> threads_ = std::make_shared<Threads>();
};

template <class T>
ssh::Task<void> SshManager::run_job(ssh::Io& io, std::shared_ptr<Live> live, Action<T> action,
                                    std::function<void(Result<T>)> done, Executor executor) {
    Result<T> result = std::unexpected(std::string(kNotConnected));
    if (!live->removed) result = co_await action(io, live->config);
    // The connection's thread goes straight back to its channels; the answer is
    // written elsewhere.
    asio::post(executor, [done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); });
}

template <class T>
void SshManager::with_connection(const std::string& id, ssh::JobKind kind, Action<T> action,
                                 std::function<void(Result<T>)> done) {
    std::shared_ptr<Live> live = find(id);
    if (!live) {
        done(std::unexpected(kNotConnected));
        return;
    }
    ssh::SessionDriver& driver = *live->driver;
    driver.submit(kind, [live = std::move(live), action = std::move(action), done = std::move(done),
                         executor = executor_](ssh::Io& io) { return run_job<T>(io, live, action, done, executor); });
}

template <class T>
Result<T> SshManager::run_once(ssh::SshConnection connection, Action<T> action) {
    auto driver = drive(std::move(connection.session));
    if (!driver) return std::unexpected(std::string("스레드 생성 실패"));
    auto live = std::make_shared<Live>(std::move(connection.config), std::move(driver));
    std::mutex mutex;
    std::condition_variable answered;
    std::optional<Result<T>> outcome;
    live->driver->submit(ssh::JobKind::Command, [&, live](ssh::Io& io) -> ssh::Task<void> {
        return [](ssh::Io& io, std::shared_ptr<Live> live, Action<T> action, std::mutex& mutex,
                  std::condition_variable& answered, std::optional<Result<T>>& outcome) -> ssh::Task<void> {
            Result<T> result = co_await action(io, live->config);
            std::lock_guard guard(mutex);
            outcome.emplace(std::move(result));
            answered.notify_all();
        }(io, live, action, mutex, answered, outcome);
    });
    std::unique_lock lock(mutex);
    answered.wait(lock, [&] { return outcome.has_value(); });
    return std::move(*outcome);
}

}  // namespace kovrane::manager

#pragma once
// The live SSH connections of the process, one per server id. Each connection
// has its own queue: its commands run one at a time in arrival order, while
// different servers run in parallel. The table lock guards only look-ups,
// inserts and removals, so nothing ever waits on a remote operation to read or
// change the table.
#include <asio/strand.hpp>
#include <asio/thread_pool.hpp>
#include <asio/post.hpp>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ssh/connection.hpp"
#include "util/result.hpp"

namespace kovrane::manager {

inline constexpr char kNotConnected[] = "서버에 연결되어 있지 않습니다";

class SshManager {
public:
    using Executor = asio::thread_pool::executor_type;

    explicit SshManager(Executor executor) : executor_(executor) {}

    // Stores the connection under the id; an older one under that id is dropped
    // from the table (a command still running on it finishes on its own handle).
    void add_connection(const std::string& id, ssh::SshConnection connection);
    void remove_connection(const std::string& id);
    bool has_connection(const std::string& id) const;
    // The ids with a connection, for work over every server (history sampling).
    std::vector<std::string> connection_ids() const;
    // Puts `fresh` in place of the id's connection only while that is still
    // the one whose session is `current` (a reconnect after it broke); false
    // when the operator disconnected or connected anew meanwhile.
    bool replace_connection(const std::string& id, const ssh::Session* current, ssh::SshConnection fresh);

    // Queues `action` on the id's connection and hands its result to `done` on a
    // worker thread. Fails at once with "서버에 연결되어 있지 않습니다" when the id has
    // no connection, and later with the same text when the connection was removed
    // before the action's turn came.
    template <class T>
    void with_connection(const std::string& id, std::function<Result<T>(ssh::SshConnection&)> action,
                         std::function<void(Result<T>)> done);

private:
    struct Live {
        Live(ssh::SshConnection c, Executor executor) : connection(std::move(c)), queue(executor) {}
        ssh::SshConnection connection;
        asio::strand<Executor> queue;
        std::atomic<bool> removed{false};
    };

    std::shared_ptr<Live> find(const std::string& id) const;

    Executor executor_;
    mutable std::mutex table_mutex_;
    std::map<std::string, std::shared_ptr<Live>> table_;
};

template <class T>
void SshManager::with_connection(const std::string& id, std::function<Result<T>(ssh::SshConnection&)> action,
                                 std::function<void(Result<T>)> done) {
    std::shared_ptr<Live> live = find(id);
    if (!live) {
        done(std::unexpected(kNotConnected));
        return;
    }
    asio::post(live->queue, [live, action = std::move(action), done = std::move(done)] {
        if (live->removed) {
            done(std::unexpected(kNotConnected));
            return;
        }
        done(action(live->connection));
    });
}

}  // namespace kovrane::manager

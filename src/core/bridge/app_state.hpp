#pragma once
// What command handlers share for the life of the process.
#include <asio/thread_pool.hpp>

#include <atomic>
#include <filesystem>

#include "manager/ssh_manager.hpp"
#include "ssh/known_hosts.hpp"

namespace kovrane {

class AppState {
public:
    // `data_dir` holds the known-hosts store.
    explicit AppState(const std::filesystem::path& data_dir, unsigned worker_threads = default_worker_threads());
    ~AppState();
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    // Remote work blocks a worker for its whole run, one per busy server or connect,
    // so the pool is sized for many servers at once rather than for the cores.
    static unsigned default_worker_threads();

    asio::thread_pool pool;
    ssh::KnownHosts known_hosts;
    SshManager ssh;
    std::atomic<bool> close_to_tray{true};
};

}  // namespace kovrane

#pragma once
// What command handlers share for the life of the process.
#include <asio/thread_pool.hpp>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "util/json.hpp"

#include "manager/ssh_manager.hpp"
#include "pty/pty_manager.hpp"
#include "ssh/known_hosts.hpp"
#include "util/task_threads.hpp"

namespace kovrane::history {
class History;
class Sampler;
}  // namespace kovrane::history

namespace kovrane::bridge {

class AppState {
public:
    // `data_dir` holds the known-hosts store and the local database.
    explicit AppState(const std::filesystem::path& data_dir, unsigned worker_threads = default_worker_threads());
    ~AppState();
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    // Remote work blocks a worker for its whole run, one per busy server, so the
    // pool is sized for many servers at once rather than for the cores.
    static unsigned default_worker_threads();

    // Named events to the UI (terminal output). The host sets the sink once,
    // before the first command; emitting is safe from any thread the sink allows.
    using EventSink = std::function<void(const std::string& name, const Json& payload)>;
    void set_event_sink(EventSink sink) { event_sink_ = std::move(sink); }
    void emit(const std::string& name, const Json& payload) const {
        if (event_sink_) event_sink_(name, payload);
    }

    asio::thread_pool pool;
    TaskThreads connects;  // connects and terminal openings, a thread each
    ssh::KnownHosts known_hosts;
    manager::SshManager ssh;
    kovrane::pty::PtyManager pty;
    std::atomic<bool> close_to_tray{true};
    // The local database's history; unavailable (not null) when the file could not be opened.
    std::unique_ptr<history::History> history;
    std::unique_ptr<history::Sampler> sampler;

private:
    EventSink event_sink_;
};

}  // namespace kovrane::bridge

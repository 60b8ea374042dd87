#pragma once
// Samples every connected server at the history's interval with the status
// script the Dashboard runs (one remote run per server and round), on each
// server's own queue, and checks pending updates once their interval has
// passed. A server a page polled within the interval is not run again: the
// page's poll is its sample. A server that stops answering is recorded as
// unreachable and reconnected with its record, so that the history notices
// when it comes back.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "history/history.hpp"
#include "manager/ssh_manager.hpp"
#include "ssh/known_hosts.hpp"
#include "util/task_threads.hpp"

namespace kovrane::history {

class Sampler {
public:
    Sampler(History& history, manager::SshManager& ssh, ssh::KnownHosts& known_hosts, TaskThreads& connects);
    ~Sampler();
    Sampler(const Sampler&) = delete;
    Sampler& operator=(const Sampler&) = delete;

    // Ends the thread: no new rounds or checks (those running finish on the pool).
    void stop();
    // Starts a round now, whatever the interval says (the next one follows a whole interval later).
    void sample_now();
    // Checks one server's pending updates now; `refresh` runs apt-get update as root first.
    void check_updates(const std::string& server_id, bool refresh, std::function<void(Result<Json>)> done);

private:
    void run();
    void start_round();
    void start_update_checks();
    void reconnect(const std::string& id, ssh::SshConnection dead);

    History& history_;
    manager::SshManager& ssh_;
    ssh::KnownHosts& known_hosts_;
    TaskThreads& connects_;

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool round_now_ = false;
    std::set<std::string> sampling_;
    std::set<std::string> reconnecting_;
    std::atomic<int> rounds_in_flight_{0};
    std::set<std::string> checking_updates_;
    std::thread thread_;
};

}  // namespace kovrane::history

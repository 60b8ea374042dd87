#include "bridge/app_state.hpp"

#include <algorithm>
#include <thread>

namespace kovrane::bridge {

AppState::AppState(const std::filesystem::path& data_dir, unsigned worker_threads)
    : pool(worker_threads), known_hosts(data_dir / "known_hosts"), ssh(pool.get_executor()) {}

AppState::~AppState() {
    connects.wait_all();
    // Connections first: their last answers still go through the pool.
    ssh.close_all();
    pool.join();
    // Terminal readers emit through event_sink_, which goes before the members.
    pty.close_all();
}

unsigned AppState::default_worker_threads() { return std::max(4u, std::thread::hardware_concurrency()); }

}  // namespace kovrane::bridge

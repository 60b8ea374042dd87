#include "bridge/app_state.hpp"

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "history/history.hpp"
#include "history/sampler.hpp"

namespace kovrane::bridge {

AppState::AppState(const std::filesystem::path& data_dir, unsigned worker_threads)
    : pool(worker_threads), known_hosts(data_dir / "known_hosts"), ssh(pool.get_executor()) {
    history = std::make_unique<history::History>(
        data_dir / "kovrane.db", history::History::system_clock(),
        [this](const std::string& name, const Json& payload) { emit(name, payload); });
    // KOVRANE_HISTORY_SAMPLING=off turns the core's own sampling and update checks
    // off for this run (the stored settings stay; history_settings_set turns them on
    // again): the test suite sets it, so that no test sees commands it did not send.
    if (const char* sampling = std::getenv("KOVRANE_HISTORY_SAMPLING"); sampling && std::string(sampling) == "off")
        (void)history->override_settings(Json{{"interval", 0}, {"updatesHours", 0}});
    sampler = std::make_unique<history::Sampler>(*history, ssh, known_hosts, connects);
}

AppState::~AppState() {
    // No new rounds; the running ones finish with the pool and are written below.
    sampler->stop();
    connects.wait_all();
    pool.join();
    (void)history->flush();
    // Terminal readers emit through event_sink_, which goes before the members.
    pty.close_all();
}

unsigned AppState::default_worker_threads() { return std::max(32u, 4 * std::thread::hardware_concurrency()); }

}  // namespace kovrane::bridge

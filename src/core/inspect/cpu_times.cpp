/*
 * Turns the aggregate "cpu" line of /proc/stat into busy and total tick counts and derives a busy
 * share from the change between two samples. CpuSamples keeps, under a mutex and per server id,
 * the last counters with a weak reference to the connection they came from. A different or closed
 * connection, or counters that went backwards, resets the baseline instead of giving a share.
 */
#include "inspect/cpu_times.hpp"

#include <cmath>
#include <vector>

#include "inspect/tokens.hpp"

namespace kovrane::inspect {

std::optional<CpuTimes> parse_cpu_times(std::string_view line) {
    const std::vector<std::string_view> words = tokens(line);
    // cpu, user, nice, system, idle: older kernels print no more than these.
    if (words.size() < 5 || words[0] != "cpu") return std::nullopt;
    // Nice is skipped. With user 100, system 50 and idle 850, busy is 150 and total is 1000.
    const auto user = parse_u64(words[1]);
    const auto system = parse_u64(words[3]);
    const auto idle = parse_u64(words[4]);
    if (!user || !system || !idle) return std::nullopt;
    const std::uint64_t busy = *user + *system;
    return CpuTimes{busy, busy + *idle};
}

double busy_percent(std::uint64_t busy, std::uint64_t total) {
    if (total == 0) return 0;
    // Rounds to tenths: 1234 busy of 10000 gives round(123.4) / 10 = 12.3.
    return std::round(static_cast<double>(busy) * 1000.0 / static_cast<double>(total)) / 10.0;
}

std::optional<double> CpuSamples::share_since_last(const std::string& server_id,
                                                   const std::shared_ptr<const void>& connection, CpuTimes now) {
    const std::lock_guard lock(mutex_);
    // try_emplace inserts only for an unknown server; that first sample becomes the baseline.
    auto [found, fresh] = entries_.try_emplace(server_id, Entry{connection, now, std::nullopt});
    Entry& entry = found->second;
    if (fresh) return std::nullopt;
    const bool same_connection = !entry.connection.expired() && entry.connection.lock() == connection;
    const bool forward = now.busy >= entry.times.busy && now.total >= entry.times.total;
    if (!same_connection || !forward) {
        entry = Entry{connection, now, std::nullopt};
        return std::nullopt;
    }
    const std::uint64_t ticks = now.total - entry.times.total;
    // With no tick elapsed, the baseline stays and the earlier share, possibly none, is returned.
    if (ticks == 0) return entry.share;
    entry.share = busy_percent(now.busy - entry.times.busy, ticks);
    entry.times = now;
    return entry.share;
}

}  // namespace kovrane::inspect

#pragma once
// The CPU figure of the status snapshot. The server prints the counters of the
// aggregate "cpu" line of /proc/stat; the busy share is read from the change
// between two samples of the same connection, so it follows the load instead
// of the average since boot.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kovrane::inspect {

// Clock ticks: busy is user + system, total is busy + idle.
struct CpuTimes {
    std::uint64_t busy = 0;
    std::uint64_t total = 0;

    bool operator==(const CpuTimes&) const = default;
};

// The counters of a "cpu  user nice system idle ..." line; none when the line
// is anything else.
std::optional<CpuTimes> parse_cpu_times(std::string_view line);

// busy × 100 / total with one decimal; 0 when no tick has passed.
double busy_percent(std::uint64_t busy, std::uint64_t total);

// The previous sample of each server's current connection. Thread-safe.
class CpuSamples {
public:
    // The busy share since the previous sample of the same connection, which
    // `now` then replaces. None for a connection's first sample and after the
    // counters went backwards (the server restarted). Samples taken within the
    // same clock tick keep the previous sample and answer the last share.
    std::optional<double> share_since_last(const std::string& server_id, const std::shared_ptr<const void>& connection,
                                           CpuTimes now);

private:
    struct Entry {
        std::weak_ptr<const void> connection;
        CpuTimes times;
        std::optional<double> share;
    };
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace kovrane::inspect

#pragma once
// Turns the output of the status script into a history sample.
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "history/sample.hpp"
#include "inspect/records.hpp"

namespace kovrane::history {

// The sections of the status script that only the history reads.
struct StatusExtras {
    std::uint64_t swap_total = 0;
    std::uint64_t swap_used = 0;
    unsigned cores = 0;
    std::vector<DiskUse> disks;
    std::vector<std::string> failed_units;
};

StatusExtras parse_status_extras(std::string_view output);

// Remembers each server's previous network counters, so that a sample carries
// the rate since the one before. Thread-safe.
class SampleMaker {
public:
    // `now_ms` is the unix time of the status run in milliseconds; `status`
    // holds the live CPU share already.
    Sample make(const std::string& server_id, std::int64_t now_ms, const inspect::ServerStatus& status,
                std::string_view output);
    // A sample of a round in which the server did not answer.
    Sample unreachable(const std::string& server_id, std::int64_t now_ms);

private:
    struct Counters {
        std::int64_t at_ms;
        std::uint64_t rx;
        std::uint64_t tx;
    };
    std::mutex mutex_;
    std::unordered_map<std::string, Counters> previous_;
};

}  // namespace kovrane::history

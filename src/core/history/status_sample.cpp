/*
 * Parses the status script's extra sections (swap, cores, disks, failed units) and combines them
 * with an already parsed ServerStatus into a Sample. Percentages come from used and total pairs.
 * Network rates come from the difference to the same server's previous counters, which SampleMaker
 * keeps under a mutex. An unreachable sample drops those counters, so the next answer starts a new
 * baseline and carries no rate.
 */
#include "history/status_sample.hpp"

#include <algorithm>

#include "inspect/status_parser.hpp"
#include "inspect/tokens.hpp"

namespace kovrane::history {

namespace {

// A zero whole gives 0 rather than a division by zero; for example, 30 of 120 gives 25.
double percent_of(std::uint64_t part, std::uint64_t whole) {
    return whole == 0 ? 0.0 : static_cast<double>(part) * 100.0 / static_cast<double>(whole);
}

// "used available mount point…": df's share of use leaves the reserved blocks out.
std::vector<DiskUse> parse_disks(std::string_view section) {
    // A line with fewer than three words, or whose first two words are not numbers, is skipped.
    std::vector<DiskUse> disks;
    for (const std::string_view line : inspect::non_empty_lines(section)) {
        const auto words = inspect::tokens(line);
        if (words.size() < 3) continue;
        auto used = inspect::parse_u64(words[0]);
        auto available = inspect::parse_u64(words[1]);
        if (!used || !available) continue;
        // The mount point is the rest of the line after the second number, spaces kept.
        std::string_view rest = line.substr(static_cast<std::size_t>(words[1].data() + words[1].size() - line.data()));
        // The min handles a rest made only of spaces, where find_first_not_of returns npos; the
        // rest then becomes empty.
        rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
        while (!rest.empty() && (rest.back() == '\r' || rest.back() == ' ')) rest.remove_suffix(1);
        std::string mount(rest);
        disks.push_back({std::move(mount), percent_of(*used, *used + *available)});
    }
    return disks;
}

}  // namespace

StatusExtras parse_status_extras(std::string_view output) {
    StatusExtras extras;
    const std::string swap = inspect::status_section(output, "SWAP");
    const auto swap_words = inspect::tokens(swap);
    // A missing or short SWAP section leaves both values 0, and make() then leaves the swap figure
    // absent.
    if (swap_words.size() >= 2) {
        extras.swap_total = inspect::parse_u64(swap_words[0]).value_or(0);
        extras.swap_used = inspect::parse_u64(swap_words[1]).value_or(0);
    }
    const std::string cores = inspect::status_section(output, "CORES");
    // An empty or unparsable CORES section gives 0 cores.
    extras.cores = static_cast<unsigned>(inspect::parse_u64(cores).value_or(0));
    extras.disks = parse_disks(inspect::status_section(output, "DISKS"));
    const std::string failed = inspect::status_section(output, "FAILED");
    for (const std::string_view unit : inspect::non_empty_lines(failed)) {
        const auto words = inspect::tokens(unit);
        // Only each line's first word, the unit name, is kept.
        if (!words.empty()) extras.failed_units.emplace_back(words[0]);
    }
    return extras;
}

Sample SampleMaker::make(const std::string& server_id, std::int64_t now_ms, const inspect::ServerStatus& status,
                         std::string_view output) {
    Sample sample;
    sample.server_id = server_id;
    // Truncated to whole seconds, for example 1700000123456 ms becomes 1700000123 s.
    sample.ts = now_ms / 1000;
    const StatusExtras extras = parse_status_extras(output);
    sample[Figure::Cpu] = status.cpu_percent;
    // If the total memory is unknown (0), the figure is absent rather than 0 %.
    if (status.memory_total > 0) sample[Figure::Memory] = percent_of(status.memory_used, status.memory_total);
    if (extras.swap_total > 0) sample[Figure::Swap] = percent_of(extras.swap_used, extras.swap_total);
    sample[Figure::Load] = status.load_avg[0];
    sample.cores = extras.cores;
    sample.disks = extras.disks;
    sample.failed_units = extras.failed_units;
    {
        std::lock_guard guard(mutex_);
        // On a server's first sample, try_emplace stores the current counters and fresh stays
        // true, so no rate is given. The entry is always overwritten with the current counters.
        auto [entry, fresh] = previous_.try_emplace(server_id, Counters{now_ms, status.net_rx, status.net_tx});
        const Counters before = entry->second;
        entry->second = Counters{now_ms, status.net_rx, status.net_tx};
        // A counter that went back is a restarted server: no rate this time.
        if (!fresh && now_ms > before.at_ms && status.net_rx >= before.rx && status.net_tx >= before.tx) {
            const double seconds = static_cast<double>(now_ms - before.at_ms) / 1000.0;
            sample[Figure::NetRx] = static_cast<double>(status.net_rx - before.rx) / seconds;
            sample[Figure::NetTx] = static_cast<double>(status.net_tx - before.tx) / seconds;
        }
    }
    return sample;
}

Sample SampleMaker::unreachable(const std::string& server_id, std::int64_t now_ms) {
    {
        std::lock_guard guard(mutex_);
        // Dropping the baseline means the first answer after an outage carries no network rate.
        previous_.erase(server_id);
    }
    Sample sample;
    sample.server_id = server_id;
    sample.ts = now_ms / 1000;
    sample.connected = false;
    return sample;
}

}  // namespace kovrane::history

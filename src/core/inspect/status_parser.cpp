/*
 * Fills a ServerStatus from the status script's output, one section at a time. Each field looks up
 * its own "---NAME---" section through status_section, so the sections may come in any order and
 * any of them may be missing. Numbers are picked out by skipping tokens that do not parse.
 * status_cpu_times reads the same CPU line as parse_cpu, but returns the raw counters instead of a
 * share.
 */
#include "inspect/status_parser.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "inspect/cpu_times.hpp"
#include "inspect/tokens.hpp"
#include "util/text.hpp"

namespace kovrane::inspect {

namespace {

constexpr std::string_view kMarkerEdge = "---";

// The tokens that are unsigned integers, others skipped, up to `wanted` of them.
std::vector<std::uint64_t> first_counts(std::string_view section, std::size_t wanted) {
    std::vector<std::uint64_t> counts;
    for (const std::string_view word : tokens(section)) {
        // Checked before parsing, so no token after the `wanted`-th count is read.
        if (counts.size() == wanted) break;
        // Words are skipped, so "total 8000 used 3000" with wanted 2 gives {8000, 3000}.
        if (auto value = parse_u64(word)) counts.push_back(*value);
    }
    return counts;
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> first_two_counts(std::string_view section) {
    const std::vector<std::uint64_t> counts = first_counts(section, 2);
    // With fewer than two numbers the caller leaves both fields at zero.
    if (counts.size() < 2) return std::nullopt;
    return std::pair{counts[0], counts[1]};
}

std::string_view first_line_of(std::string_view section) {
    // With no line feed, the whole section is the first line.
    std::string_view first_line = section.substr(0, section.find('\n'));
    if (first_line.ends_with('\r')) first_line.remove_suffix(1);
    return first_line;
}

// The counters' share since boot; a plain number is taken as the share itself.
double parse_cpu(std::string_view section) {
    if (section.empty()) return 0;
    const std::string_view first_line = first_line_of(section);
    // A counters line wins. Otherwise the line is read as a plain number, and text that is neither
    // gives 0.
    if (auto times = parse_cpu_times(first_line)) return busy_percent(times->busy, times->total);
    return parse_f64(first_line).value_or(0.0);
}

std::array<double, 3> parse_load(std::string_view section) {
    std::vector<double> values;
    for (const std::string_view word : tokens(section)) {
        if (auto value = parse_f64(word)) values.push_back(*value);
        // Only three values count: "0.5 0.3" falls through to [0, 0, 0], not a partial result.
        if (values.size() == 3) return {values[0], values[1], values[2]};
    }
    return {0, 0, 0};
}

}  // namespace

std::string status_section(std::string_view output, std::string_view name) {
    std::string marker(kMarkerEdge);
    marker += name;
    marker += kMarkerEdge;
    const std::size_t found = output.find(marker);
    if (found == std::string_view::npos) return {};
    std::size_t start = found + marker.size();
    while (start < output.size() && output[start] == '\n') ++start;
    // The section ends at the next "---" anywhere, even in the middle of a line.
    const std::size_t end = output.find(kMarkerEdge, start);
    return text::trim_unicode_space(
        output.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

ServerStatus parse_status(std::string_view output, std::string id) {
    ServerStatus status;
    status.id = std::move(id);
    status.cpu_percent = parse_cpu(status_section(output, "CPU"));
    // MEM holds the total first, then the used amount.
    if (auto memory = first_two_counts(status_section(output, "MEM"))) {
        status.memory_total = memory->first;
        status.memory_used = memory->second;
    }
    const std::vector<std::uint64_t> disk = first_counts(status_section(output, "DISK"), 3);
    // DISK holds total, used and available in that order. Total and used need two numbers, and
    // available needs a third.
    if (disk.size() >= 2) {
        status.disk_total = disk[0];
        status.disk_used = disk[1];
    }
    if (disk.size() == 3) status.disk_available = disk[2];
    status.uptime = status_section(output, "UPTIME");
    status.load_avg = parse_load(status_section(output, "LOAD"));
    status.os_info = status_section(output, "OS");
    status.hostname = status_section(output, "HOST");
    status.kernel = status_section(output, "KERNEL");
    if (auto net = first_two_counts(status_section(output, "NET"))) {
        status.net_rx = net->first;
        status.net_tx = net->second;
    }
    return status;
}

std::optional<CpuTimes> status_cpu_times(std::string_view output) {
    return parse_cpu_times(first_line_of(status_section(output, "CPU")));
}

}  // namespace kovrane::inspect

#include "inspect/process_parser.hpp"

#include "inspect/tokens.hpp"

namespace kovrane::inspect {

std::vector<ProcessInfo> parse_processes(std::string_view output) {
    std::vector<ProcessInfo> processes;
    for (const std::string_view line : non_empty_lines(output)) {
        const auto t = tokens(line);
        // The header survives the head/tail cut when there are fewer than 50 processes.
        if (t.size() < 11 || t[1] == "PID") continue;
        processes.push_back({
            .pid = parse_u32(t[1]).value_or(0),
            .user = std::string(t[0]),
            .cpu = parse_f64(t[2]).value_or(0.0),
            .mem = parse_f64(t[3]).value_or(0.0),
            .command = join_from(t, 10),
            // ps prints the resident size in KiB.
            .mem_bytes = parse_u64(t[5]).value_or(0) * 1024,
            .time = std::string(t[9]),
        });
    }
    return processes;
}

}  // namespace kovrane::inspect

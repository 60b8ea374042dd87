/*
 * Turns df lines into DiskInfo records. Lines with fewer than six words are skipped, and a number
 * that does not parse becomes 0 instead of dropping the line.
 */
#include "inspect/disk_parser.hpp"

#include "inspect/tokens.hpp"

namespace kovrane::inspect {

std::vector<DiskInfo> parse_disks(std::string_view output) {
    std::vector<DiskInfo> disks;
    for (const std::string_view line : non_empty_lines(output)) {
        const auto t = tokens(line);
        if (t.size() < 6) continue;
        std::string_view percent = t[5];
        while (percent.ends_with('%')) percent.remove_suffix(1);
        disks.push_back({
            .filesystem = std::string(t[0]),
            .mount_point = std::string(t[1]),
            .total = parse_u64(t[2]).value_or(0),
            .used = parse_u64(t[3]).value_or(0),
            .available = parse_u64(t[4]).value_or(0),
            .percent = parse_f64(percent).value_or(0.0),
        });
    }
    return disks;
}

}  // namespace kovrane::inspect

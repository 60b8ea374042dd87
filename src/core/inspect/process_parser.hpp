#pragma once
// Reads "ps aux" lines (USER PID %CPU %MEM VSZ RSS TTY STAT START TIME COMMAND).
#include <string_view>
#include <vector>

#include "inspect/records.hpp"

namespace kovrane::inspect {

// One record per process line; the header line and short lines give none.
std::vector<ProcessInfo> parse_processes(std::string_view output);

}  // namespace kovrane::inspect

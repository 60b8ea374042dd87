#pragma once
// Reads "ss -tlnp" lines (State Recv-Q Send-Q Local:Port Peer:Port Process), or
// "netstat -tlnp" lines where ss is missing.
#include <string_view>
#include <vector>

#include "inspect/records.hpp"

namespace kovrane::inspect {

// The first line is the column header; a line whose port is 0 gives no record.
std::vector<PortInfo> parse_ports(std::string_view output);

}  // namespace kovrane::inspect

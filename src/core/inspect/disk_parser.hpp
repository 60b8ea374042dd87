#pragma once
// Reads "df -B1 --output=source,target,size,used,avail,pcent" lines.
#include <string_view>
#include <vector>

#include "inspect/records.hpp"

namespace kovrane::inspect {

std::vector<DiskInfo> parse_disks(std::string_view output);

}  // namespace kovrane::inspect

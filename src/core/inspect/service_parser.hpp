#pragma once
// Reads "systemctl list-units --no-legend" lines (UNIT LOAD ACTIVE SUB DESCRIPTION),
// where a failed or missing unit is marked by a "●" in front.
#include <string_view>
#include <vector>

#include "inspect/records.hpp"

namespace kovrane::inspect {

std::vector<ServiceInfo> parse_services(std::string_view output);

}  // namespace kovrane::inspect

#pragma once
// Reads the output of the status script into a snapshot.
#include <optional>
#include <string>
#include <string_view>

#include "inspect/cpu_times.hpp"
#include "inspect/records.hpp"

namespace kovrane::inspect {

// The text after the first "---{name}---" up to the next "---" (or the end),
// trimmed; empty when the marker is missing.
std::string status_section(std::string_view output, std::string_view name);

// Never fails: a missing section or a value that does not parse leaves that
// field at zero, empty text or [0, 0, 0].
// The CPU figure is the share since boot; see CpuSamples for the live one.
ServerStatus parse_status(std::string_view output, std::string id);

// The CPU counters of the output, when its CPU section holds them.
std::optional<CpuTimes> status_cpu_times(std::string_view output);

}  // namespace kovrane::inspect

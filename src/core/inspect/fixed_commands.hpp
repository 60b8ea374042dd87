#pragma once
// The fixed shell commands of the inspection commands. They are sent exactly
// as written: the parsers depend on their output format.
#include <string>
#include <string_view>

namespace kovrane::inspect {

// One remote run for the whole snapshot: each part prints a "---NAME---"
// marker and then its facts.
const std::string& status_script();

inline constexpr std::string_view kProcessesCommand = "ps aux --sort=-%cpu | head -51 | tail -50";
inline constexpr std::string_view kServicesCommand =
    "systemctl list-units --type=service --all --no-pager --no-legend 2>/dev/null | head -50";
inline constexpr std::string_view kDisksCommand =
    "df -B1 --output=source,target,size,used,avail,pcent -x tmpfs -x devtmpfs 2>/dev/null | tail -n+2";
// Run as root, so that the owners of other users' sockets are shown.
inline constexpr std::string_view kPortsCommand = "ss -tlnp 2>/dev/null || netstat -tlnp 2>/dev/null";

}  // namespace kovrane::inspect

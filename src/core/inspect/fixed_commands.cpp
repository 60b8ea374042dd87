#include "inspect/fixed_commands.hpp"

#include <array>

namespace kovrane::inspect {

namespace {

// Joined by "&&". Because "&&" and "||" bind equally, the "||" of the uptime
// step lets the rest run even after an earlier step failed.
// CPU prints the raw counters: the core turns two samples into a live share.
// NET sums the interfaces that are neither loopback nor virtual (bridges,
// tunnels, ifb and the like sit under /sys/devices/virtual/net), or every
// interface but loopback when all are virtual, as in a container.
// SWAP, CORES, DISKS and FAILED feed the history and its alerts: every disk
// but the kernel's own memory file systems (a tmpfs the operator mounted
// elsewhere can fill up like a disk) and the per-container mounts of
// container runtimes (new paths with every container, on the disk that is
// listed anyway), and the units systemd holds failed (nothing where there is
// no systemd).
constexpr std::array<std::string_view, 26> kStatusPieces = {
    R"(echo "---CPU---")",
    R"(grep 'cpu ' /proc/stat)",
    R"(echo "---MEM---")",
    R"(free -b | grep Mem | awk '{print $2,$3}')",
    R"(echo "---DISK---")",
    R"(df -B1 / | tail -1 | awk '{print $2,$3,$4}')",
    R"(echo "---UPTIME---")",
    R"(uptime -p 2>/dev/null || uptime)",
    R"(echo "---LOAD---")",
    R"(cat /proc/loadavg | awk '{print $1,$2,$3}')",
    R"(echo "---OS---")",
    R"((grep PRETTY_NAME /etc/os-release 2>/dev/null | cut -d'"' -f2 || uname -o))",
    R"(echo "---HOST---")",
    R"(hostname)",
    R"(echo "---KERNEL---")",
    R"(uname -r)",
    R"(echo "---SWAP---")",
    R"(free -b | awk '/^Swap/ {print $2,$3}')",
    R"(echo "---CORES---")",
    R"(getconf _NPROCESSORS_ONLN)",
    R"(echo "---DISKS---")",
    R"(df -B1 -PT -x devtmpfs -x squashfs 2>/dev/null | awk 'NR > 1 { mount = $7; for (i = 8; i <= NF; i++) mount = mount " " $i; )"
    R"(if ($2 == "tmpfs" && mount ~ /^\/(run|dev|sys|proc)(\/|$)/) next; )"
    R"(if (mount ~ /^\/var\/lib\/(docker|containers|kubelet)\//) next; print $4, $5, mount }')",
    R"(echo "---FAILED---")",
    R"((systemctl list-units --state=failed --no-legend --plain 2>/dev/null | awk '{print $1}'; true))",
    R"(echo "---NET---")",
    R"sh(awk -v virtual=" $(ls /sys/devices/virtual/net 2>/dev/null | tr '\n' ' ')" )sh"
    R"('NR > 2 { split($0, part, ":"); name = part[1]; gsub(/ /, "", name); if (name == "lo") next; )"
    R"(split(part[2], f, " "); all_rx += f[1]; all_tx += f[9]; )"
    R"(if (index(virtual, " " name " ") == 0) { rx += f[1]; tx += f[9]; real = 1 } } )"
    R"(END { if (real) printf "%.0f %.0f\n", rx, tx; else printf "%.0f %.0f\n", all_rx, all_tx }' /proc/net/dev)",
};

}  // namespace

const std::string& status_script() {
    static const std::string script = [] {
        std::string joined;
        for (const std::string_view piece : kStatusPieces) {
            if (!joined.empty()) joined += " && ";
            joined += piece;
        }
        return joined;
    }();
    return script;
}

}  // namespace kovrane::inspect

#include "inspect/fixed_commands.hpp"

#include <array>

namespace kovrane::inspect {

namespace {

// Joined by "&&". Because "&&" and "||" bind equally, the "||" of the uptime
// step lets the rest run even after an earlier step failed.
constexpr std::array<std::string_view, 18> kStatusPieces = {
    R"(echo "---CPU---")",
    R"(grep 'cpu ' /proc/stat | awk '{u=$2+$4; t=$2+$4+$5; printf "%.1f\n", u*100/t}')",
    R"(echo "---MEM---")",
    R"(free -b | grep Mem | awk '{print $2,$3}')",
    R"(echo "---DISK---")",
    R"(df -B1 / | tail -1 | awk '{print $2,$3}')",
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
    R"(echo "---NET---")",
    R"(cat /proc/net/dev | grep -v 'lo:' | tail -n+3 | head -1 | awk '{print $2,$10}')",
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

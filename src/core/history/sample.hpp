#pragma once
// One round's figures of one server, as the history keeps them.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kovrane::history {

// The figures every sample has; disks come on top, one per mount point.
enum class Figure { Cpu, Memory, Swap, Load, NetRx, NetTx };
inline constexpr std::size_t kFigureCount = 6;
// Their names in queries and in the UI; a disk is "disk:" and its mount point.
inline constexpr std::array<std::string_view, kFigureCount> kFigureNames = {"cpu",  "memory", "swap",
                                                                            "load", "net_rx", "net_tx"};
inline constexpr std::string_view kDiskPrefix = "disk:";

struct DiskUse {
    std::string mount;
    double percent = 0;

    bool operator==(const DiskUse&) const = default;
};

// Percentages are 0–100, load is the one-minute average, network rates are
// bytes per second. A figure that could not be read (the first network rate
// of a connection) is absent.
struct Sample {
    std::string server_id;
    std::int64_t ts = 0;  // unix seconds
    bool connected = true;
    std::array<std::optional<double>, kFigureCount> figures{};
    std::vector<DiskUse> disks;
    // Not stored: what the alert rules need beside the figures.
    unsigned cores = 0;
    std::vector<std::string> failed_units;

    std::optional<double>& operator[](Figure figure) { return figures[static_cast<std::size_t>(figure)]; }
    const std::optional<double>& operator[](Figure figure) const { return figures[static_cast<std::size_t>(figure)]; }
};

}  // namespace kovrane::history

#pragma once
// The compact form of a sample's or a roll-up's figures in the database. A
// value is two bytes: hundredths as an 11-bit mantissa and a 5-bit binary
// exponent, exact below 20.48 and within 0.1 % above, up to 22 GB/s. A
// roll-up's low and high add one byte each, as ratios to its mean (within 3 %).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "history/sample.hpp"

namespace kovrane::history {

std::uint16_t encode_value(double value);
std::optional<double> decode_value(std::uint16_t code);

// The highest mount number a packed sample or roll-up can name.
inline constexpr std::int64_t kMountNumberMax = 0xffff;

// The min, mean and max of a figure over a span of samples.
struct Stats {
    double low = 0;
    double mean = 0;
    double high = 0;
};

// A figure's slot: one of the fixed figures, or a disk by its mount number.
struct PackedFigures {
    std::array<std::optional<Stats>, kFigureCount> fixed{};
    std::vector<std::pair<std::int64_t, Stats>> disks;  // mount id, stats
};

// One five-minute bucket of an hour's roll-up row.
struct RolledBucket {
    int slot = 0;  // its place in the hour, 0-11
    int samples = 0;
    PackedFigures figures;
};

// A raw sample carries one value per figure (low = mean = high).
std::string pack_sample(const PackedFigures& figures);
std::string pack_rollup(const PackedFigures& figures);
PackedFigures unpack_sample(const void* data, std::size_t size);
PackedFigures unpack_rollup(const void* data, std::size_t size);
// An hour's buckets: slot (1 byte), samples and length (2 bytes each), then the roll-up.
std::string pack_hour(const std::vector<RolledBucket>& buckets);
std::vector<RolledBucket> unpack_hour(const void* data, std::size_t size);

}  // namespace kovrane::history

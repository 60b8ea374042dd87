/*
 * Turns figures into the byte strings the database keeps and back. encode_value folds each value
 * into two bytes; put_stats and read_stats add a roll-up's one-byte low and high ratios; pack lays
 * out the fixed figures in array order, then each disk as a mount number and its stats; pack_hour
 * frames each roll-up with a five-byte header. Every figure takes a fixed width, absent ones
 * included, so readers step through without markers, and unpacking stops quietly at short input,
 * keeping what it read.
 */
#include "history/packed.hpp"

#include <algorithm>
#include <cmath>

namespace kovrane::history {

namespace {

// Marks an absent figure. encode_value never produces it, because its exponent is capped at 30.
constexpr std::uint16_t kAbsent = 0xffff;
constexpr std::uint64_t kMantissaMax = 2047;

void put16(std::string& out, std::uint16_t value) {
    out.push_back(static_cast<char>(value & 0xff));
    out.push_back(static_cast<char>(value >> 8));
}

// Reads little-endian bytes from a buffer it does not own. byte and next do no bounds check, so
// callers ask has for the whole width first.
class Reader {
public:
    Reader(const void* data, std::size_t size) : data_(static_cast<const unsigned char*>(data)), size_(size) {}
    bool has(std::size_t bytes) const { return at_ + bytes <= size_; }
    std::uint8_t byte() { return data_[at_++]; }
    std::uint16_t next() {
        const std::uint16_t value = static_cast<std::uint16_t>(data_[at_] | (data_[at_ + 1] << 8));
        at_ += 2;
        return value;
    }

private:
    const unsigned char* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// A roll-up's low and high take one byte each: how many twelfths of an octave
// they lie below and above the mean (so within 3 %), up to a ratio of 2^21;
// the mean keeps its two bytes. Ninety days of a hundred servers' roll-ups
// stay well inside their budget that way.
constexpr double kStepsPerOctave = 12;
constexpr std::uint8_t kNoRatio = 0xff;
// Highs are measured from at least this, so that a mean that rounds to zero
// still carries its peak.
constexpr double kRatioBase = 0.01;

// A ratio of 1.5 gives lround(12 × 0.585) = 7, read back as 2^(7/12) ≈ 1.498. A ratio at or below
// 1, or NaN, gives 0. An infinite one, such as a mean over a low of zero, gives 254, one below the
// absent marker.
std::uint8_t ratio_code(double ratio) {
    if (!(ratio > 1)) return 0;
    if (!std::isfinite(ratio)) return kNoRatio - 1;
    return static_cast<std::uint8_t>(
        std::clamp<long>(std::lround(kStepsPerOctave * std::log2(ratio)), 0, kNoRatio - 1));
}

double from_ratio(std::uint8_t code) { return std::exp2(code / kStepsPerOctave); }

// An absent figure still writes its full width, so the figures after it keep their offsets.
void put_stats(std::string& out, const std::optional<Stats>& stats, bool with_range) {
    if (!stats) {
        put16(out, kAbsent);
        if (with_range) {
            out.push_back(static_cast<char>(kNoRatio));
            out.push_back(static_cast<char>(kNoRatio));
        }
        return;
    }
    const std::uint16_t mean = encode_value(stats->mean);
    put16(out, mean);
    if (!with_range) return;
    // Against the mean as it will be read back, so that low <= mean <= high holds.
    const double stored = *decode_value(mean);
    out.push_back(static_cast<char>(stored > 0 ? ratio_code(stored / std::max(stats->low, 0.0)) : 0));
    // With mean 0 and high 0.5, the ratio is 0.5 / 0.01 = 50, giving code 68, read back as 0.01 ×
    // 2^(68/12) ≈ 0.504.
    out.push_back(static_cast<char>(ratio_code(stats->high / std::max(stored, kRatioBase))));
}

std::optional<Stats> read_stats(Reader& in, bool with_range) {
    const auto mean = decode_value(in.next());
    if (!with_range) {
        if (!mean) return std::nullopt;
        return Stats{*mean, *mean, *mean};
    }
    // Both bytes are consumed even when the mean is absent, which keeps the reader aligned.
    const std::uint8_t below = in.byte();
    const std::uint8_t above = in.byte();
    if (!mean) return std::nullopt;
    const double high = above == 0 ? *mean : std::max(*mean, kRatioBase) * from_ratio(above);
    return Stats{*mean / from_ratio(below), *mean, high};
}

std::string pack(const PackedFigures& figures, bool with_range) {
    std::string out;
    for (const auto& stats : figures.fixed) put_stats(out, stats, with_range);
    for (const auto& [mount, stats] : figures.disks) {
        put16(out, static_cast<std::uint16_t>(mount));
        put_stats(out, stats, with_range);
    }
    return out;
}

PackedFigures unpack(const void* data, std::size_t size, bool with_range) {
    const std::size_t width = with_range ? 4 : 2;  // bytes per figure
    PackedFigures figures;
    Reader in(data, size);
    for (auto& stats : figures.fixed) {
        // On input too short for the fixed figures, the figures not yet read stay absent.
        if (!in.has(width)) return figures;
        stats = read_stats(in, with_range);
    }
    // A disk needs its mount number and a full figure; a shorter tail is ignored, and a disk with
    // no mean is dropped.
    while (in.has(2 + width)) {
        const std::int64_t mount = in.next();
        if (auto stats = read_stats(in, with_range)) figures.disks.emplace_back(mount, *stats);
    }
    return figures;
}

}  // namespace

// The mantissa is halved with rounding until it fits 11 bits. For example, 50.0 gives 5000, then
// 2500, then 1250 at exponent 2, so the code is 4096 + 1250 = 5346, which decodes to 1250 × 4 /
// 100 = 50. Zero, negatives and non-finite values encode as 0.
std::uint16_t encode_value(double value) {
    if (!std::isfinite(value) || value <= 0) return 0;
    auto mantissa = static_cast<std::uint64_t>(std::llround(value * 100));
    std::uint16_t exponent = 0;
    while (mantissa > kMantissaMax) {
        mantissa = (mantissa + 1) >> 1;
        ++exponent;
    }
    if (exponent > 30) return static_cast<std::uint16_t>((30 << 11) | kMantissaMax);
    return static_cast<std::uint16_t>((exponent << 11) | mantissa);
}

std::optional<double> decode_value(std::uint16_t code) {
    if (code == kAbsent) return std::nullopt;
    return std::ldexp(static_cast<double>(code & kMantissaMax), code >> 11) / 100;
}

std::string pack_sample(const PackedFigures& figures) { return pack(figures, false); }
std::string pack_rollup(const PackedFigures& figures) { return pack(figures, true); }
PackedFigures unpack_sample(const void* data, std::size_t size) { return unpack(data, size, false); }
PackedFigures unpack_rollup(const void* data, std::size_t size) { return unpack(data, size, true); }

std::string pack_hour(const std::vector<RolledBucket>& buckets) {
    std::string out;
    for (const RolledBucket& bucket : buckets) {
        const std::string figures = pack_rollup(bucket.figures);
        out.push_back(static_cast<char>(bucket.slot));
        // The sample count saturates at 65535.
        put16(out, static_cast<std::uint16_t>(std::min(bucket.samples, 0xffff)));
        put16(out, static_cast<std::uint16_t>(figures.size()));
        out += figures;
    }
    return out;
}

std::vector<RolledBucket> unpack_hour(const void* data, std::size_t size) {
    std::vector<RolledBucket> buckets;
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t at = 0;
    while (at + 5 <= size) {
        RolledBucket bucket;
        bucket.slot = bytes[at];
        bucket.samples = bytes[at + 1] | (bytes[at + 2] << 8);
        const std::size_t length = bytes[at + 3] | (bytes[at + 4] << 8);
        at += 5;
        // A bucket whose stated length runs past the end is dropped along with anything after it;
        // earlier buckets are kept.
        if (at + length > size) break;
        bucket.figures = unpack_rollup(bytes + at, length);
        at += length;
        buckets.push_back(std::move(bucket));
    }
    return buckets;
}

}  // namespace kovrane::history

#include "history/packed.hpp"

#include <cmath>

namespace kovrane::history {

namespace {

constexpr std::uint16_t kAbsent = 0xffff;
constexpr std::uint64_t kMantissaMax = 2047;

void put16(std::string& out, std::uint16_t value) {
    out.push_back(static_cast<char>(value & 0xff));
    out.push_back(static_cast<char>(value >> 8));
}

class Reader {
public:
    Reader(const void* data, std::size_t size) : data_(static_cast<const unsigned char*>(data)), size_(size) {}
    bool has(std::size_t count) const { return at_ + 2 * count <= size_; }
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

void put_stats(std::string& out, const std::optional<Stats>& stats, bool with_range) {
    if (!stats) {
        put16(out, kAbsent);
        if (with_range) {
            put16(out, kAbsent);
            put16(out, kAbsent);
        }
        return;
    }
    if (with_range) put16(out, encode_value(stats->low));
    put16(out, encode_value(stats->mean));
    if (with_range) put16(out, encode_value(stats->high));
}

std::optional<Stats> read_stats(Reader& in, bool with_range) {
    if (!with_range) {
        auto value = decode_value(in.next());
        if (!value) return std::nullopt;
        return Stats{*value, *value, *value};
    }
    auto low = decode_value(in.next());
    auto mean = decode_value(in.next());
    auto high = decode_value(in.next());
    if (!low || !mean || !high) return std::nullopt;
    return Stats{*low, *mean, *high};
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
    const std::size_t width = with_range ? 3 : 1;
    PackedFigures figures;
    Reader in(data, size);
    for (auto& stats : figures.fixed) {
        if (!in.has(width)) return figures;
        stats = read_stats(in, with_range);
    }
    while (in.has(1 + width)) {
        const std::int64_t mount = in.next();
        if (auto stats = read_stats(in, with_range)) figures.disks.emplace_back(mount, *stats);
    }
    return figures;
}

}  // namespace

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

}  // namespace kovrane::history

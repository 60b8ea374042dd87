#include "util/base64.hpp"
#include "util/result.hpp"

#include <array>

namespace kovrane::base64 {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPad = '=';
constexpr std::uint8_t kInvalid = 0xFF;

constexpr std::array<std::uint8_t, 256> make_table() {
    std::array<std::uint8_t, 256> table{};
    table.fill(kInvalid);
    for (std::uint8_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
    return table;
}
constexpr std::array<std::uint8_t, 256> kTable = make_table();

std::uint8_t value_of(char c) { return kTable[static_cast<unsigned char>(c)]; }
unsigned byte_of(char c) { return static_cast<unsigned char>(c); }

std::unexpected<std::string> invalid_symbol(std::size_t offset, char c) {
    return std::unexpected("Invalid symbol " + std::to_string(byte_of(c)) + ", offset " + std::to_string(offset) + ".");
}

// The last group of up to four symbols, where padding may stand.
Result<void> decode_tail(std::string_view text, std::size_t start, std::string& out) {
    std::array<std::uint8_t, 4> values{};
    std::size_t symbols = 0;
    std::size_t pads = 0;
    std::size_t first_pad = 0;
    char last_symbol = 0;
    for (std::size_t i = start; i < text.size(); ++i) {
        const char c = text[i];
        if (c == kPad) {
            // Padding can only follow two or three symbols of the group.
            if (i - start < 2) return invalid_symbol(i, c);
            if (pads == 0) first_pad = i;
            ++pads;
            continue;
        }
        // A symbol after padding: the padding is what is out of place.
        if (pads > 0) return invalid_symbol(first_pad, kPad);
        const std::uint8_t value = value_of(c);
        if (value == kInvalid) return invalid_symbol(i, c);
        values[symbols++] = value;
        last_symbol = c;
    }
    if (!text.empty() && symbols < 2) {
        return std::unexpected("Invalid input length: " + std::to_string(start + symbols));
    }
    if ((symbols + pads) % 4 != 0) return std::unexpected(std::string("Invalid padding"));

    const std::uint32_t bits = (std::uint32_t{values[0]} << 26) | (std::uint32_t{values[1]} << 20) |
                               (std::uint32_t{values[2]} << 14) | (std::uint32_t{values[3]} << 8);
    const std::size_t bytes = symbols * 6 / 8;
    // Bits below the last whole byte would be dropped silently; a canonical encoder leaves them zero.
    if (bits & (~std::uint32_t{0} >> (bytes * 8))) {
        return std::unexpected("Invalid last symbol " + std::to_string(byte_of(last_symbol)) + ", offset " +
                               std::to_string(start + symbols - 1) + ".");
    }
    for (std::size_t i = 0; i < bytes; ++i) out.push_back(static_cast<char>(bits >> (24 - 8 * i)));
    return {};
}

}  // namespace

std::string encode(std::string_view bytes) {
    std::string out;
    out.resize(encoded_size(bytes.size()));
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    char* o = out.data();
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = (std::uint32_t{in[i]} << 16) | (std::uint32_t{in[i + 1]} << 8) | in[i + 2];
        *o++ = kAlphabet[v >> 18];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = kAlphabet[(v >> 6) & 63];
        *o++ = kAlphabet[v & 63];
    }
    const std::size_t left = bytes.size() - i;
    if (left > 0) {
        const std::uint32_t v = (std::uint32_t{in[i]} << 16) | (left == 2 ? std::uint32_t{in[i + 1]} << 8 : 0);
        *o++ = kAlphabet[v >> 18];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = left == 2 ? kAlphabet[(v >> 6) & 63] : kPad;
        *o++ = kPad;
    }
    return out;
}

Result<std::string> decode(std::string_view text) {
    const std::size_t rest = text.size() % 4;
    // A lone stray character at the very end (typically a line break) is named
    // before anything else, since it is the likeliest fault.
    if (rest == 1) {
        const char last = text.back();
        if (last != kPad && value_of(last) == kInvalid) return invalid_symbol(text.size() - 1, last);
    }
    // Every group but the last is plain symbols; the last one may hold padding.
    const std::size_t body = text.size() < 4 ? 0 : text.size() - rest - (rest == 0 ? 4 : 0);

    std::string out;
    out.reserve(body / 4 * 3 + 3);
    out.resize(body / 4 * 3);
    char* o = out.data();
    for (std::size_t i = 0; i < body; i += 4) {
        const std::uint8_t a = value_of(text[i]), b = value_of(text[i + 1]), c = value_of(text[i + 2]),
                           d = value_of(text[i + 3]);
        // Valid values fit in six bits, so one test covers all four symbols.
        if ((a | b | c | d) & 0xC0) {
            for (std::size_t k = 0; k < 4; ++k) {
                if (value_of(text[i + k]) == kInvalid) return invalid_symbol(i + k, text[i + k]);
            }
        }
        const std::uint32_t v = (std::uint32_t{a} << 18) | (std::uint32_t{b} << 12) | (std::uint32_t{c} << 6) | d;
        *o++ = static_cast<char>(v >> 16);
        *o++ = static_cast<char>(v >> 8);
        *o++ = static_cast<char>(v);
    }
    if (auto tail = decode_tail(text, body, out); !tail) return std::unexpected(tail.error());
    return out;
}

}  // namespace kovrane::base64

/*
 * Splits command output into lines and tokens and parses numbers strictly. The vectors returned
 * hold views into the caller's text, which must outlive them. Every number parser requires the
 * whole text to be the number. Out-of-range values give no result rather than being clamped.
 */
#include "inspect/tokens.hpp"

#include <charconv>

#include "util/text.hpp"

namespace kovrane::inspect {

namespace {

template <class T>
std::optional<T> parse_unsigned(std::string_view text) {
    // from_chars takes no "+", so it is removed first: "+42" gives 42, while "-1" fails the digit
    // check.
    if (text.starts_with('+')) text.remove_prefix(1);
    // from_chars would accept neither a sign nor anything but digits here,
    // but it stops early instead of failing, so check the whole text.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Overflow is reported by from_chars as an error, so "70000" as a uint16 gives nullopt.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::vector<std::string_view> non_empty_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        // For "a\r\n\nb" the passes yield "a", an empty line that is skipped, and "b".
        const std::size_t feed = text.find('\n');
        std::string_view line = text.substr(0, feed);
        text.remove_prefix(feed == std::string_view::npos ? text.size() : feed + 1);
        // A carriage return is dropped only before a feed; a last line without a feed keeps it.
        if (feed != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

std::vector<std::string_view> tokens(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t start = std::string_view::npos;
    std::size_t i = 0;
    while (i < line.size()) {
        // A non-zero width is skipped whole, so the bytes of a multi-byte space never become part
        // of a token.
        const std::size_t space = text::unicode_space_at(line.substr(i));
        if (space == 0) {
            if (start == std::string_view::npos) start = i;
            ++i;
            continue;
        }
        if (start != std::string_view::npos) {
            words.push_back(line.substr(start, i - start));
            start = std::string_view::npos;
        }
        i += space;
    }
    // Closes a token that runs to the end of the line.
    if (start != std::string_view::npos) words.push_back(line.substr(start));
    return words;
}

std::string join_from(const std::vector<std::string_view>& words, std::size_t first) {
    std::string joined;
    for (std::size_t i = first; i < words.size(); ++i) {
        // When `first` is at or past the end, the result is empty.
        if (i > first) joined += ' ';
        joined += words[i];
    }
    return joined;
}

std::optional<std::uint64_t> parse_u64(std::string_view text) { return parse_unsigned<std::uint64_t>(text); }
std::optional<std::uint32_t> parse_u32(std::string_view text) { return parse_unsigned<std::uint32_t>(text); }
std::optional<std::uint16_t> parse_u16(std::string_view text) { return parse_unsigned<std::uint16_t>(text); }

std::optional<double> parse_f64(std::string_view text) {
    bool negative = false;
    // The sign is taken off and applied afterwards, so "+" and "-" are handled alike.
    if (text.starts_with('+') || text.starts_with('-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
        // A second sign, as in "+-1", is not a number.
        if (text.starts_with('+') || text.starts_with('-')) return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return negative ? -value : value;
}

}  // namespace kovrane::inspect

#pragma once
// How the inspection parsers read command output: lines, white-space separated
// tokens and plain decimal numbers. Nothing here fails: a bad number is simply
// absent, and each parser picks its own default.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kovrane::inspect {

// Lines split at line feeds, a carriage return before the feed dropped, empty
// lines left out. The views point into `text`.
std::vector<std::string_view> non_empty_lines(std::string_view text);

// Maximal runs of characters that are not Unicode white space.
std::vector<std::string_view> tokens(std::string_view line);

// The tokens from `first` on, joined by single spaces.
std::string join_from(const std::vector<std::string_view>& words, std::size_t first);

// Decimal digits with an optional leading "+", nothing else, within range.
std::optional<std::uint64_t> parse_u64(std::string_view text);
std::optional<std::uint32_t> parse_u32(std::string_view text);
std::optional<std::uint16_t> parse_u16(std::string_view text);

// A decimal floating-point number with an optional sign, or inf/nan; the whole
// text must be the number.
std::optional<double> parse_f64(std::string_view text);

}  // namespace kovrane::inspect

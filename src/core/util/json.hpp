#pragma once
// One JSON type for the whole core: insertion-ordered, so records are written
// with their keys in declaration order and objects are read in document order.
#include <string_view>

#include <nlohmann/json.hpp>

namespace kovrane {
using Json = nlohmann::ordered_json;

// Nesting deeper than any command's arguments: copying, comparing and writing
// a value recurse once per level, so a hostile line could exhaust the stack.
inline constexpr int kMaxJsonDepth = 64;

// Parses text from outside the process (a request line, a page's arguments).
// Malformed text, and text nested deeper than kMaxJsonDepth, give a discarded
// value (is_discarded()).
Json parse_untrusted_json(std::string_view text);
}  // namespace kovrane

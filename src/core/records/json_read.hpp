#pragma once
// Strict readers for single JSON values. Their error texts are the detail part
// of the bridge's invalid-args message, e.g.
//   invalid type: string "22", expected u16
//   invalid value: integer `70000`, expected u16
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/json.hpp"
#include "util/result.hpp"

namespace kovrane::records::json_read {

// How an unexpected value is named in messages: `string "22"`, `integer `-1``,
// `floating point `22.0``, `boolean `true``, `null`, `map`, `sequence`.
std::string describe(const Json& value);

std::string invalid_type(const Json& value, std::string_view expected);
std::string invalid_value(const Json& value, std::string_view expected);
std::string missing_field(std::string_view name);

Result<std::string> string(const Json& value);
Result<bool> boolean(const Json& value);
Result<std::uint16_t> u16(const Json& value);
Result<std::uint32_t> u32(const Json& value);
Result<std::vector<std::string>> string_list(const Json& value);
// null means none; a string is the text; anything else is an error.
Result<std::optional<std::string>> optional_string(const Json& value);

}  // namespace kovrane::records::json_read

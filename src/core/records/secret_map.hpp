#pragma once
// The `secrets` argument: a JSON object of names to texts, in the order given.
#include <expected>
#include <string>
#include <vector>

#include "util/json.hpp"

namespace kovrane {

struct NamedSecret {
    std::string name;
    std::string text;
};

// Errors in the strict readers' style: "invalid type: sequence, expected a map",
// "invalid type: integer `1`, expected a string".
std::expected<std::vector<NamedSecret>, std::string> read_secret_map(const Json& value);

}  // namespace kovrane

#pragma once
// The `secrets` argument: a JSON object of names to texts, in the order given.
#include <string>
#include <vector>

#include "util/json.hpp"
#include "util/result.hpp"

namespace kovrane::records {

struct NamedSecret {
    std::string name;
    std::string text;
};

// Errors in the strict readers' style: "invalid type: sequence, expected a map",
// "invalid type: integer `1`, expected a string".
Result<std::vector<NamedSecret>> read_secret_map(const Json& value);

}  // namespace kovrane::records

#pragma once
// One JSON type for the whole core: insertion-ordered, so records are written
// with their keys in declaration order and objects are read in document order.
#include <nlohmann/json.hpp>

namespace kovrane {
using Json = nlohmann::ordered_json;
}

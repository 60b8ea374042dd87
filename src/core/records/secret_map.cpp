/*
 * Reads a JSON object into name and text pairs in the order its items are visited, stopping at the
 * first value that is not a string.
 */
#include "records/secret_map.hpp"

#include "records/json_read.hpp"
#include "util/result.hpp"

namespace kovrane::records {

Result<std::vector<NamedSecret>> read_secret_map(const Json& value) {
    if (!value.is_object()) return std::unexpected(json_read::invalid_type(value, "a map"));
    std::vector<NamedSecret> secrets;
    secrets.reserve(value.size());
    for (const auto& [name, text] : value.items()) {
        auto read = json_read::string(text);
        if (!read) return std::unexpected(std::move(read.error()));
        secrets.push_back({name, std::move(*read)});
    }
    return secrets;
}

}  // namespace kovrane::records

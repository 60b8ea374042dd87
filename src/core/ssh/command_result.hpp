#pragma once
// What a shell command run on a server answers.
#include <cstdint>
#include <string>

#include "util/json.hpp"

namespace kovrane::ssh {

struct CommandResult {
    std::string stdout_text;
    std::string stderr_text;
    std::int32_t exit_code = 0;
};

// {"stdout": ..., "stderr": ..., "exit_code": ...} in that key order.
Json to_json(const CommandResult& result);

}  // namespace kovrane::ssh

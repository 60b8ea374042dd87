/*
 * Builds the JSON object sent back for a command: its two output texts and its exit code.
 */
#include "ssh/command_result.hpp"

namespace kovrane::ssh {

Json to_json(const CommandResult& result) {
    Json out = Json::object();
    out["stdout"] = result.stdout_text;
    out["stderr"] = result.stderr_text;
    out["exit_code"] = result.exit_code;
    return out;
}

}  // namespace kovrane::ssh

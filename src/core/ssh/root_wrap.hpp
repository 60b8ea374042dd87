#pragma once
// Running a command text with root rights according to the server's root method.
// The password is typed at the sudo or su prompt only once that prompt has
// appeared; it never stands in the command text.
#include <memory>
#include <string>
#include <string_view>

#include "records/server_config.hpp"
#include "util/result.hpp"

namespace kovrane::ssh {

// Watches a privileged command's output for the password prompt.
class PromptResponder {
public:
    virtual ~PromptResponder() = default;
    // Called after each read with all output so far. Removes the prompt (and the
    // markers that locate it) from `output` and returns what to type, if anything.
    virtual std::string on_output(std::string& output) = 0;
    // Whether the root shell has started: from then on the output is the
    // command's own, and nothing more is typed or removed.
    virtual bool finished() const = 0;
};

struct RootCommand {
    std::string text;
    std::unique_ptr<PromptResponder> responder;  // null when nothing is ever typed
};

// `nonce` makes the prompt markers unguessable for the command's own output.
Result<RootCommand> wrap_for_root(const records::ServerConfig& config, std::string_view command,
                                  std::string_view nonce);

// 16 random hexadecimal digits.
std::string random_nonce();

}  // namespace kovrane::ssh

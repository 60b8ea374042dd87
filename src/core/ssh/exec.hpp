#pragma once
// The one way a shell command runs on a live connection.
#include <string>
#include <string_view>

#include "records/server_config.hpp"
#include "ssh/connection.hpp"
#include "ssh/root_wrap.hpp"
#include "util/result.hpp"

namespace kovrane::ssh {

inline constexpr std::size_t kReadChunk = 16384;
inline constexpr std::size_t kOutputCap = 2 * 1024 * 1024;
inline constexpr long kSilenceLimitMs = 120000;
inline constexpr std::string_view kTruncatedMark = "\n... (output truncated) ...\n";
inline constexpr std::string_view kTimedOutMark = "\n... (timed out) ...\n";
// The longest full text (prefix included) sent in an exec request: libssh2
// cannot send a request packet much over 32 KB. Longer texts go through a file.
inline constexpr std::size_t kExecRequestLimit = 30000;

// PATH additions for tools installed per user, then the login profiles, which
// have the last word on PATH.
inline constexpr std::string_view kEnvironmentPrefix =
    "export PATH=\"$HOME/.local/bin:$HOME/.npm-global/bin:$HOME/.nvm/versions/node/$(ls $HOME/.nvm/versions/node/ "
    "2>/dev/null | tail -1)/bin:$HOME/.cargo/bin:/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin:/snap/"
    "bin:$PATH\" 2>/dev/null"
    "; source /etc/profile 2>/dev/null; [ -f ~/.bashrc ] && source ~/.bashrc 2>/dev/null; [ -f ~/.profile ] && "
    "source ~/.profile 2>/dev/null; ";

// Runs the command as the login user on a pseudo-terminal; output is capped,
// bounded by a silence limit, decoded and cleaned. A responder, when given,
// may type into the command's input as its output arrives.
Result<records::CommandResult> exec(Session& session, std::string_view command, PromptResponder* responder = nullptr);

// Runs the whole command text with root rights as the connection's root method says.
Result<records::CommandResult> exec_sudo(const SshConnection& connection, std::string_view command);

}  // namespace kovrane::ssh

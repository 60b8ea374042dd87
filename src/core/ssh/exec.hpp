#pragma once
// The one way a shell command runs on a live connection.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ssh/command_result.hpp"
#include "ssh/driver.hpp"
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

// A command whose output is handed on as it arrives instead of gathered: no
// output cap and no silence limit; it runs until it ends or is stopped.
struct OutputStream {
    // Cleaned text, in order; never empty.
    std::function<void(std::string text)> deliver;
    // Set from any thread (then wake the driver): the command is interrupted,
    // its channel closed, and with it the remote process group hung up.
    std::shared_ptr<std::atomic<bool>> stop;
};

// The silence limit from now.
inline Clock::time_point silence_deadline() { return Clock::now() + std::chrono::milliseconds(kSilenceLimitMs); }

// Runs the text (as sent, after the environment prefix) on a pseudo-terminal;
// output is capped, bounded by a silence limit, decoded and cleaned. A
// responder, when given, may type into the command's input as its output
// arrives. With `stream`, output goes to it as it comes; the answer's stdout
// is then empty (and `stopped` tells whether the stop ended it).
Task<Result<CommandResult>> exec(Io& io, std::string text, PromptResponder* responder = nullptr,
                                 OutputStream* stream = nullptr, bool* stopped = nullptr);

}  // namespace kovrane::ssh

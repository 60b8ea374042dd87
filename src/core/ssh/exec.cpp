#include "ssh/exec.hpp"

#include <chrono>

#include "ssh/ssh_error.hpp"
#include "util/text.hpp"
#include "util/result.hpp"

namespace kovrane::ssh {

namespace {

// The session's limit on each blocking library call, set for the run of a
// command and cleared afterwards whatever happened.
class SilenceLimit {
public:
    explicit SilenceLimit(LIBSSH2_SESSION* session) : session_(session) {
        libssh2_session_set_timeout(session_, kSilenceLimitMs);
    }
    ~SilenceLimit() { libssh2_session_set_timeout(session_, 0); }
    SilenceLimit(const SilenceLimit&) = delete;
    SilenceLimit& operator=(const SilenceLimit&) = delete;

private:
    LIBSSH2_SESSION* session_;
};

bool write_all(LIBSSH2_CHANNEL* channel, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = libssh2_channel_write(channel, data.data(), data.size());
        if (written <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

Result<records::CommandResult> exec(Session& session, std::string_view command, PromptResponder* responder) {
    LIBSSH2_SESSION* raw = session.get();
    SilenceLimit limit(raw);
    LIBSSH2_CHANNEL* opened = libssh2_channel_open_session(raw);
    if (!opened) return std::unexpected("채널 생성 실패: " + session.last_error());
    Channel channel(opened);

    // Refusal is ignored: the command then runs without a terminal.
    libssh2_channel_request_pty(channel.get(), "xterm");
    // Without a terminal the error stream is separate; merge it so it is neither
    // lost nor able to stall the command by filling the channel window.
    libssh2_channel_handle_extended_data2(channel.get(), LIBSSH2_CHANNEL_EXTENDED_DATA_MERGE);

    if (command.find('\0') != std::string_view::npos) {
        return std::unexpected("명령 실행 실패: " +
                               session_error(LIBSSH2_ERROR_INVAL,
                                             "provided data contained a nul byte and could not be used as as string"));
    }
    std::string full_text(kEnvironmentPrefix);
    full_text += command;
    if (libssh2_channel_process_startup(channel.get(), "exec", 4, full_text.data(),
                                        static_cast<unsigned>(full_text.size())) != 0) {
        return std::unexpected("명령 실행 실패: " + session.last_error());
    }

    std::string output;
    char chunk[kReadChunk];
    auto last_data = std::chrono::steady_clock::now();
    for (;;) {
        const ssize_t n = libssh2_channel_read(channel.get(), chunk, sizeof chunk);
        if (n == 0) break;
        if (n == LIBSSH2_ERROR_TIMEOUT) {
            // libssh2 also reports a time-out when its wait ends only to send a
            // keepalive; the command has gone silent only when our own clock says so.
            if (std::chrono::steady_clock::now() - last_data < std::chrono::milliseconds(kSilenceLimitMs)) continue;
            output += kTimedOutMark;
            break;
        }
        if (n < 0) break;
        last_data = std::chrono::steady_clock::now();
        output.append(chunk, static_cast<std::size_t>(n));
        if (responder) {
            const std::string typed = responder->on_output(output);
            if (!typed.empty()) write_all(channel.get(), typed);
        }
        if (output.size() > kOutputCap) {
            output += kTruncatedMark;
            break;
        }
    }

    libssh2_channel_close(channel.get());
    libssh2_channel_wait_closed(channel.get());
    const int exit_code = libssh2_channel_get_exit_status(channel.get());

    return records::CommandResult{text::clean_terminal_output(text::decode_utf8_lossy(output)), "", exit_code};
}

Result<records::CommandResult> exec_sudo(const SshConnection& connection, std::string_view command) {
    auto wrapped = wrap_for_root(connection.config, command, random_nonce());
    if (!wrapped) return std::unexpected(wrapped.error());
    return exec(*connection.session, wrapped->text, wrapped->responder.get());
}

}  // namespace kovrane::ssh

#include "ssh/exec.hpp"

#include "ssh/channel.hpp"
#include "ssh/ssh_error.hpp"
#include "util/result.hpp"
#include "util/text.hpp"

namespace kovrane::ssh {

namespace {

// Ctrl-C on the command's terminal: its foreground processes are interrupted
// before the channel closes (the hang-up of the close then ends the rest).
constexpr char kInterrupt[] = "\x03";

Task<bool> write_all(Io& io, LIBSSH2_CHANNEL* channel, std::string data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        const long n = co_await io.retry(
            [&] { return libssh2_channel_write(channel, data.data() + sent, data.size() - sent); }, silence_deadline());
        if (n <= 0) co_return false;
        sent += static_cast<std::size_t>(n);
    }
    co_return true;
}

// How long a stopped command's channel stays open after the interrupt.
constexpr auto kInterruptGrace = std::chrono::seconds(3);

// The interrupt reaches the command only once the server's terminal has taken
// it in, which the kernel does a moment after sshd writes it; a close right
// behind it hangs the terminal up first and the interrupt is lost (and su keeps
// its root shell through a hang-up). So the channel stays open until the
// command has ended or the grace has passed; what it prints meanwhile is dropped.
Task<void> wait_for_end(Io& io, LIBSSH2_CHANNEL* channel) {
    const auto until = Clock::now() + kInterruptGrace;
    std::string dropped(kReadChunk, '\0');
    while (Clock::now() < until) {
        const ssize_t n = libssh2_channel_read(channel, dropped.data(), dropped.size());
        if (n == LIBSSH2_ERROR_EAGAIN) {
            co_await io.socket();
        } else if (n > 0) {
            co_await io.yield();
        } else {
            co_return;  // ended (or the channel failed: the close follows anyway)
        }
    }
}

bool stop_asked(const OutputStream* stream) { return stream && stream->stop && *stream->stop; }

// A packet half sent: only the call that began it may finish it, so no other
// call (an interrupt, a close) may be made meanwhile.
bool outbound_pending(Io& io) { return libssh2_session_block_directions(io.raw()) & LIBSSH2_SESSION_BLOCK_OUTBOUND; }

// Hands on what of `pending` is complete, cleaned; keeps the rest.
void hand_on(OutputStream& stream, std::string& pending) {
    const std::size_t complete = text::complete_prefix(pending);
    if (complete == 0) return;
    std::string piece =
        text::clean_terminal_output(text::decode_utf8_lossy(std::string_view(pending).substr(0, complete)));
    pending.erase(0, complete);
    if (!piece.empty()) stream.deliver(std::move(piece));
}

}  // namespace

Task<Result<CommandResult>> exec(Io& io, std::string text, PromptResponder* responder, OutputStream* stream,
                                 bool* stopped) {
    auto opened = co_await Channel::open_session(io, silence_deadline());
    if (!opened) co_return std::unexpected("채널 생성 실패: " + opened.error());
    Channel channel = std::move(*opened);
    LIBSSH2_CHANNEL* raw = channel.get();

    // Refusal is ignored: the command then runs without a terminal.
    co_await io.retry([raw] { return libssh2_channel_request_pty(raw, "xterm"); }, silence_deadline());
    // Without a terminal the error stream is separate; merge it so it is neither
    // lost nor able to stall the command by filling the channel window.
    libssh2_channel_handle_extended_data2(raw, LIBSSH2_CHANNEL_EXTENDED_DATA_MERGE);

    if (text.find('\0') != std::string::npos) {
        co_await channel.close(io, silence_deadline());
        co_return std::unexpected(
            "명령 실행 실패: " +
            session_error(LIBSSH2_ERROR_INVAL,
                          "provided data contained a nul byte and could not be used as as string"));
    }
    std::string full_text(kEnvironmentPrefix);
    full_text += text;
    const long started = co_await io.retry(
        [&] {
            return libssh2_channel_process_startup(raw, "exec", 4, full_text.data(),
                                                   static_cast<unsigned>(full_text.size()));
        },
        silence_deadline());
    if (started != 0) {
        std::string error = "명령 실행 실패: " + io.session().last_error();
        co_await channel.close(io, silence_deadline());
        co_return std::unexpected(std::move(error));
    }

    std::string output;  // for a stream: what is not handed on yet
    std::string chunk(kReadChunk, '\0');
    auto last_data = Clock::now();
    bool interrupted = false;
    for (;;) {
        // Checked before every read: a command that never pauses is stopped too.
        if (stop_asked(stream) && !outbound_pending(io)) {
            interrupted = true;
            break;
        }
        const ssize_t n = libssh2_channel_read(raw, chunk.data(), chunk.size());
        if (n == LIBSSH2_ERROR_EAGAIN) {
            if (!stream && !outbound_pending(io) &&
                Clock::now() - last_data >= std::chrono::milliseconds(kSilenceLimitMs)) {
                output += kTimedOutMark;
                break;
            }
            co_await io.socket();
            continue;
        }
        if (n <= 0) break;  // end of output, or a failed read: stop with what came
        last_data = Clock::now();
        output.append(chunk.data(), static_cast<std::size_t>(n));
        if (responder && !responder->finished()) {
            std::string typed = responder->on_output(output);
            if (!typed.empty()) co_await write_all(io, raw, std::move(typed));
        }
        if (stream) {
            if (!responder || responder->finished()) hand_on(*stream, output);
        } else if (output.size() > kOutputCap) {
            output += kTruncatedMark;
            break;
        }
        co_await io.yield();  // the connection's other channels take their turn
    }

    if (interrupted && co_await write_all(io, raw, kInterrupt)) co_await wait_for_end(io, raw);
    co_await channel.close(io, silence_deadline());
    const int exit_code = libssh2_channel_get_exit_status(raw);
    if (stopped) *stopped = interrupted;
    if (stream) {
        if (!output.empty()) {
            std::string rest = text::clean_terminal_output(text::decode_utf8_lossy(output));
            if (!rest.empty()) stream->deliver(std::move(rest));
        }
        co_return CommandResult{"", "", exit_code};
    }
    co_return CommandResult{text::clean_terminal_output(text::decode_utf8_lossy(output)), "", exit_code};
}

}  // namespace kovrane::ssh

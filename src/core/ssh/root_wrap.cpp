#include "ssh/root_wrap.hpp"

#include <algorithm>
#include <random>

#include "util/text.hpp"
#include "util/result.hpp"

namespace kovrane::ssh {

namespace {

// An interrupt, then an end of input. sudo catches the interrupt only to stop
// its read; when the interrupt lands after the prompt is written but before
// the read begins, the read would wait for input forever. The end of input
// then ends that read, and sudo acts on the interrupt it noted.
constexpr char kInterrupt[] = "\x03\x04";

// Earliest index from which a marker could still begin in text of this size.
std::size_t rescan_from(std::size_t size, std::size_t marker_size) {
    return size >= marker_size ? size - marker_size + 1 : 0;
}

// The root shell prints a start marker as its first act. The password may only
// be typed while sudo authenticates, before that marker: once the command runs,
// its output may show the prompt text (a process listing shows sudo's
// arguments), and typing there would put the password into the output.
//
// sudo is given a unique prompt (-p) written with "%%", which sudo prints as
// one "%": the prompt as shown never stands in sudo's arguments. The password is
// typed at the first prompt; a second prompt means it was refused, and the
// attempt is interrupted instead of waiting for the silence limit.
class SudoResponder final : public PromptResponder {
public:
    SudoResponder(std::string prompt, std::string start, std::string password)
        : prompt_(std::move(prompt)), start_(std::move(start)), password_(std::move(password)) {}

    std::string on_output(std::string& output) override {
        std::string typed;
        while (!started_) {
            drop_line_end_after_answer(output);
            const std::size_t prompt_at = output.find(prompt_, scan_from_);
            const std::size_t start_at = output.find(start_, scan_from_);
            if (start_at != std::string::npos && start_at < prompt_at) {
                output.erase(start_at, start_.size());
                started_ = true;
                break;
            }
            if (prompt_at == std::string::npos) {
                scan_from_ = std::max(scan_from_, rescan_from(output.size(), std::max(prompt_.size(), start_.size())));
                break;
            }
            output.erase(prompt_at, prompt_.size());
            scan_from_ = prompt_at;
            if (answered_) {
                typed += kInterrupt;
            } else {
                typed += password_ + "\n";
                answered_ = true;
                line_end_at_ = prompt_at;
            }
        }
        return typed;
    }

    bool finished() const override { return started_; }

private:
    // The line end the terminal shows after the hidden password belongs to the prompt.
    void drop_line_end_after_answer(std::string& output) {
        if (line_end_at_ == std::string::npos || output.size() <= line_end_at_) return;
        if (output.compare(line_end_at_, 2, "\r\n") == 0) {
            output.erase(line_end_at_, 2);
        } else if (output[line_end_at_] == '\n') {
            output.erase(line_end_at_, 1);
        } else if (output[line_end_at_] == '\r' && output.size() == line_end_at_ + 1) {
            return;  // the line feed may be in the next read
        }
        line_end_at_ = std::string::npos;
    }

    std::string prompt_;
    std::string start_;
    std::string password_;
    std::size_t scan_from_ = 0;
    std::size_t line_end_at_ = std::string::npos;
    bool answered_ = false;
    bool started_ = false;
};

// su has no prompt option. The wrapper prints one marker just before su starts
// and another as the first thing the root shell does; whatever su prints between
// them on a single line ending in a colon is its password prompt. When the
// second marker comes first, su did not ask (the login user is root).
class SuResponder final : public PromptResponder {
public:
    SuResponder(std::string before_su, std::string as_root, std::string password)
        : before_su_(std::move(before_su)), as_root_(std::move(as_root)), password_(std::move(password)) {}

    std::string on_output(std::string& output) override {
        if (state_ == State::WaitBeforeSu) {
            const std::size_t at = output.find(before_su_, scan_from_);
            if (at == std::string::npos) {
                scan_from_ = std::max(scan_from_, rescan_from(output.size(), before_su_.size()));
                return {};
            }
            output.erase(at, before_su_.size());
            cursor_ = at;
            state_ = State::WaitPrompt;
        }
        if (state_ == State::WaitPrompt) {
            const std::string_view tail = std::string_view(output).substr(cursor_);
            if (tail.empty() || (tail.size() < as_root_.size() && as_root_.starts_with(tail))) return {};
            if (tail.starts_with(as_root_)) {
                output.erase(cursor_, as_root_.size());
                state_ = State::Done;
                return {};
            }
            const std::size_t last = tail.find_last_not_of(" \t");
            if (tail.find('\n') == std::string_view::npos && last != std::string_view::npos && tail[last] == ':') {
                output.erase(cursor_);
                state_ = State::WaitRoot;
                scan_from_ = cursor_;
                return password_ + "\n";
            }
            if (tail.find('\n') == std::string_view::npos) return {};  // a prompt still arriving
            state_ = State::WaitRoot;                                  // su failed before asking; keep what it said
            scan_from_ = cursor_;
        }
        if (state_ == State::WaitRoot) {
            const std::size_t at = output.find(as_root_, scan_from_);
            if (at == std::string::npos) {
                scan_from_ = std::max(scan_from_, rescan_from(output.size(), as_root_.size()));
                return {};
            }
            // What su printed after the hidden password (its line end) goes with the prompt.
            const bool only_blank = output.find_first_not_of(" \t\r\n", cursor_) >= at;
            const std::size_t from = only_blank ? cursor_ : at;
            output.erase(from, at + as_root_.size() - from);
            state_ = State::Done;
        }
        return {};
    }

    bool finished() const override { return state_ == State::Done; }

private:
    enum class State { WaitBeforeSu, WaitPrompt, WaitRoot, Done };
    std::string before_su_;
    std::string as_root_;
    std::string password_;
    State state_ = State::WaitBeforeSu;
    std::size_t scan_from_ = 0;
    std::size_t cursor_ = 0;
};

// A marker as printed, and the printf that prints it: the marker itself never
// stands in a command text, so no listing of the running commands can show it.
std::string marker(std::string_view kind, std::string_view nonce) {
    return "<kovrane-" + std::string(kind) + "-" + std::string(nonce) + ">";
}
std::string print_marker(std::string_view kind, std::string_view nonce) {
    return "printf '<kovrane-" + std::string(kind) + "-%s>' " + text::shell_quote(nonce);
}

// The command text as the root shell runs it: the start marker first, on a line of
// its own so that it runs before the rest of the text is even parsed.
std::string root_script(std::string_view command, std::string_view nonce) {
    return print_marker("root", nonce) + "\n" + std::string(command);
}

RootCommand through_sudo(std::string_view command, const std::string& password, std::string_view nonce) {
    const std::string prompt_argument = "[kovrane-sudo-%%" + std::string(nonce) + "]";
    std::string prompt = "[kovrane-sudo-%" + std::string(nonce) + "]";
    return {
        "sudo -S -p " + text::shell_quote(prompt_argument) + " sh -c " + text::shell_quote(root_script(command, nonce)),
        std::make_unique<SudoResponder>(std::move(prompt), marker("root", nonce), password)};
}

}  // namespace

Result<RootCommand> wrap_for_root(const records::ServerConfig& config, std::string_view command,
                                  std::string_view nonce) {
    const records::RootMethod& method = config.root_method;
    if (std::holds_alternative<records::NoRoot>(method)) return std::unexpected("Root 권한이 설정되지 않았습니다");
    if (std::holds_alternative<records::RootDirect>(method)) return RootCommand{std::string(command), nullptr};
    if (const auto* sudo = std::get_if<records::SudoPassword>(&method))
        return through_sudo(command, sudo->password, nonce);
    if (const auto* su = std::get_if<records::SuRoot>(&method)) {
        return RootCommand{print_marker("su", nonce) + "; su -c " + text::shell_quote(root_script(command, nonce)),
                           std::make_unique<SuResponder>(marker("su", nonce), marker("root", nonce), su->password)};
    }
    // records::SudoSame: the login password when the login has one.
    if (const auto* login = std::get_if<records::PasswordAuth>(&config.auth_method))
        return through_sudo(command, login->password, nonce);
    if (const auto* login = std::get_if<records::BothAuth>(&config.auth_method))
        return through_sudo(command, login->password, nonce);
    // Key login: there is no password to give, so sudo must not ask for one (-n
    // makes it fail at once instead of waiting at a prompt nobody answers).
    return RootCommand{"sudo -n sh -c " + text::shell_quote(command), nullptr};
}

std::string random_nonce() {
    std::random_device source;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string nonce(16, '0');
    std::uint64_t bits = (static_cast<std::uint64_t>(source()) << 32) | source();
    for (char& digit : nonce) {
        digit = kHex[bits & 0xF];
        bits >>= 4;
    }
    return nonce;
}

}  // namespace kovrane::ssh

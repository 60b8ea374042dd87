#include "ssh/secret_files.hpp"

#include <optional>

#include "ssh/exec.hpp"
#include "ssh/root_wrap.hpp"
#include "ssh/sftp.hpp"
#include "util/text.hpp"
#include "util/result.hpp"

namespace kovrane::ssh {

namespace {

constexpr long kDirMode = 0700;
constexpr long kFileMode = 0600;
constexpr std::size_t kRunIdLength = 32;

bool valid_name(std::string_view name) {
    if (name.empty()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
    }
    return true;
}

bool is_run_id(std::string_view name) {
    return name.size() == kRunIdLength && name.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::string join(const std::string& dir, const std::string& name) {
    return dir.ends_with('/') ? dir + name : dir + "/" + name;
}

// Each SFTP step ends within the silence limit, like a silent command.
constexpr std::chrono::milliseconds kStepLimit{kSilenceLimitMs};

// Removes a run directory and the files in it; a missing one counts as removed.
Task<Result<void>> remove_run_dir(SftpSession& sftp, std::string dir) {
    auto entries = co_await sftp.list(dir);
    if (!entries) {
        if (sftp.last_status() == LIBSSH2_FX_NO_SUCH_FILE) co_return Result<void>{};
        co_return std::unexpected(entries.error());
    }
    for (const SftpEntry& entry : *entries) {
        if (entry.name == "." || entry.name == "..") continue;
        auto removed = co_await sftp.remove(join(dir, entry.name));
        if (!removed && sftp.last_status() != LIBSSH2_FX_NO_SUCH_FILE) co_return removed;
    }
    auto removed = co_await sftp.rmdir(dir);
    if (!removed && sftp.last_status() != LIBSSH2_FX_NO_SUCH_FILE) co_return removed;
    co_return Result<void>{};
}

// The base directory, created owner-only when missing. One that exists must be
// a real directory (not a link); looser permissions are tightened.
Task<Result<std::string>> prepare_base(SftpSession& sftp) {
    auto home = co_await sftp.realpath(".");
    if (!home) co_return std::unexpected(home.error());
    const std::string base = join(*home, std::string(kSecretBase));
    (void)co_await sftp.mkdir(base, kDirMode);  // usually exists already; the checks below decide
    auto attrs = co_await sftp.lstat(base);
    if (!attrs) co_return std::unexpected(attrs.error());
    if (!LIBSSH2_SFTP_S_ISDIR(attrs->permissions)) co_return std::unexpected("디렉터리가 아닙니다: " + base);
    if ((attrs->permissions & 0777) != kDirMode) {
        if (auto tightened = co_await sftp.chmod(base, kDirMode); !tightened)
            co_return std::unexpected(tightened.error());
    }
    co_return base;
}

// Run directories that outlived their run by far are removed; each one is
// tried on its own, and a failure leaves it for a later run.
Task<void> remove_stale_runs(SftpSession& sftp, std::string base, std::string own_id, unsigned long server_now) {
    auto entries = co_await sftp.list(base);
    if (!entries) co_return;
    for (const SftpEntry& entry : *entries) {
        if (entry.name == own_id || !is_run_id(entry.name)) continue;
        const auto& attrs = entry.attrs;
        if (!(attrs.flags & LIBSSH2_SFTP_ATTR_ACMODTIME) || !LIBSSH2_SFTP_S_ISDIR(attrs.permissions)) continue;
        if (static_cast<std::int64_t>(attrs.mtime) + kStaleAfterSeconds > static_cast<std::int64_t>(server_now)) {
            continue;
        }
        (void)co_await remove_run_dir(sftp, join(base, entry.name));
    }
}

struct RunDir {
    std::string id;
    std::string path;
};

// Creates this run's directory and writes the files into it. On failure
// everything written so far is removed again before the error is returned.
Task<Result<RunDir>> write_secrets(SftpSession& sftp, const std::vector<records::NamedSecret>& secrets) {
    auto base = co_await prepare_base(sftp);
    if (!base) co_return std::unexpected(base.error());
    RunDir run{random_nonce() + random_nonce(), {}};
    run.path = join(*base, run.id);
    if (auto made = co_await sftp.mkdir(run.path, kDirMode); !made) co_return std::unexpected(made.error());
    auto attrs = co_await sftp.lstat(run.path);
    Result<void> written;
    if (!attrs) {
        written = std::unexpected(attrs.error());
    } else if ((attrs->permissions & 0777) != kDirMode) {
        written = co_await sftp.chmod(run.path, kDirMode);
    }
    // The new directory's time is the server's "now", whatever the local clock says.
    if (attrs) co_await remove_stale_runs(sftp, *base, run.id, attrs->mtime);
    for (std::size_t i = 0; written && i < secrets.size(); ++i) {
        written = co_await sftp.write_new_file(join(run.path, secrets[i].name), secrets[i].text, kFileMode);
    }
    if (!written) {
        (void)co_await remove_run_dir(sftp, run.path);
        co_return std::unexpected(written.error());
    }
    co_return run;
}

// Writes the files on an SFTP channel of their own, closed again before the
// command runs: a server that allows one channel at a time still runs it.
Task<Result<RunDir>> write_files(Io& io, const std::vector<records::NamedSecret>& files) {
    auto sftp = co_await SftpSession::start(io, kStepLimit);
    if (!sftp) co_return std::unexpected("SFTP 세션 실패: " + sftp.error());
    auto run = co_await write_secrets(*sftp, files);
    if (!run) co_return std::unexpected("비밀 파일 쓰기 실패: " + run.error());
    co_return run;
}

Task<Result<void>> remove_files(Io& io, std::string dir) {
    auto sftp = co_await SftpSession::start(io, kStepLimit);
    if (!sftp) co_return std::unexpected(sftp.error());
    co_return co_await remove_run_dir(*sftp, std::move(dir));
}

}  // namespace

Result<void> check_secret_names(const std::vector<records::NamedSecret>& secrets) {
    for (const records::NamedSecret& secret : secrets) {
        if (!valid_name(secret.name)) {
            return std::unexpected(
                "유효하지 않은 비밀 변수 이름입니다 (영문자, 숫자, _만 쓰고 숫자로 시작하지 않아야 합니다): " +
                secret.name);
        }
    }
    return {};
}

std::string secrets_wrapper(std::string_view command, const std::vector<records::NamedSecret>& secrets,
                            const std::string& run_dir, const std::string& root_copy) {
    const bool copy = !root_copy.empty();
    const std::string& readable_dir = copy ? root_copy : run_dir;
    std::string text;
    if (copy) text += "mkdir -m 700 " + text::shell_quote(root_copy) + " || exit 125\n";
    text += "trap " + text::shell_quote("rm -rf " + text::shell_quote(readable_dir)) + " EXIT\n";
    // A hang-up (the connection went away) still ends in the EXIT trap.
    text += "trap 'exit 129' HUP\ntrap 'exit 130' INT\ntrap 'exit 143' TERM\n";
    if (copy) {
        // New files under umask 077 are root's alone; the login user's copies go at once.
        std::string copies = "umask 077";
        std::string originals;
        for (const records::NamedSecret& secret : secrets) {
            copies += " && cat " + text::shell_quote(join(run_dir, secret.name)) + " >" +
                      text::shell_quote(join(root_copy, secret.name));
            originals += " " + text::shell_quote(join(run_dir, secret.name));
        }
        text += "(" + copies + ") || exit 125\nrm -f" + originals + "\n";
    }
    // A subshell: whatever the command does to traps, `exit` or `exec`, the
    // clean-up above still runs, and its variables stay out of the wrapper's way.
    text += "(\n";
    for (const records::NamedSecret& secret : secrets) {
        text +=
            secret.name + "=" + text::shell_quote(join(readable_dir, secret.name)) + "; export " + secret.name + "\n";
    }
    const bool blank = text::trim_unicode_space(command).empty();
    text += blank ? std::string(":") : std::string(command);
    text += "\n)\n";
    return text;
}

Task<Result<CommandResult>> run_command(Io& io, const records::ServerConfig& config, std::string command,
                                        std::vector<records::NamedSecret> secrets, bool as_root, OutputStream* stream,
                                        bool* stopped) {
    // A text with a NUL goes the usual way, to be refused with the usual message.
    const bool has_nul = command.find('\0') != std::string::npos;
    std::optional<RootCommand> root;
    if (as_root) {
        auto wrapped = wrap_for_root(config, command, random_nonce());
        if (!wrapped) co_return std::unexpected(wrapped.error());  // nothing is sent or written
        root = std::move(*wrapped);
    }
    const std::size_t sent = root ? root->text.size() : command.size();
    const bool too_long = !has_nul && kEnvironmentPrefix.size() + sent > kExecRequestLimit;
    if (secrets.empty() && !too_long) {
        if (root) co_return co_await exec(io, std::move(root->text), root->responder.get(), stream, stopped);
        co_return co_await exec(io, std::move(command), nullptr, stream, stopped);
    }

    // A text too long for an exec request travels as one more file, owner-only
    // and removed like the secrets, and the shell reads it from there: the same
    // wrapping, prefix, cleaning, limits and exit status as a short one.
    std::vector<records::NamedSecret> files = std::move(secrets);
    if (too_long) {
        files.push_back(records::NamedSecret{std::string(kCommandFileVariable), std::move(command)});
        command = ". \"$" + std::string(kCommandFileVariable) + "\"";
    }
    auto run = co_await write_files(io, files);
    if (!run) co_return std::unexpected(run.error());

    const std::string root_copy = as_root ? std::string(kRootCopyPrefix) + run->id : std::string();
    std::string text = secrets_wrapper(command, files, run->path, root_copy);
    Result<CommandResult> result;
    if (as_root) {
        auto wrapped = wrap_for_root(config, text, random_nonce());
        result = co_await exec(io, std::move(wrapped->text), wrapped->responder.get(), stream, stopped);
    } else {
        result = co_await exec(io, std::move(text), nullptr, stream, stopped);
    }

    if (auto removed = co_await remove_files(io, run->path); !removed) {
        // The files may still be on the server: that must not pass for a clean run.
        std::string outcome = result ? "명령은 종료 코드 " + std::to_string(result->exit_code) + "로 끝났습니다"
                                     : "명령 실패: " + result.error();
        co_return std::unexpected("비밀 파일 삭제 실패 (" + run->path + "; " + outcome + "): " + removed.error());
    }
    co_return result;
}

}  // namespace kovrane::ssh

/*
 * Coroutine SFTP on a connection's Io: SftpSession opens files and runs path operations, and
 * SftpFile reads, writes and closes one open handle. Each libssh2 call goes through io_->retry or
 * retry_ptr with a deadline computed afresh from step_limit at that step, so the limit bounds each
 * step, not a whole operation. Failures become text through sftp_error; SftpSession::fail also
 * stores the SFTP status for last_status. A move nulls the source's pointer, and a destructor that
 * still holds one hands the shutdown or close to the driver's reap.
 */
#include "ssh/sftp.hpp"

#include <algorithm>
#include <utility>

#include "ssh/channel.hpp"
#include "ssh/ssh_error.hpp"
#include "util/result.hpp"

namespace kovrane::ssh {

// A null sftp skips the status lookup and yields the session's error text; otherwise the server's
// SFTP status is used whenever the session's last error was an SFTP protocol error.
std::string sftp_error(LIBSSH2_SESSION* session, LIBSSH2_SFTP* sftp) {
    if (sftp && libssh2_session_last_errno(session) == LIBSSH2_ERROR_SFTP_PROTOCOL) {
        // libssh2 keeps only the number of the status the server answered.
        return sftp_status_error(libssh2_sftp_last_error(sftp));
    }
    return last_error(session);
}

Task<Result<SftpSession>> SftpSession::start(Io& io, std::chrono::milliseconds step_limit) {
    // A step_limit of zero or less means no deadline, the same rule as in deadline_after.
    const auto deadline = step_limit.count() > 0 ? Clock::now() + step_limit : kNoDeadline;
    auto* sftp = static_cast<LIBSSH2_SFTP*>(co_await open_in_turn(
        io, [](LIBSSH2_SESSION* raw) -> void* { return libssh2_sftp_init(raw); }, deadline));
    // A null pointer from open_in_turn is reported as the session's own last error.
    if (!sftp) co_return std::unexpected(io.session().last_error());
    co_return SftpSession(io, sftp, step_limit);
}

// The source's pointer becomes null, so only the new object's destructor shuts the SFTP subsystem
// down.
SftpSession::SftpSession(SftpSession&& other) noexcept
    : io_(other.io_),
      sftp_(std::exchange(other.sftp_, nullptr)),
      step_limit_(other.step_limit_),
      last_status_(other.last_status_) {}

// A moved-from session has nothing to shut down. The shutdown is handed to the driver's reap
// rather than awaited, since a destructor cannot co_await.
SftpSession::~SftpSession() {
    if (!sftp_) return;
    LIBSSH2_SFTP* sftp = sftp_;
    io_->driver().reap([sftp] { return libssh2_sftp_shutdown(sftp); }, true);
}

namespace {

// Example: a 5000 ms limit gives now + 5 s at each call, so listing ten entries may take longer
// than 5 s in all while each readdir stays within it.
Clock::time_point deadline_after(std::chrono::milliseconds limit) {
    return limit.count() > 0 ? Clock::now() + limit : kNoDeadline;
}

}  // namespace

Clock::time_point SftpSession::deadline() const { return deadline_after(step_limit_); }
Clock::time_point SftpFile::deadline() const { return deadline_after(step_limit_); }

namespace {

// Narrows the length to the unsigned that libssh2's *_ex calls take alongside the path's data.
unsigned length(std::string_view path) { return static_cast<unsigned>(path.size()); }

}  // namespace

// Sets last_status_ on every failure: the server's status for an SFTP protocol error, 0 otherwise,
// so checks for LIBSSH2_FX_NO_SUCH_FILE see only the latest failure.
std::string SftpSession::fail() {
    last_status_ =
        libssh2_session_last_errno(io_->raw()) == LIBSSH2_ERROR_SFTP_PROTOCOL ? libssh2_sftp_last_error(sftp_) : 0;
    return sftp_error(io_->raw(), sftp_);
}

Task<Result<SftpFile>> SftpSession::open(std::string path, unsigned long flags, long mode) {
    LIBSSH2_SFTP* sftp = sftp_;
    // `path` lives in the coroutine frame, so the lambda's reference to it stays valid across
    // every retry.
    LIBSSH2_SFTP_HANDLE* handle = co_await io_->retry_ptr(
        [&] { return libssh2_sftp_open_ex(sftp, path.data(), length(path), flags, mode, LIBSSH2_SFTP_OPENFILE); },
        deadline());
    if (!handle) co_return std::unexpected(fail());
    co_return SftpFile(*this, handle);
}

Task<Result<void>> SftpSession::write_new_file(std::string path, std::string_view content, long mode) {
    // EXCL makes this fail when the name already exists. When write_all fails, `file` still holds
    // its handle and its destructor hands the close to reap; only after a full write is the close
    // awaited and its failure reported.
    auto file = co_await open(std::move(path), LIBSSH2_FXF_WRITE | LIBSSH2_FXF_CREAT | LIBSSH2_FXF_EXCL, mode);
    if (!file) co_return std::unexpected(file.error());
    if (auto written = co_await file->write_all(content); !written) co_return written;
    co_return co_await file->close();
}

Task<Result<std::string>> SftpSession::realpath(std::string path) {
    char target[4096];
    LIBSSH2_SFTP* sftp = sftp_;
    const long n = co_await io_->retry(
        [&] {
            // With LIBSSH2_SFTP_REALPATH this resolves rather than creates a link and returns the
            // resolved path's length in `target`.
            return libssh2_sftp_symlink_ex(sftp, path.data(), length(path), target, sizeof target,
                                           LIBSSH2_SFTP_REALPATH);
        },
        deadline());
    if (n < 0) co_return std::unexpected(fail());
    co_return std::string(target, static_cast<std::size_t>(n));
}

Task<Result<LIBSSH2_SFTP_ATTRIBUTES>> SftpSession::lstat(std::string path) {
    LIBSSH2_SFTP_ATTRIBUTES attrs{};
    LIBSSH2_SFTP* sftp = sftp_;
    const long rc = co_await io_->retry(
        [&] { return libssh2_sftp_stat_ex(sftp, path.data(), length(path), LIBSSH2_SFTP_LSTAT, &attrs); }, deadline());
    if (rc != 0) co_return std::unexpected(fail());
    co_return attrs;
}

Task<Result<void>> SftpSession::mkdir(std::string path, long mode) {
    LIBSSH2_SFTP* sftp = sftp_;
    const long rc =
        co_await io_->retry([&] { return libssh2_sftp_mkdir_ex(sftp, path.data(), length(path), mode); }, deadline());
    if (rc != 0) co_return std::unexpected(fail());
    co_return Result<void>{};
}

Task<Result<void>> SftpSession::chmod(std::string path, unsigned long mode) {
    LIBSSH2_SFTP_ATTRIBUTES attrs{};
    // Only the permissions flag is set, so setstat changes the mode and leaves owner, size and
    // times alone.
    attrs.flags = LIBSSH2_SFTP_ATTR_PERMISSIONS;
    attrs.permissions = mode;
    LIBSSH2_SFTP* sftp = sftp_;
    const long rc = co_await io_->retry(
        [&] { return libssh2_sftp_stat_ex(sftp, path.data(), length(path), LIBSSH2_SFTP_SETSTAT, &attrs); },
        deadline());
    if (rc != 0) co_return std::unexpected(fail());
    co_return Result<void>{};
}

Task<Result<std::vector<SftpEntry>>> SftpSession::list(std::string path) {
    LIBSSH2_SFTP* sftp = sftp_;
    LIBSSH2_SFTP_HANDLE* dir = co_await io_->retry_ptr(
        [&] { return libssh2_sftp_open_ex(sftp, path.data(), length(path), 0, 0, LIBSSH2_SFTP_OPENDIR); }, deadline());
    if (!dir) co_return std::unexpected(fail());
    std::vector<SftpEntry> entries;
    // Starts as an empty value; an error is kept here and the loop left, so the directory is still
    // closed below.
    Result<std::vector<SftpEntry>> outcome;
    char name[1024];
    for (;;) {
        LIBSSH2_SFTP_ATTRIBUTES attrs{};
        const long n =
            co_await io_->retry([&] { return libssh2_sftp_readdir(dir, name, sizeof name, &attrs); }, deadline());
        if (n == 0) break;
        if (n < 0) {
            outcome = std::unexpected(fail());
            break;
        }
        entries.push_back({std::string(name, static_cast<std::size_t>(n)), attrs});
    }
    // The closedir result is ignored, since the listing or its error is already decided.
    co_await io_->retry([dir] { return libssh2_sftp_closedir(dir); }, deadline());
    if (!outcome) co_return outcome;
    co_return entries;
}

Task<Result<void>> SftpSession::remove(std::string path) {
    LIBSSH2_SFTP* sftp = sftp_;
    const long rc =
        co_await io_->retry([&] { return libssh2_sftp_unlink_ex(sftp, path.data(), length(path)); }, deadline());
    if (rc != 0) co_return std::unexpected(fail());
    co_return Result<void>{};
}

Task<Result<void>> SftpSession::rmdir(std::string path) {
    LIBSSH2_SFTP* sftp = sftp_;
    const long rc =
        co_await io_->retry([&] { return libssh2_sftp_rmdir_ex(sftp, path.data(), length(path)); }, deadline());
    if (rc != 0) co_return std::unexpected(fail());
    co_return Result<void>{};
}

// Mode 0 matters only with CREAT, which reading does not use.
Task<Result<SftpFile>> SftpSession::open_read(std::string path) { return open(std::move(path), LIBSSH2_FXF_READ, 0); }

Task<Result<SftpFile>> SftpSession::open_write(std::string path) {
    // Truncates an existing file or creates a new one as owner read-write, group and others
    // read-only (0644).
    return open(std::move(path), LIBSSH2_FXF_WRITE | LIBSSH2_FXF_CREAT | LIBSSH2_FXF_TRUNC,
                LIBSSH2_SFTP_S_IRUSR | LIBSSH2_SFTP_S_IWUSR | LIBSSH2_SFTP_S_IRGRP | LIBSSH2_SFTP_S_IROTH);
}

SftpFile::SftpFile(SftpFile&& other) noexcept
    : io_(other.io_),
      sftp_(other.sftp_),
      step_limit_(other.step_limit_),
      handle_(std::exchange(other.handle_, nullptr)) {}

SftpFile::~SftpFile() {
    if (!handle_) return;
    LIBSSH2_SFTP_HANDLE* handle = handle_;
    // Like the session's destructor, but for one open handle.
    io_->driver().reap([handle] { return libssh2_sftp_close_handle(handle); }, false);
}

Task<Result<std::uint64_t>> SftpFile::size() {
    LIBSSH2_SFTP_ATTRIBUTES attributes{};
    LIBSSH2_SFTP_HANDLE* handle = handle_;
    const long rc = co_await io_->retry([&] { return libssh2_sftp_fstat(handle, &attributes); }, deadline());
    if (rc != 0) co_return std::unexpected(error());
    // A server may leave the size out of the attributes; that is reported as an error, not as a
    // size of zero.
    if (!(attributes.flags & LIBSSH2_SFTP_ATTR_SIZE)) co_return std::unexpected(std::string("size unknown"));
    co_return attributes.filesize;
}

Task<Result<std::size_t>> SftpFile::read(std::span<char> buffer) {
    LIBSSH2_SFTP_HANDLE* handle = handle_;
    const long n =
        co_await io_->retry([&] { return libssh2_sftp_read(handle, buffer.data(), buffer.size()); }, deadline());
    // A count of 0 is passed on unchanged; from libssh2 it marks the end of the file.
    if (n < 0) co_return std::unexpected(error());
    co_return static_cast<std::size_t>(n);
}

Task<Result<void>> SftpFile::write_all(std::string_view data) {
    LIBSSH2_SFTP_HANDLE* handle = handle_;
    while (!data.empty()) {
        // libssh2 pipelines the slice and may report only the acknowledged part;
        // the next call must start right after it, which this loop does.
        const std::size_t slice = std::min(data.size(), kSftpWriteSlice);
        const long n = co_await io_->retry([&] { return libssh2_sftp_write(handle, data.data(), slice); }, deadline());
        if (n < 0) co_return std::unexpected(error());
        // Zero acknowledged bytes would leave `data` unchanged and loop forever, so it ends the
        // write as an error.
        if (n == 0) co_return std::unexpected(std::string("failed to write whole buffer"));
        data.remove_prefix(static_cast<std::size_t>(n));
        co_await io_->yield();  // a large write leaves room for the connection's other channels
    }
    co_return Result<void>{};
}

Task<Result<void>> SftpFile::close() {
    // The handle is taken first, so after a failed close the destructor has nothing left to reap,
    // and a second close succeeds at once.
    LIBSSH2_SFTP_HANDLE* handle = std::exchange(handle_, nullptr);
    if (!handle) co_return Result<void>{};
    const long rc = co_await io_->retry([handle] { return libssh2_sftp_close_handle(handle); }, deadline());
    // Uses the file's own sftp_ for the text; unlike SftpSession::fail, no status is stored.
    if (rc != 0) co_return std::unexpected(sftp_error(io_->raw(), sftp_));
    co_return Result<void>{};
}

}  // namespace kovrane::ssh

/*
 * Blocking SFTP operations on an existing Session, each a single libssh2 call that returns its
 * value or an error text. open starts the subsystem and keeps the raw session pointer beside an
 * owning SFTP pointer that shuts the subsystem down on destruction, so the Session must outlive
 * the object. Every failure goes through fail, which both builds the text and sets last_status_;
 * successful calls leave that status unchanged, so it describes only the most recent failure. Open
 * file and directory handles are owned by Handle, which closes them on every exit path.
 */
#include "ssh/secret_sftp.hpp"

#include "ssh/ssh_error.hpp"

namespace kovrane::ssh {

namespace {

// Owns an open file or directory handle; the destructor closes it without reporting, which covers
// the early returns on error.
class Handle {
public:
    explicit Handle(LIBSSH2_SFTP_HANDLE* handle) : handle_(handle) {}
    LIBSSH2_SFTP_HANDLE* get() const { return handle_.get(); }
    // Closes now and reports the result; the destructor then has nothing to do.
    int close() { return libssh2_sftp_close_handle(handle_.release()); }

private:
    struct Close {
        void operator()(LIBSSH2_SFTP_HANDLE* handle) const { libssh2_sftp_close_handle(handle); }
    };
    std::unique_ptr<LIBSSH2_SFTP_HANDLE, Close> handle_;
};

// Chunks as large as the transfers use; secrets are small, so one write usually does.
constexpr std::size_t kWriteChunk = 256 * 1024;

}  // namespace

std::expected<SecretSftp, std::string> SecretSftp::open(Session& session) {
    LIBSSH2_SFTP* sftp = libssh2_sftp_init(session.get());
    if (!sftp) return std::unexpected("SFTP 세션 실패: " + session.last_error());
    return SecretSftp(session.get(), sftp);
}

// Only an SFTP protocol error carries a server status; for any other failure the status is reset
// to 0, so a caller testing for LIBSSH2_FX_NO_SUCH_FILE never sees a value left from an earlier
// call.
std::string SecretSftp::fail() {
    if (libssh2_session_last_errno(session_) == LIBSSH2_ERROR_SFTP_PROTOCOL) {
        last_status_ = libssh2_sftp_last_error(sftp_.get());
        return sftp_status_error(last_status_);
    }
    last_status_ = 0;
    return last_error(session_);
}

std::expected<std::string, std::string> SecretSftp::realpath(const std::string& path) {
    // The result is cut to the length libssh2 returns, not to a terminating NUL.
    char target[4096];
    const int length = libssh2_sftp_realpath(sftp_.get(), path.c_str(), target, sizeof target);
    if (length < 0) return std::unexpected(fail());
    return std::string(target, static_cast<std::size_t>(length));
}

std::expected<LIBSSH2_SFTP_ATTRIBUTES, std::string> SecretSftp::lstat(const std::string& path) {
    LIBSSH2_SFTP_ATTRIBUTES attrs{};
    if (libssh2_sftp_lstat(sftp_.get(), path.c_str(), &attrs) != 0) return std::unexpected(fail());
    return attrs;
}

std::expected<void, std::string> SecretSftp::mkdir(const std::string& path, long mode) {
    if (libssh2_sftp_mkdir(sftp_.get(), path.c_str(), mode) != 0) return std::unexpected(fail());
    return {};
}

std::expected<void, std::string> SecretSftp::chmod(const std::string& path, unsigned long mode) {
    LIBSSH2_SFTP_ATTRIBUTES attrs{};
    attrs.flags = LIBSSH2_SFTP_ATTR_PERMISSIONS;
    attrs.permissions = mode;
    if (libssh2_sftp_setstat(sftp_.get(), path.c_str(), &attrs) != 0) return std::unexpected(fail());
    return {};
}

std::expected<void, std::string> SecretSftp::write_new_file(const std::string& path, std::string_view content,
                                                            long mode) {
    // LIBSSH2_FXF_EXCL makes the open fail when anything already has that name, rather than
    // reusing it.
    LIBSSH2_SFTP_HANDLE* opened =
        libssh2_sftp_open(sftp_.get(), path.c_str(), LIBSSH2_FXF_WRITE | LIBSSH2_FXF_CREAT | LIBSSH2_FXF_EXCL, mode);
    if (!opened) return std::unexpected(fail());
    Handle file(opened);
    while (!content.empty()) {
        const ssize_t written =
            libssh2_sftp_write(file.get(), content.data(), std::min(content.size(), kWriteChunk));
        // The error text is built before `file` is destroyed, so it describes the failed write,
        // not the silent close that follows.
        if (written < 0) return std::unexpected(fail());
        // A short write only advances the view: 300 KiB goes out as at most 256 KiB, then the
        // remaining 44 KiB.
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    // Closing explicitly turns a failure at close into an error; the destructor would drop it.
    if (file.close() != 0) return std::unexpected(fail());
    return {};
}

std::expected<std::vector<SftpEntry>, std::string> SecretSftp::list(const std::string& path) {
    LIBSSH2_SFTP_HANDLE* opened = libssh2_sftp_opendir(sftp_.get(), path.c_str());
    if (!opened) return std::unexpected(fail());
    Handle dir(opened);
    std::vector<SftpEntry> entries;
    char name[1024];
    for (;;) {
        LIBSSH2_SFTP_ATTRIBUTES attrs{};
        // readdir returns the name's length and 0 once the directory is exhausted; on an error
        // return the Handle still closes the directory.
        const int length = libssh2_sftp_readdir(dir.get(), name, sizeof name, &attrs);
        if (length == 0) break;
        if (length < 0) return std::unexpected(fail());
        entries.push_back({std::string(name, static_cast<std::size_t>(length)), attrs});
    }
    return entries;
}

std::expected<void, std::string> SecretSftp::unlink(const std::string& path) {
    if (libssh2_sftp_unlink(sftp_.get(), path.c_str()) != 0) return std::unexpected(fail());
    return {};
}

std::expected<void, std::string> SecretSftp::rmdir(const std::string& path) {
    if (libssh2_sftp_rmdir(sftp_.get(), path.c_str()) != 0) return std::unexpected(fail());
    return {};
}

}  // namespace kovrane::ssh

#pragma once
// The SFTP subsystem on a live session, and the remote files and directories
// opened through it. All run in the session's blocking mode, like the
// execution path. A file or directory must be closed (or destroyed) before the
// SFTP session it was opened on. Paths go to the server unchanged; errors read
// "[SFTP(n)] text" for SFTP status replies and "[Session(-n)] text" otherwise.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <libssh2_sftp.h>

#include "ssh/session.hpp"
#include "util/result.hpp"

namespace kovrane::ssh {

// libssh2 1.10 moves SFTP data fastest with reads and writes of about this
// size: much smaller ones leave the pipe idle between requests, much larger
// ones queue more requests than the server window takes.
inline constexpr std::size_t kSftpChunk = 1024 * 1024;
// Writes are offered in larger slices: libssh2 keeps more write requests in
// flight per call, which measured about a quarter faster on loopback.
inline constexpr std::size_t kSftpWriteSlice = 4 * kSftpChunk;

class SftpFile;

// "[SFTP(n)] message" when the last failure of `sftp` was a status the server
// answered, otherwise the session's "[Session(-n)] message".
std::string sftp_error(LIBSSH2_SESSION* session, LIBSSH2_SFTP* sftp);

struct SftpEntry {
    std::string name;
    LIBSSH2_SFTP_ATTRIBUTES attrs;  // as lstat sees the entry
};

// Closes a file or directory handle; the one owner both kinds share.
struct SftpHandleClose {
    void operator()(LIBSSH2_SFTP_HANDLE* handle) const { libssh2_sftp_close_handle(handle); }
};
using SftpHandle = std::unique_ptr<LIBSSH2_SFTP_HANDLE, SftpHandleClose>;

class SftpSession {
public:
    // Starts the SFTP subsystem on a channel of `session`.
    // The error is the library error, "[Session(-n)] message".
    static Result<SftpSession> start(Session& session);

    SftpSession(SftpSession&&) noexcept = default;
    SftpSession& operator=(SftpSession&&) noexcept = default;
    ~SftpSession() = default;  // shuts the subsystem down and closes its channel

    // Opens an existing file for reading.
    Result<SftpFile> open_read(std::string_view path);
    // Opens for writing, creating the file with mode 0644 when it is missing and
    // truncating it when present (an existing file keeps its mode).
    Result<SftpFile> open_write(std::string_view path);
    // Creates the file with `mode` (failing when anything already has that
    // name), writes all of `content` and closes it, reporting a failed close too.
    Result<void> write_new_file(std::string_view path, std::string_view content, long mode);

    Result<std::string> realpath(std::string_view path);
    Result<LIBSSH2_SFTP_ATTRIBUTES> lstat(std::string_view path);
    Result<void> mkdir(std::string_view path, long mode);
    Result<void> chmod(std::string_view path, unsigned long mode);
    // The entries of a directory, "." and ".." included as the server lists them.
    Result<std::vector<SftpEntry>> list(std::string_view path);
    // Removes a file.
    Result<void> remove(std::string_view path);
    Result<void> rmdir(std::string_view path);

    // The SFTP status of the last failed call on the session itself
    // (LIBSSH2_FX_*), 0 when that failure was not an SFTP status reply.
    unsigned long last_status() const { return last_status_; }

private:
    struct Shutdown {
        void operator()(LIBSSH2_SFTP* sftp) const { libssh2_sftp_shutdown(sftp); }
    };
    SftpSession(LIBSSH2_SESSION* session, LIBSSH2_SFTP* sftp) : session_(session), sftp_(sftp) {}
    Result<SftpFile> open(std::string_view path, unsigned long flags, long mode);
    // The error of the call that just failed, remembering its SFTP status.
    std::string fail();

    LIBSSH2_SESSION* session_;
    std::unique_ptr<LIBSSH2_SFTP, Shutdown> sftp_;
    unsigned long last_status_ = 0;
};

class SftpFile {
public:
    SftpFile(SftpFile&&) noexcept = default;
    SftpFile& operator=(SftpFile&&) noexcept = default;
    ~SftpFile() = default;  // closes the handle unless close() already did

    // Reads up to buffer.size() bytes; 0 at the end of the file.
    Result<std::size_t> read(std::span<char> buffer);
    // The file's size as the server reports it.
    Result<std::uint64_t> size();
    // Writes all of `data`, kSftpWriteSlice at a time.
    Result<void> write_all(std::string_view data);
    // Closes the handle, reporting a failure the server answered to the close
    // (for a written file, this is where a late write error may surface).
    Result<void> close();

private:
    friend class SftpSession;
    SftpFile(LIBSSH2_SESSION* session, LIBSSH2_SFTP* sftp, LIBSSH2_SFTP_HANDLE* handle)
        : session_(session), sftp_(sftp), handle_(handle) {}
    std::string error() const { return sftp_error(session_, sftp_); }

    // Both outlive the file: the session and the SFTP session it was opened on.
    LIBSSH2_SESSION* session_;
    LIBSSH2_SFTP* sftp_;
    SftpHandle handle_;
};

}  // namespace kovrane::ssh

#pragma once
// The SFTP subsystem on a channel of a driven connection, and the remote files
// and directories opened through it. A file must be closed (or destroyed)
// before the SFTP session it was opened on; the driver closes what is
// destroyed unclosed, in order. Paths go to the server unchanged; errors read
// "[SFTP(n)] text" for SFTP status replies and "[Session(-n)] text" otherwise.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <libssh2_sftp.h>

#include "ssh/driver.hpp"
#include "util/result.hpp"

namespace kovrane::ssh {

// libssh2 moves SFTP data fastest with reads and writes of about this size:
// much smaller ones leave the pipe idle between requests, much larger ones
// queue more requests than the server window takes.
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

class SftpSession {
public:
    // Starts the SFTP subsystem on a channel of the connection (waiting for a
    // free channel like a command). Each later step may wait up to
    // `step_limit` for the server (zero: no limit, as for transfers). The error
    // is the library error, "[Session(-n)] message".
    static Task<Result<SftpSession>> start(Io& io, std::chrono::milliseconds step_limit);

    SftpSession(SftpSession&& other) noexcept;
    SftpSession& operator=(SftpSession&&) = delete;
    SftpSession(const SftpSession&) = delete;
    ~SftpSession();  // the driver shuts the subsystem down and closes its channel

    // Opens an existing file for reading.
    Task<Result<SftpFile>> open_read(std::string path);
    // Opens for writing, creating the file with mode 0644 when it is missing and
    // truncating it when present (an existing file keeps its mode).
    Task<Result<SftpFile>> open_write(std::string path);
    // Creates the file with `mode` (failing when anything already has that
    // name), writes all of `content` and closes it, reporting a failed close too.
    Task<Result<void>> write_new_file(std::string path, std::string_view content, long mode);

    Task<Result<std::string>> realpath(std::string path);
    Task<Result<LIBSSH2_SFTP_ATTRIBUTES>> lstat(std::string path);
    Task<Result<void>> mkdir(std::string path, long mode);
    Task<Result<void>> chmod(std::string path, unsigned long mode);
    // The entries of a directory, "." and ".." included as the server lists them.
    Task<Result<std::vector<SftpEntry>>> list(std::string path);
    // Removes a file.
    Task<Result<void>> remove(std::string path);
    Task<Result<void>> rmdir(std::string path);

    // The SFTP status of the last failed call on the session itself
    // (LIBSSH2_FX_*), 0 when that failure was not an SFTP status reply.
    unsigned long last_status() const { return last_status_; }

private:
    friend class SftpFile;
    SftpSession(Io& io, LIBSSH2_SFTP* sftp, std::chrono::milliseconds step_limit)
        : io_(&io), sftp_(sftp), step_limit_(step_limit) {}
    Task<Result<SftpFile>> open(std::string path, unsigned long flags, long mode);
    Clock::time_point deadline() const;
    // The error of the call that just failed, remembering its SFTP status.
    std::string fail();

    Io* io_;
    LIBSSH2_SFTP* sftp_;
    std::chrono::milliseconds step_limit_;
    unsigned long last_status_ = 0;
};

class SftpFile {
public:
    SftpFile(SftpFile&& other) noexcept;
    SftpFile& operator=(SftpFile&&) = delete;
    SftpFile(const SftpFile&) = delete;
    ~SftpFile();  // the driver closes the handle unless close() already did

    // Reads up to buffer.size() bytes; 0 at the end of the file.
    Task<Result<std::size_t>> read(std::span<char> buffer);
    // The file's size as the server reports it.
    Task<Result<std::uint64_t>> size();
    // Writes all of `data`, kSftpWriteSlice at a time.
    Task<Result<void>> write_all(std::string_view data);
    // Closes the handle, reporting a failure the server answered to the close
    // (for a written file, this is where a late write error may surface).
    Task<Result<void>> close();

private:
    friend class SftpSession;
    SftpFile(SftpSession& sftp, LIBSSH2_SFTP_HANDLE* handle)
        : io_(sftp.io_), sftp_(sftp.sftp_), step_limit_(sftp.step_limit_), handle_(handle) {}
    Clock::time_point deadline() const;
    std::string error() const { return sftp_error(io_->raw(), sftp_); }

    Io* io_;
    LIBSSH2_SFTP* sftp_;
    std::chrono::milliseconds step_limit_;
    LIBSSH2_SFTP_HANDLE* handle_;
};

}  // namespace kovrane::ssh

#pragma once
// The SFTP subsystem on a live session, and remote files opened through it.
// Both run in the session's blocking mode, like the execution path. A file must
// be closed (or destroyed) before the SFTP session it was opened on.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <libssh2_sftp.h>

#include "ssh/session.hpp"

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

class SftpSession {
public:
    // Starts the SFTP subsystem on a channel of `session`.
    // The error is the library error, "[Session(-n)] message".
    static std::expected<SftpSession, std::string> start(Session& session);

    SftpSession(SftpSession&&) noexcept = default;
    SftpSession& operator=(SftpSession&&) noexcept = default;
    ~SftpSession() = default;  // shuts the subsystem down and closes its channel

    // Opens an existing file for reading.
    std::expected<SftpFile, std::string> open_read(std::string_view path);
    // Opens for writing, creating the file with mode 0644 when it is missing and
    // truncating it when present (an existing file keeps its mode).
    std::expected<SftpFile, std::string> open_write(std::string_view path);
    // Removes a file; the error is the library error as for open.
    std::expected<void, std::string> remove(std::string_view path);

private:
    struct Shutdown {
        void operator()(LIBSSH2_SFTP* sftp) const { libssh2_sftp_shutdown(sftp); }
    };
    SftpSession(LIBSSH2_SESSION* session, LIBSSH2_SFTP* sftp) : session_(session), sftp_(sftp) {}
    std::expected<SftpFile, std::string> open(std::string_view path, unsigned long flags, long mode);

    LIBSSH2_SESSION* session_;
    std::unique_ptr<LIBSSH2_SFTP, Shutdown> sftp_;
};

class SftpFile {
public:
    SftpFile(SftpFile&&) noexcept = default;
    SftpFile& operator=(SftpFile&&) noexcept = default;
    ~SftpFile() = default;  // closes the handle unless close() already did

    // Reads up to buffer.size() bytes; 0 at the end of the file.
    std::expected<std::size_t, std::string> read(std::span<char> buffer);
    // The file's size as the server reports it.
    std::expected<std::uint64_t, std::string> size();
    // Writes all of `data`, kSftpWriteSlice at a time.
    std::expected<void, std::string> write_all(std::string_view data);
    // Closes the handle, reporting a failure the server answered to the close
    // (for a written file, this is where a late write error may surface).
    std::expected<void, std::string> close();

private:
    friend class SftpSession;
    struct Close {
        void operator()(LIBSSH2_SFTP_HANDLE* handle) const { libssh2_sftp_close_handle(handle); }
    };
    SftpFile(LIBSSH2_SESSION* session, LIBSSH2_SFTP* sftp, LIBSSH2_SFTP_HANDLE* handle)
        : session_(session), sftp_(sftp), handle_(handle) {}
    std::string error() const { return sftp_error(session_, sftp_); }

    // Both outlive the file: the session and the SFTP session it was opened on.
    LIBSSH2_SESSION* session_;
    LIBSSH2_SFTP* sftp_;
    std::unique_ptr<LIBSSH2_SFTP_HANDLE, Close> handle_;
};

}  // namespace kovrane::ssh

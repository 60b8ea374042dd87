#include "ssh/sftp.hpp"

#include <algorithm>

#include "ssh/ssh_error.hpp"

namespace kovrane::ssh {

std::string sftp_error(LIBSSH2_SESSION* session, LIBSSH2_SFTP* sftp) {
    if (sftp && libssh2_session_last_errno(session) == LIBSSH2_ERROR_SFTP_PROTOCOL) {
        // libssh2 keeps only the number of the status the server answered.
        return sftp_status_error(libssh2_sftp_last_error(sftp));
    }
    return last_error(session);
}

std::expected<SftpSession, std::string> SftpSession::start(Session& session) {
    LIBSSH2_SFTP* sftp = libssh2_sftp_init(session.get());
    if (!sftp) return std::unexpected(session.last_error());
    return SftpSession(session.get(), sftp);
}

std::expected<SftpFile, std::string> SftpSession::open(std::string_view path, unsigned long flags, long mode) {
    LIBSSH2_SFTP_HANDLE* handle = libssh2_sftp_open_ex(sftp_.get(), path.data(), static_cast<unsigned>(path.size()),
                                                       flags, mode, LIBSSH2_SFTP_OPENFILE);
    if (!handle) return std::unexpected(sftp_error(session_, sftp_.get()));
    return SftpFile(session_, sftp_.get(), handle);
}

std::expected<void, std::string> SftpSession::remove(std::string_view path) {
    if (libssh2_sftp_unlink_ex(sftp_.get(), path.data(), static_cast<unsigned>(path.size())) != 0) {
        return std::unexpected(sftp_error(session_, sftp_.get()));
    }
    return {};
}

std::expected<std::uint64_t, std::string> SftpFile::size() {
    LIBSSH2_SFTP_ATTRIBUTES attributes{};
    if (libssh2_sftp_fstat(handle_.get(), &attributes) != 0) return std::unexpected(error());
    if (!(attributes.flags & LIBSSH2_SFTP_ATTR_SIZE)) return std::unexpected(std::string("size unknown"));
    return attributes.filesize;
}

std::expected<SftpFile, std::string> SftpSession::open_read(std::string_view path) {
    return open(path, LIBSSH2_FXF_READ, 0);
}

std::expected<SftpFile, std::string> SftpSession::open_write(std::string_view path) {
    return open(path, LIBSSH2_FXF_WRITE | LIBSSH2_FXF_CREAT | LIBSSH2_FXF_TRUNC,
                LIBSSH2_SFTP_S_IRUSR | LIBSSH2_SFTP_S_IWUSR | LIBSSH2_SFTP_S_IRGRP | LIBSSH2_SFTP_S_IROTH);
}

std::expected<std::size_t, std::string> SftpFile::read(std::span<char> buffer) {
    for (;;) {
        const ssize_t n = libssh2_sftp_read(handle_.get(), buffer.data(), buffer.size());
        if (n >= 0) return static_cast<std::size_t>(n);
        // Blocking mode does not normally answer EAGAIN; if it does, asking again is all it wants.
        if (n != LIBSSH2_ERROR_EAGAIN) return std::unexpected(error());
    }
}

std::expected<void, std::string> SftpFile::write_all(std::string_view data) {
    while (!data.empty()) {
        // libssh2 pipelines the chunk and may report only the acknowledged part;
        // the next call must start right after it, which this loop does.
        const ssize_t n = libssh2_sftp_write(handle_.get(), data.data(), std::min(data.size(), kSftpWriteSlice));
        if (n == LIBSSH2_ERROR_EAGAIN) continue;
        if (n < 0) return std::unexpected(error());
        if (n == 0) return std::unexpected(std::string("failed to write whole buffer"));
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

std::expected<void, std::string> SftpFile::close() {
    LIBSSH2_SFTP_HANDLE* handle = handle_.release();
    if (!handle) return {};
    if (libssh2_sftp_close_handle(handle) != 0) return std::unexpected(error());
    return {};
}

}  // namespace kovrane::ssh

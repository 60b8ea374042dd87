#include "ssh/sftp.hpp"

#include <algorithm>

#include "ssh/ssh_error.hpp"
#include "util/result.hpp"

namespace kovrane::ssh {

std::string sftp_error(LIBSSH2_SESSION* session, LIBSSH2_SFTP* sftp) {
    if (sftp && libssh2_session_last_errno(session) == LIBSSH2_ERROR_SFTP_PROTOCOL) {
        // libssh2 keeps only the number of the status the server answered.
        return sftp_status_error(libssh2_sftp_last_error(sftp));
    }
    return last_error(session);
}

Result<SftpSession> SftpSession::start(Session& session) {
    LIBSSH2_SFTP* sftp = libssh2_sftp_init(session.get());
    if (!sftp) return std::unexpected(session.last_error());
    return SftpSession(session.get(), sftp);
}

namespace {

unsigned length(std::string_view path) { return static_cast<unsigned>(path.size()); }

}  // namespace

std::string SftpSession::fail() {
    last_status_ =
        libssh2_session_last_errno(session_) == LIBSSH2_ERROR_SFTP_PROTOCOL ? libssh2_sftp_last_error(sftp_.get()) : 0;
    return sftp_error(session_, sftp_.get());
}

Result<SftpFile> SftpSession::open(std::string_view path, unsigned long flags, long mode) {
    LIBSSH2_SFTP_HANDLE* handle =
        libssh2_sftp_open_ex(sftp_.get(), path.data(), length(path), flags, mode, LIBSSH2_SFTP_OPENFILE);
    if (!handle) return std::unexpected(fail());
    return SftpFile(session_, sftp_.get(), handle);
}

Result<void> SftpSession::write_new_file(std::string_view path, std::string_view content, long mode) {
    auto file = open(path, LIBSSH2_FXF_WRITE | LIBSSH2_FXF_CREAT | LIBSSH2_FXF_EXCL, mode);
    if (!file) return std::unexpected(file.error());
    if (auto written = file->write_all(content); !written) return written;
    return file->close();
}

Result<std::string> SftpSession::realpath(std::string_view path) {
    char target[4096];
    const int n =
        libssh2_sftp_symlink_ex(sftp_.get(), path.data(), length(path), target, sizeof target, LIBSSH2_SFTP_REALPATH);
    if (n < 0) return std::unexpected(fail());
    return std::string(target, static_cast<std::size_t>(n));
}

Result<LIBSSH2_SFTP_ATTRIBUTES> SftpSession::lstat(std::string_view path) {
    LIBSSH2_SFTP_ATTRIBUTES attrs{};
    if (libssh2_sftp_stat_ex(sftp_.get(), path.data(), length(path), LIBSSH2_SFTP_LSTAT, &attrs) != 0) {
        return std::unexpected(fail());
    }
    return attrs;
}

Result<void> SftpSession::mkdir(std::string_view path, long mode) {
    if (libssh2_sftp_mkdir_ex(sftp_.get(), path.data(), length(path), mode) != 0) return std::unexpected(fail());
    return {};
}

Result<void> SftpSession::chmod(std::string_view path, unsigned long mode) {
    LIBSSH2_SFTP_ATTRIBUTES attrs{};
    attrs.flags = LIBSSH2_SFTP_ATTR_PERMISSIONS;
    attrs.permissions = mode;
    if (libssh2_sftp_stat_ex(sftp_.get(), path.data(), length(path), LIBSSH2_SFTP_SETSTAT, &attrs) != 0) {
        return std::unexpected(fail());
    }
    return {};
}

Result<std::vector<SftpEntry>> SftpSession::list(std::string_view path) {
    SftpHandle dir(libssh2_sftp_open_ex(sftp_.get(), path.data(), length(path), 0, 0, LIBSSH2_SFTP_OPENDIR));
    if (!dir) return std::unexpected(fail());
    std::vector<SftpEntry> entries;
    char name[1024];
    for (;;) {
        LIBSSH2_SFTP_ATTRIBUTES attrs{};
        const int n = libssh2_sftp_readdir(dir.get(), name, sizeof name, &attrs);
        if (n == 0) break;
        if (n < 0) return std::unexpected(fail());
        entries.push_back({std::string(name, static_cast<std::size_t>(n)), attrs});
    }
    return entries;
}

Result<void> SftpSession::remove(std::string_view path) {
    if (libssh2_sftp_unlink_ex(sftp_.get(), path.data(), length(path)) != 0) return std::unexpected(fail());
    return {};
}

Result<void> SftpSession::rmdir(std::string_view path) {
    if (libssh2_sftp_rmdir_ex(sftp_.get(), path.data(), length(path)) != 0) return std::unexpected(fail());
    return {};
}

Result<std::uint64_t> SftpFile::size() {
    LIBSSH2_SFTP_ATTRIBUTES attributes{};
    if (libssh2_sftp_fstat(handle_.get(), &attributes) != 0) return std::unexpected(error());
    if (!(attributes.flags & LIBSSH2_SFTP_ATTR_SIZE)) return std::unexpected(std::string("size unknown"));
    return attributes.filesize;
}

Result<SftpFile> SftpSession::open_read(std::string_view path) { return open(path, LIBSSH2_FXF_READ, 0); }

Result<SftpFile> SftpSession::open_write(std::string_view path) {
    return open(path, LIBSSH2_FXF_WRITE | LIBSSH2_FXF_CREAT | LIBSSH2_FXF_TRUNC,
                LIBSSH2_SFTP_S_IRUSR | LIBSSH2_SFTP_S_IWUSR | LIBSSH2_SFTP_S_IRGRP | LIBSSH2_SFTP_S_IROTH);
}

Result<std::size_t> SftpFile::read(std::span<char> buffer) {
    for (;;) {
        const ssize_t n = libssh2_sftp_read(handle_.get(), buffer.data(), buffer.size());
        if (n >= 0) return static_cast<std::size_t>(n);
        // Blocking mode does not normally answer EAGAIN; if it does, asking again is all it wants.
        if (n != LIBSSH2_ERROR_EAGAIN) return std::unexpected(error());
    }
}

Result<void> SftpFile::write_all(std::string_view data) {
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

Result<void> SftpFile::close() {
    LIBSSH2_SFTP_HANDLE* handle = handle_.release();
    if (!handle) return {};
    if (libssh2_sftp_close_handle(handle) != 0) return std::unexpected(error());
    return {};
}

}  // namespace kovrane::ssh

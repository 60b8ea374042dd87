#pragma once
// The few SFTP operations the secret files need, on a connection's own session
// in blocking mode. Paths go to the server unchanged; errors read
// "[SFTP(n)] text" for SFTP status replies and "[Session(-n)] text" otherwise.
#include <libssh2.h>
#include <libssh2_sftp.h>

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ssh/session.hpp"
#include "ssh/ssh_error.hpp"

namespace kovrane::ssh {

struct SftpEntry {
    std::string name;
    LIBSSH2_SFTP_ATTRIBUTES attrs;  // as lstat sees the entry
};

class SecretSftp {
public:
    // Starts the SFTP subsystem. Error: "SFTP 세션 실패: {ssh error}".
    static std::expected<SecretSftp, std::string> open(Session& session);

    std::expected<std::string, std::string> realpath(const std::string& path);
    std::expected<LIBSSH2_SFTP_ATTRIBUTES, std::string> lstat(const std::string& path);
    std::expected<void, std::string> mkdir(const std::string& path, long mode);
    std::expected<void, std::string> chmod(const std::string& path, unsigned long mode);
    // Creates the file (failing when anything already has that name), writes all
    // of `content` and closes it, reporting a failed close too.
    std::expected<void, std::string> write_new_file(const std::string& path, std::string_view content, long mode);
    std::expected<std::vector<SftpEntry>, std::string> list(const std::string& path);
    std::expected<void, std::string> unlink(const std::string& path);
    std::expected<void, std::string> rmdir(const std::string& path);

    // The SFTP status of the last failed call (LIBSSH2_FX_*), 0 when the failure
    // was not an SFTP status reply.
    unsigned long last_status() const { return last_status_; }

private:
    struct Shutdown {
        void operator()(LIBSSH2_SFTP* sftp) const { libssh2_sftp_shutdown(sftp); }
    };
    SecretSftp(LIBSSH2_SESSION* session, LIBSSH2_SFTP* sftp) : session_(session), sftp_(sftp) {}
    std::string fail();

    LIBSSH2_SESSION* session_;
    std::unique_ptr<LIBSSH2_SFTP, Shutdown> sftp_;
    unsigned long last_status_ = 0;
};


}  // namespace kovrane::ssh

#pragma once
// The application's store of trusted server keys: a file in OpenSSH known_hosts
// format, shared by every connection of the process (and by other processes
// of the application through a file lock).
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>

#include <libssh2.h>

#include "util/result.hpp"

namespace kovrane::ssh {

class KnownHosts {
public:
    explicit KnownHosts(std::filesystem::path file) : file_(std::move(file)) {}

    // Checks the key the server presented on this session: a host with no line
    // is trusted and recorded (trust on first use); a stored key passes; any other
    // key, also one of a type the store has no line for, is refused with a
    // message that names the host and the line to remove.
    Result<void> verify(LIBSSH2_SESSION* session, const std::string& host, std::uint16_t port);

    // Before the handshake: when the store holds keys for the host, asks the
    // server to prove a key of those types first, so that a host with keys of
    // several types is checked against the one the store has.
    Result<void> prefer_stored_key_types(LIBSSH2_SESSION* session, const std::string& host, std::uint16_t port);

    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
    std::mutex mutex_;  // one writer at a time within the process
};

// The per-user data folder of the application: $XDG_DATA_HOME or ~/.local/share,
// then the application's identifier.
std::filesystem::path default_data_dir();

}  // namespace kovrane::ssh

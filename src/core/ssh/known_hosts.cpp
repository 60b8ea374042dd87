#include "ssh/known_hosts.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "ssh/ssh_error.hpp"

namespace kovrane::ssh {

namespace {

struct KnownHostsFree {
    void operator()(LIBSSH2_KNOWNHOSTS* hosts) const { libssh2_knownhost_free(hosts); }
};
using KnownHostsHandle = std::unique_ptr<LIBSSH2_KNOWNHOSTS, KnownHostsFree>;

// Holds an exclusive advisory lock on the store for the desktop app and the
// headless host, which share it.
class FileLock {
public:
    explicit FileLock(int fd) : fd_(fd) {
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

int key_type_bits(int hostkey_type) {
    switch (hostkey_type) {
        case LIBSSH2_HOSTKEY_TYPE_RSA: return LIBSSH2_KNOWNHOST_KEY_SSHRSA;
        case LIBSSH2_HOSTKEY_TYPE_DSS: return LIBSSH2_KNOWNHOST_KEY_SSHDSS;
        case LIBSSH2_HOSTKEY_TYPE_ECDSA_256: return LIBSSH2_KNOWNHOST_KEY_ECDSA_256;
        case LIBSSH2_HOSTKEY_TYPE_ECDSA_384: return LIBSSH2_KNOWNHOST_KEY_ECDSA_384;
        case LIBSSH2_HOSTKEY_TYPE_ECDSA_521: return LIBSSH2_KNOWNHOST_KEY_ECDSA_521;
        case LIBSSH2_HOSTKEY_TYPE_ED25519: return LIBSSH2_KNOWNHOST_KEY_ED25519;
        default: return LIBSSH2_KNOWNHOST_KEY_UNKNOWN;
    }
}

// OpenSSH writes a non-standard port as "[host]:port"; such an entry applies to
// that port only, and a plain entry to port 22 only.
std::string store_name(const std::string& host, std::uint16_t port) {
    return port == 22 ? host : "[" + host + "]:" + std::to_string(port);
}

std::string read_all(int fd) {
    std::string content;
    char buffer[8192];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) content.append(buffer, static_cast<std::size_t>(n));
    return content;
}

std::vector<std::string> split_lines(const std::string& content) {
    std::vector<std::string> lines;
    std::istringstream stream(content);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

bool is_entry(const std::string& line) {
    const auto start = line.find_first_not_of(" \t\r\n");
    return start != std::string::npos && line[start] != '#';
}

// Loads one line into a collection; lines that libssh2 cannot read (marker lines,
// key types it does not know) are skipped rather than spoiling the whole store.
bool load_line(LIBSSH2_KNOWNHOSTS* hosts, const std::string& line) {
    return is_entry(line) && libssh2_knownhost_readline(hosts, line.data(), line.size(),
                                                        LIBSSH2_KNOWNHOST_FILE_OPENSSH) == 0;
}

int check(LIBSSH2_KNOWNHOSTS* hosts, const std::string& name, const char* key, std::size_t length, int type_bits) {
    libssh2_knownhost* found = nullptr;
    return libssh2_knownhost_checkp(hosts, name.c_str(), -1, key, length,
                                    LIBSSH2_KNOWNHOST_TYPE_PLAIN | LIBSSH2_KNOWNHOST_KEYENC_RAW | type_bits,
                                    &found);
}

}  // namespace

std::expected<void, std::string> KnownHosts::verify(LIBSSH2_SESSION* session, const std::string& host,
                                                    std::uint16_t port) {
    const std::string endpoint = host + ":" + std::to_string(port);
    const auto failed = [&](const std::string& cause) {
        return std::unexpected("호스트 키 확인 실패 (" + endpoint + "): " + cause);
    };

    std::size_t key_length = 0;
    int key_type = 0;
    const char* key = libssh2_session_hostkey(session, &key_length, &key_type);
    if (!key) return failed(last_error(session));
    const int type_bits = key_type_bits(key_type);
    const std::string name = store_name(host, port);

    std::lock_guard guard(mutex_);
    std::error_code ignored;
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ignored);
    FileLock lock(::open(file_.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
    if (lock.fd() < 0) return failed(file_.string() + ": " + os_error(errno));

    const std::string content = read_all(lock.fd());
    const std::vector<std::string> lines = split_lines(content);
    KnownHostsHandle store(libssh2_knownhost_init(session));
    if (!store) return failed(last_error(session));
    for (const auto& line : lines) load_line(store.get(), line);

    switch (check(store.get(), name, key, key_length, type_bits)) {
        case LIBSSH2_KNOWNHOST_CHECK_MATCH:
            return {};
        case LIBSSH2_KNOWNHOST_CHECK_MISMATCH: {
            std::size_t line_number = 0;
            for (std::size_t i = 0; i < lines.size() && line_number == 0; ++i) {
                KnownHostsHandle single(libssh2_knownhost_init(session));
                if (single && load_line(single.get(), lines[i]) &&
                    check(single.get(), name, key, key_length, type_bits) == LIBSSH2_KNOWNHOST_CHECK_MISMATCH) {
                    line_number = i + 1;
                }
            }
            return std::unexpected(
                "호스트 키 불일치 (" + endpoint + "): 서버가 보낸 호스트 키가 저장된 키와 다릅니다. "
                "서버가 다시 설치되었거나 누군가 연결을 가로채고 있을 수 있어 연결을 거부했습니다. "
                "서버의 새 키가 맞다면 " + file_.string() + " 파일의 " + std::to_string(line_number) +
                "번째 줄을 삭제한 뒤 다시 연결하세요");
        }
        case LIBSSH2_KNOWNHOST_CHECK_NOTFOUND:
            break;
        default:
            return failed(last_error(session));
    }

    libssh2_knownhost* added = nullptr;
    if (libssh2_knownhost_addc(store.get(), name.c_str(), nullptr, key, key_length, nullptr, 0,
                               LIBSSH2_KNOWNHOST_TYPE_PLAIN | LIBSSH2_KNOWNHOST_KEYENC_RAW | type_bits,
                               &added) != 0) {
        return failed(last_error(session));
    }
    char entry[8192];
    std::size_t entry_length = 0;
    if (libssh2_knownhost_writeline(store.get(), added, entry, sizeof entry, &entry_length,
                                    LIBSSH2_KNOWNHOST_FILE_OPENSSH) != 0) {
        return failed(last_error(session));
    }
    // Appending keeps every other line of the file exactly as it was.
    std::string text = (!content.empty() && !content.ends_with('\n') ? "\n" : "") + std::string(entry, entry_length);
    if (::write(lock.fd(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        return failed(file_.string() + ": " + os_error(errno));
    }
    return {};
}

std::filesystem::path default_data_dir() {
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::filesystem::path(home) / ".local" / "share";
    } else {
        base = std::filesystem::temp_directory_path();
    }
    return base / "com.zelvar.velstrom";
}

}  // namespace kovrane::ssh

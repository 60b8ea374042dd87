#include "ssh/known_hosts.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

#include "ssh/ssh_error.hpp"
#include "util/app_identifier.hpp"
#include "util/os_error.hpp"
#include "util/result.hpp"

namespace kovrane::ssh {

namespace {

// An open store file with an exclusive advisory lock held on it, for the desktop
// app and the headless host, which share the store.
class FileLock {
public:
    explicit FileLock(int fd) : fd_(fd) {
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

struct KnownHostsFree {
    void operator()(LIBSSH2_KNOWNHOSTS* hosts) const { libssh2_knownhost_free(hosts); }
};
using KnownHostsHandle = std::unique_ptr<LIBSSH2_KNOWNHOSTS, KnownHostsFree>;

int key_type_bits(int hostkey_type) {
    switch (hostkey_type) {
        case LIBSSH2_HOSTKEY_TYPE_RSA:
            return LIBSSH2_KNOWNHOST_KEY_SSHRSA;
        case LIBSSH2_HOSTKEY_TYPE_DSS:
            return LIBSSH2_KNOWNHOST_KEY_SSHDSS;
        case LIBSSH2_HOSTKEY_TYPE_ECDSA_256:
            return LIBSSH2_KNOWNHOST_KEY_ECDSA_256;
        case LIBSSH2_HOSTKEY_TYPE_ECDSA_384:
            return LIBSSH2_KNOWNHOST_KEY_ECDSA_384;
        case LIBSSH2_HOSTKEY_TYPE_ECDSA_521:
            return LIBSSH2_KNOWNHOST_KEY_ECDSA_521;
        case LIBSSH2_HOSTKEY_TYPE_ED25519:
            return LIBSSH2_KNOWNHOST_KEY_ED25519;
        default:
            return LIBSSH2_KNOWNHOST_KEY_UNKNOWN;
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
    return is_entry(line) &&
           libssh2_knownhost_readline(hosts, line.data(), line.size(), LIBSSH2_KNOWNHOST_FILE_OPENSSH) == 0;
}

int check(LIBSSH2_KNOWNHOSTS* hosts, const std::string& name, const char* key, std::size_t length, int type_bits) {
    libssh2_knownhost* found = nullptr;
    return libssh2_knownhost_checkp(hosts, name.c_str(), -1, key, length,
                                    LIBSSH2_KNOWNHOST_TYPE_PLAIN | LIBSSH2_KNOWNHOST_KEYENC_RAW | type_bits, &found);
}

// A key type of 0 makes libssh2 compare the key with every line of the host,
// whatever its type: a key of another type than the stored ones is a mismatch.
constexpr int kAnyKeyType = 0;

// The host-key algorithms that prove a key of each type the store can hold.
struct TypeAlgorithms {
    int type_bits;
    const char* algorithms;
};
constexpr TypeAlgorithms kTypeAlgorithms[] = {
    {LIBSSH2_KNOWNHOST_KEY_ED25519, "ssh-ed25519"},
    {LIBSSH2_KNOWNHOST_KEY_ECDSA_256, "ecdsa-sha2-nistp256"},
    {LIBSSH2_KNOWNHOST_KEY_ECDSA_384, "ecdsa-sha2-nistp384"},
    {LIBSSH2_KNOWNHOST_KEY_ECDSA_521, "ecdsa-sha2-nistp521"},
    {LIBSSH2_KNOWNHOST_KEY_SSHRSA, "rsa-sha2-512,rsa-sha2-256,ssh-rsa"},
    {LIBSSH2_KNOWNHOST_KEY_SSHDSS, "ssh-dss"},
};

std::vector<std::string> split_list(const std::string& list) {
    std::vector<std::string> items;
    std::istringstream stream(list);
    for (std::string item; std::getline(stream, item, ',');) items.push_back(item);
    return items;
}

struct LockedStore {
    FileLock lock;  // fd -1 when a store opened for reading does not exist yet
    std::string content;
};

Result<LockedStore> open_store(const std::filesystem::path& file, int open_flags) {
    std::error_code ignored;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
    LockedStore store{FileLock(::open(file.c_str(), open_flags | O_CLOEXEC, 0600)), {}};
    if (store.lock.fd() < 0) {
        if (errno == ENOENT && !(open_flags & O_CREAT)) return store;
        return std::unexpected(file.string() + ": " + os_error(errno));
    }
    store.content = read_all(store.lock.fd());
    return store;
}

}  // namespace

Result<void> KnownHosts::prefer_stored_key_types(LIBSSH2_SESSION* session, const std::string& host,
                                                 std::uint16_t port) {
    const std::string endpoint = host + ":" + std::to_string(port);
    const auto failed = [&](const std::string& cause) {
        return std::unexpected("호스트 키 확인 실패 (" + endpoint + "): " + cause);
    };
    std::string stored_content;
    {
        std::lock_guard guard(mutex_);
        auto loaded = open_store(file_, O_RDONLY);
        if (!loaded) return failed(loaded.error());
        stored_content = std::move(loaded->content);
    }
    KnownHostsHandle store(libssh2_knownhost_init(session));
    if (!store) return failed(last_error(session));
    for (const auto& line : split_lines(stored_content)) load_line(store.get(), line);

    // Any key compared with a type's lines mismatches exactly when the host has a line of that type.
    const std::string name = store_name(host, port);
    const char probe[] = "?";
    std::vector<std::string> preferred;
    for (const auto& [type_bits, algorithms] : kTypeAlgorithms) {
        if (check(store.get(), name, probe, 1, type_bits) == LIBSSH2_KNOWNHOST_CHECK_MISMATCH)
            for (auto& algorithm : split_list(algorithms)) preferred.push_back(std::move(algorithm));
    }
    if (preferred.empty()) return {};  // trust on first use: the library's own order

    // The stored types first, then every other one the library knows: a server that
    // has none of the stored types then shows a key and is refused as a mismatch.
    const char** supported = nullptr;
    const int count = libssh2_session_supported_algs(session, LIBSSH2_METHOD_HOSTKEY, &supported);
    if (count < 0) return failed(last_error(session));
    std::vector<std::string> order = preferred;
    for (int i = 0; i < count; ++i) {
        if (std::find(order.begin(), order.end(), supported[i]) == order.end()) order.emplace_back(supported[i]);
    }
    if (supported) libssh2_free(session, supported);
    std::string list;
    for (const auto& algorithm : order) list += (list.empty() ? "" : ",") + algorithm;
    if (libssh2_session_method_pref(session, LIBSSH2_METHOD_HOSTKEY, list.c_str()) != 0)
        return failed(last_error(session));
    return {};
}

Result<void> KnownHosts::verify(LIBSSH2_SESSION* session, const std::string& host, std::uint16_t port) {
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
    auto loaded = open_store(file_, O_RDWR | O_CREAT | O_APPEND);
    if (!loaded) return failed(loaded.error());
    const std::string& content = loaded->content;
    const std::vector<std::string> lines = split_lines(content);
    KnownHostsHandle store(libssh2_knownhost_init(session));
    if (!store) return failed(last_error(session));
    for (const auto& line : lines) load_line(store.get(), line);

    // Every stored line of the host counts, whatever its key type: a server that
    // shows a key of a type the store has no line for must not be trusted anew.
    switch (check(store.get(), name, key, key_length, kAnyKeyType)) {
        case LIBSSH2_KNOWNHOST_CHECK_MATCH:
            return {};
        case LIBSSH2_KNOWNHOST_CHECK_MISMATCH: {
            std::size_t line_number = 0;
            for (std::size_t i = 0; i < lines.size() && line_number == 0; ++i) {
                KnownHostsHandle single(libssh2_knownhost_init(session));
                if (single && load_line(single.get(), lines[i]) &&
                    check(single.get(), name, key, key_length, kAnyKeyType) == LIBSSH2_KNOWNHOST_CHECK_MISMATCH) {
                    line_number = i + 1;
                }
            }
            return std::unexpected("호스트 키 불일치 (" + endpoint +
                                   "): 서버가 보낸 호스트 키가 저장된 키와 다릅니다. "
                                   "서버가 다시 설치되었거나 누군가 연결을 가로채고 있을 수 있어 연결을 거부했습니다. "
                                   "서버의 새 키가 맞다면 " +
                                   file_.string() + " 파일의 " + std::to_string(line_number) +
                                   "번째 줄을 삭제한 뒤 다시 연결하세요");
        }
        case LIBSSH2_KNOWNHOST_CHECK_NOTFOUND:
            break;
        default:
            return failed(last_error(session));
    }

    libssh2_knownhost* added = nullptr;
    if (libssh2_knownhost_addc(store.get(), name.c_str(), nullptr, key, key_length, nullptr, 0,
                               LIBSSH2_KNOWNHOST_TYPE_PLAIN | LIBSSH2_KNOWNHOST_KEYENC_RAW | type_bits, &added) != 0) {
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
    if (::write(loaded->lock.fd(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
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
    return base / kAppIdentifier;
}

}  // namespace kovrane::ssh

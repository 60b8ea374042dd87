#include "util/replacing_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <utility>

#include "util/os_error.hpp"
#include "util/result.hpp"

namespace kovrane {

namespace {

namespace fs = std::filesystem;

std::unexpected<std::string> system_error(int errnum) { return std::unexpected(os_error(errnum)); }

// The process's file creation mask, read without changing it: umask() can only
// be read by setting it, which would race with files other threads create.
unsigned current_umask() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Umask:", 0) == 0) return static_cast<unsigned>(std::stoul(line.substr(6), nullptr, 8));
    }
    return 022;
}

// Long names leave room for the suffix within the file system's name limit.
constexpr std::size_t kMaxStem = 200;

}  // namespace

Result<ReplacingFile> ReplacingFile::create(const fs::path& requested) {
    fs::path target = requested;
    struct stat info {};
    bool exists = ::stat(target.c_str(), &info) == 0;
    if (exists) {
        std::error_code ec;
        fs::path resolved = fs::canonical(target, ec);
        if (!ec) target = std::move(resolved);
        if (S_ISDIR(info.st_mode)) return system_error(EISDIR);
        // Renaming needs only the folder's permission; the target's own must be
        // respected as a truncating write would.
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return system_error(errno);
    } else if (target.filename().empty()) {
        return system_error(ENOENT);
    }
    const unsigned mode = exists ? (info.st_mode & 07777) : (0666 & ~current_umask());

    std::string name = target.filename().string();
    if (name.size() > kMaxStem) name.resize(kMaxStem);
    fs::path temp = target.parent_path() / ("." + name + ".kovrane-XXXXXX");
    std::string pattern = temp.string();
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);  // mode 0600
    if (fd < 0) return system_error(errno);
    return ReplacingFile(fd, fs::path(pattern), std::move(target), mode);
}

ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      temp_(std::exchange(other.temp_, {})),
      target_(std::move(other.target_)),
      mode_(other.mode_) {}

ReplacingFile::~ReplacingFile() { discard(); }

void ReplacingFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

Result<void> ReplacingFile::write(std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd_, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return system_error(errno);
        if (n == 0) return std::unexpected(std::string("failed to write whole buffer"));
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

Result<void> ReplacingFile::commit() {
    if (::fchmod(fd_, mode_) != 0) return system_error(errno);
    // close() is where some file systems report a write that did not make it.
    const int closed = ::close(std::exchange(fd_, -1));
    if (closed != 0) return system_error(errno);
    if (::rename(temp_.c_str(), target_.c_str()) != 0) return system_error(errno);
    temp_.clear();
    return {};
}

}  // namespace kovrane

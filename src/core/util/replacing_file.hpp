#pragma once
// A local file written beside its target and put in the target's place only
// when complete: until then the target stays as it was, and a write that fails
// or is abandoned leaves nothing behind.
#include <filesystem>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace kovrane {

class ReplacingFile {
public:
    // Creates a uniquely named file, readable and writable by its owner only, in
    // the target's folder. Fails, with the system's text, where creating or
    // truncating the target itself would fail: a missing or unwritable folder, a
    // target that is a folder or that may not be written. A symbolic link as
    // target is followed, so the file it points to is the one replaced.
    static Result<ReplacingFile> create(const std::filesystem::path& target);

    ReplacingFile(ReplacingFile&& other) noexcept;
    ReplacingFile& operator=(ReplacingFile&&) = delete;
    ReplacingFile(const ReplacingFile&) = delete;
    ~ReplacingFile();  // removes the file unless commit() succeeded

    // Writes all of `data`; the error is the system's text.
    Result<void> write(std::string_view data);

    // Gives the file the target's permission bits (those of the existing target,
    // or the usual ones for a new file) and renames it into the target's place.
    Result<void> commit();

private:
    ReplacingFile(int fd, std::filesystem::path temp, std::filesystem::path target, unsigned mode)
        : fd_(fd), temp_(std::move(temp)), target_(std::move(target)), mode_(mode) {}
    void discard();

    int fd_ = -1;
    std::filesystem::path temp_;  // empty once renamed or removed
    std::filesystem::path target_;
    unsigned mode_;
};

}  // namespace kovrane

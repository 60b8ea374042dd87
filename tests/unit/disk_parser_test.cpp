// df lines into disk records.
#include <gtest/gtest.h>

#include "inspect/disk_parser.hpp"

namespace kovrane::inspect {
namespace {

// Captured from the test sshd on this Debian 12 machine through the execution path.
constexpr char kDebian[] = "/dev/vda       /          270553174016 18242400256 84502880256  18%\n";

// Ubuntu 22.04 cloud image: root, EFI partition and snap squashfs mounts.
constexpr char kUbuntu[] =
    "/dev/sda1      /                  41555521536  9017524224 32521220096  22%\n"
    "/dev/sda15     /boot/efi            109422592     6294528   103128064   6%\n"
    "/dev/loop0     /snap/core20/2182     67108864    67108864           0 100%\n";

// Each df line gives one record with the device, the mount point, three byte counts and the
// percentage without its sign. A full squashfs mount keeps 100 with zero available.
TEST(DiskParser, ReadsRealListings) {
    EXPECT_EQ(parse_disks(kDebian),
              (std::vector<DiskInfo>{{"/dev/vda", "/", 270553174016, 18242400256, 84502880256, 18}}));
    const auto ubuntu = parse_disks(kUbuntu);
    ASSERT_EQ(ubuntu.size(), 3u);
    EXPECT_EQ(ubuntu[1], (DiskInfo{"/dev/sda15", "/boot/efi", 109422592, 6294528, 103128064, 6}));
    EXPECT_EQ(ubuntu[2].percent, 100);
    EXPECT_EQ(ubuntu[2].available, 0u);
}

// Parsing is lenient field by field: a lone "-" or repeated percent signs still yield a percent,
// and an unparsable or negative size becomes 0 instead of dropping the line. A line with fewer
// than six tokens is skipped.
TEST(DiskParser, OddLines) {
    struct Case {
        const char* label;
        const char* output;
        std::vector<DiskInfo> expected;
    };
    const std::vector<Case> cases = {
        {"percent sign removed", "fs / 1 2 3 37%\n", {{"fs", "/", 1, 2, 3, 37}}},
        {"lone dash is 0", "none /proc 0 0 0 -\n", {{"none", "/proc", 0, 0, 0, 0}}},
        {"several percent signs", "fs / 1 2 3 5%%\n", {{"fs", "/", 1, 2, 3, 5}}},
        {"bad sizes become 0", "fs / -1 x 3 1%\n", {{"fs", "/", 0, 0, 3, 1}}},
        {"five tokens are too few", "fs / 1 2 3\n", {}},
        {"empty output", "", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_disks(c.output), c.expected) << c.label;
}

// Keys follow the record's field order, and percent is written as a floating value (40.0) even
// though it was given as an integer.
TEST(DiskParser, RecordKeysInOrder) {
    EXPECT_EQ(to_json(DiskInfo{"/dev/vda", "/", 10, 4, 6, 40}).dump(),
              R"({"filesystem":"/dev/vda","mount_point":"/","total":10,"used":4,"available":6,"percent":40.0})");
}

}  // namespace
}  // namespace kovrane::inspect

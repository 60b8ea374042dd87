// The status script's text and how its sectioned output becomes a snapshot.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>

#include "inspect/fixed_commands.hpp"
#include "inspect/status_parser.hpp"

namespace kovrane::inspect {
namespace {

// Captured from this Debian 12 machine through the execution path (pty, cleaned).
constexpr char kDebianOutput[] =
    "---CPU---\n56.4\n---MEM---\n25324896256 4972937216\n---DISK---\n270553174016 18242342912\n"
    "---UPTIME---\nup 37 minutes\n---LOAD---\n15.40 14.26 8.37\n---OS---\nDebian GNU/Linux 12 (bookworm)\n"
    "---HOST---\nvm\n---KERNEL---\n6.18.44-fc-v1478\n---NET---\n0 0\n";

// An Ubuntu 22.04 guest, whose first interface after lo is ens3.
constexpr char kUbuntuOutput[] =
    "---CPU---\n3.2\n---MEM---\n2061262848 812163072\n---DISK---\n41555521536 9017524224\n"
    "---UPTIME---\nup 12 days, 3 hours, 41 minutes\n---LOAD---\n0.08 0.03 0.01\n"
    "---OS---\nUbuntu 22.04.4 LTS\n---HOST---\nweb-01\n---KERNEL---\n5.15.0-105-generic\n"
    "---NET---\n8374629114 1139457306\n";

// Checks only anchors in the script, not its full text. The script must begin with the CPU section
// and take disk figures from df in bytes. uptime -p must fall back to plain uptime, the OS name
// must fall back to uname -o, and the script must end with the awk program over /proc/net/dev.
TEST(StatusScript, IsTheEighteenPiecesJoinedByAndAnd) {
    const std::string& script = status_script();
    EXPECT_TRUE(script.starts_with(R"(echo "---CPU---" && grep 'cpu ' /proc/stat && echo "---MEM---" && )"));
    EXPECT_NE(script.find(R"( && df -B1 / | tail -1 | awk '{print $2,$3,$4}' && )"), std::string::npos);
    EXPECT_NE(script.find(R"( && uptime -p 2>/dev/null || uptime && echo "---LOAD---" && )"), std::string::npos);
    EXPECT_NE(script.find(R"( && (grep PRETTY_NAME /etc/os-release 2>/dev/null | cut -d'"' -f2 || uname -o) && )"),
              std::string::npos);
    EXPECT_TRUE(script.ends_with(R"(' /proc/net/dev)"));
}

// The NET step run by a real shell and awk over a captured /proc/net/dev: a
// host whose first interface after lo is an idle ifb device.
TEST(StatusScript, NetworkCountersSumTheInterfacesThatAreNotVirtual) {
    // The process id keeps concurrent test runs from sharing a folder, and remove_all clears
    // anything left by an earlier run.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("net-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    // The temporary ofstream creates or truncates the file and closes it at the end of the full
    // expression, so the text is on disk before the shell reads it.
    const auto write = [](const std::filesystem::path& path, std::string_view text) { std::ofstream(path) << text; };
    const std::string header =
        "Inter-|   Receive                                                |  Transmit\n"
        " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop fifo colls carrier "
        "compressed\n";
    const std::string lo =
        "    lo:    3267      29    0    0    0     0          0         0     3267      29    0    0    0     0       0  0\n";
    const std::string ifb =
        "  ifb0:       0       0    0    0    0     0          0         0        0       0    0    0    0     0       0  0\n"
        "  ifb1:       0       0    0    0    0     0          0         0        0       0    0    0    0     0       0  0\n";
    const std::string eth0 =
        "  eth0: 591871021   19716    0    0    0     0          0         0  1462274   12353    0    0    0     0       0 0\n";
    // Old kernels print no space between the colon and a wide counter.
    const std::string eth1 = "  eth1:9000000000 9 0 0 0 0 0 0 10 1 0 0 0 0 0 0\n";
    struct Case {
        const char* label;
        // The full /proc/net/dev text for the case: the two header lines, then one line per
        // interface.
        std::string dev;
        // Created as empty directories under the fake virtual folder. The step treats an interface
        // as virtual when a directory of its name exists there.
        std::vector<std::string> virtual_names;
        std::string expected;
    };
    // The expected values are the first counter (received bytes) and the ninth (transmitted
    // bytes), each summed over the counted interfaces. eth0 plus eth1 gives 591871021 + 9000000000
    // = 9591871021 and 1462274 + 10 = 1462284. When every interface is virtual, all but lo are
    // summed, and lo alone gives 0 0.
    const std::vector<Case> cases = {
        {"an idle virtual interface comes first",
         header + lo + ifb + eth0,
         {"ifb0", "ifb1", "lo"},
         "591871021 1462274"},
        {"two real interfaces are summed", header + lo + eth0 + eth1, {"lo"}, "9591871021 1462284"},
        {"only virtual interfaces: all but loopback",
         header + lo + ifb + eth0,
         {"eth0", "ifb0", "ifb1", "lo"},
         "591871021 1462274"},
        {"loopback alone", header + lo, {"lo"}, "0 0"},
    };
    const std::string& script = status_script();
    // Adding 20 skips the text echo "---NET---" && itself, leaving only the command that prints
    // the two counters.
    const std::string net_step = script.substr(script.find(R"(echo "---NET---" && )") + 20);
    for (const auto& c : cases) {
        std::filesystem::create_directories(folder / "virtual");
        write(folder / "dev", c.dev);
        for (const std::string& name : c.virtual_names) std::filesystem::create_directory(folder / "virtual" / name);
        std::string step = net_step;
        // 24 and 13 are the lengths of the two paths being replaced, so only those paths change.
        // find returns the first occurrence, so only that one is rewritten.
        step.replace(step.find("/sys/devices/virtual/net"), 24, (folder / "virtual").string());
        step.replace(step.find("/proc/net/dev"), 13, (folder / "dev").string());
        write(folder / "step.sh", step);
        std::string output;
        // If popen fails, the output stays empty and the expectation below reports the case.
        if (FILE* pipe = ::popen(("sh " + (folder / "step.sh").string()).c_str(), "r")) {
            // fgets stops after 255 characters or at a newline, and appending each chunk rebuilds
            // lines of any length.
            char buffer[256];
            while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
            ::pclose(pipe);
        }
        EXPECT_EQ(output, c.expected + "\n") << c.label;
        // The same line is fed back as a NET section to check that the parser reads the two
        // numbers the shell printed, including sums above 32 bits.
        const ServerStatus status = parse_status("---NET---\n" + output, "x");
        EXPECT_EQ(std::to_string(status.net_rx) + " " + std::to_string(status.net_tx), c.expected) << c.label;
        // Removing the folder after each case keeps one case's virtual directories from marking
        // interfaces in the next.
        std::filesystem::remove_all(folder);
    }
}

// Captured /proc/stat lines of this machine three seconds apart, both cores busy
// building: the share since boot says 73.6 %, the last three seconds 99.8 %.
constexpr char kCpuLineBefore[] = "cpu  73161 0 10796 30114 573 0 167 185 0 0";
constexpr char kCpuLineAfter[] = "cpu  73665 0 10887 30115 573 0 168 187 0 0";

TEST(CpuFigure, CountersGiveTheShareSinceBootAndBetweenSamples) {
    const auto before = parse_cpu_times(kCpuLineBefore);
    const auto after = parse_cpu_times(kCpuLineAfter);
    ASSERT_TRUE(before && after);
    // busy here is user plus system (nice is 0), and total adds idle, leaving out iowait, irq,
    // softirq and steal. 73161 + 10796 = 83957, and 83957 + 30114 = 114071. 83957 / 114071 rounds
    // to 73.6 % at one decimal.
    EXPECT_EQ(*before, (CpuTimes{83957, 114071}));
    // Since boot: (user + system) / (user + system + idle).
    EXPECT_EQ(parse_status(std::string("---CPU---\n") + kCpuLineBefore + "\n---MEM---\n1 2\n", "x").cpu_percent, 73.6);
    // Between samples: 84552 − 83957 = 595 busy over 114667 − 114071 = 596 total, which is 99.83
    // %, rounded to 99.8.
    EXPECT_EQ(busy_percent(after->busy - before->busy, after->total - before->total), 99.8);

    // Rejected: a per-core line, a non-numeric counter, fewer than four counters, an empty line
    // and a bare percentage.
    for (const char* line : {"cpu0 1 2 3 4", "cpu 1 2 x 4", "cpu 1 2 3", "", "12.5"})
        EXPECT_FALSE(parse_cpu_times(line)) << line;
    // A zero total yields 0 rather than dividing by zero.
    EXPECT_EQ(busy_percent(0, 0), 0.0);
}

TEST(CpuFigure, SamplesBelongToOneConnection) {
    // Keeps the last sample per server id together with the connection it came from. The two
    // shared_ptrs below serve only as two distinct connections.
    CpuSamples samples;
    const auto first = std::make_shared<int>(1);
    const auto second = std::make_shared<int>(2);
    const CpuTimes a{77571, 107674};
    const CpuTimes b{78089, 108672};

    EXPECT_EQ(samples.share_since_last("s", first, a), std::nullopt) << "the first sample has nothing to compare with";
    // (78089 − 77571) / (108672 − 107674) = 518 / 998, which rounds to 51.9 %.
    EXPECT_EQ(samples.share_since_last("s", first, b), 51.9);
    EXPECT_EQ(samples.share_since_last("s", first, b), 51.9) << "no tick passed: the last share again";
    EXPECT_EQ(samples.share_since_last("other", first, b), std::nullopt) << "another server";
    EXPECT_EQ(samples.share_since_last("s", second, CpuTimes{78589, 109672}), std::nullopt)
        << "a new connection starts over";
    // Counters below the stored sample count as a restart. Nothing is reported, but the new sample
    // is kept, as the next line shows.
    EXPECT_EQ(samples.share_since_last("s", second, CpuTimes{100, 200}), std::nullopt) << "the server restarted";
    // (150 − 100) / (300 − 200) = 50 / 100.
    EXPECT_EQ(samples.share_since_last("s", second, CpuTimes{150, 300}), 50.0);
}

// The df line gives total, used and available in that order. Without a third number, available
// falls back to 0.
TEST(StatusParser, DiskAvailableIsTheThirdDiskNumber) {
    const ServerStatus status = parse_status("---DISK---\n270553174016 18242342912 238514245632\n", "x");
    EXPECT_EQ(status.disk_total, 270553174016u);
    EXPECT_EQ(status.disk_used, 18242342912u);
    EXPECT_EQ(status.disk_available, 238514245632u);
    EXPECT_EQ(parse_status("---DISK---\n8000 3000\n", "x").disk_available, 0u);
}

TEST(StatusParser, ReadsRealOutputIntoEveryField) {
    // The MEM and DISK lines print total first and used second, as the captured output shows.
    ServerStatus debian{.id = "srv-1",
                        .cpu_percent = 56.4,
                        .memory_used = 4972937216,
                        .memory_total = 25324896256,
                        .disk_used = 18242342912,
                        .disk_total = 270553174016,
                        .uptime = "up 37 minutes",
                        .load_avg = {15.40, 14.26, 8.37},
                        .os_info = "Debian GNU/Linux 12 (bookworm)",
                        .hostname = "vm",
                        .kernel = "6.18.44-fc-v1478",
                        .net_rx = 0,
                        .net_tx = 0};
    EXPECT_EQ(parse_status(kDebianOutput, "srv-1"), debian);

    const ServerStatus ubuntu = parse_status(kUbuntuOutput, "u");
    // Commas and spaces inside the uptime text stay in one string.
    EXPECT_EQ(ubuntu.uptime, "up 12 days, 3 hours, 41 minutes");
    EXPECT_EQ(ubuntu.os_info, "Ubuntu 22.04.4 LTS");
    EXPECT_EQ(ubuntu.net_rx, 8374629114u);
    EXPECT_EQ(ubuntu.net_tx, 1139457306u);
    EXPECT_EQ(ubuntu.memory_total, 2061262848u);
    EXPECT_EQ(ubuntu.memory_used, 812163072u);
}

// A section is the trimmed text after its marker, up to the next --- anywhere (even inside a line)
// or to the end. A missing marker gives an empty string, and a repeated marker uses its first
// occurrence.
TEST(StatusParser, SectionsEndAtTheNextMarkerOrTheEnd) {
    struct Case {
        const char* label;
        std::string output;
        const char* name;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"missing marker", "---CPU---\n1.0\n", "MEM", ""},
        {"last section runs to the end, trimmed", "---NET---\n\n  12 34 \n\n", "NET", "12 34"},
        {"text with --- is cut there", "---OS---\nMy---OS 1\n---HOST---\nh\n", "OS", "My"},
        {"first occurrence wins", "---HOST---\na\n---HOST---\nb\n", "HOST", "a"},
        {"Unicode spaces are trimmed", "---HOST---\n\u00a0box\u3000\n", "HOST", "box"},
        // A timed-out run: the mark lands in the last section present.
        {"appended mark stays in a text section", "---UPTIME---\nup 1 minute\n\n... (timed out) ...\n", "UPTIME",
         "up 1 minute\n\n... (timed out) ..."},
    };
    for (const auto& c : cases) EXPECT_EQ(status_section(c.output, c.name), c.expected) << c.label;
}

// Numbers come from the section's tokens. Words are skipped, and so are tokens that are negative
// or exceed 64 bits; a leading + is accepted. MEM needs two numbers and LOAD three, and extra
// tokens after them are ignored. With too few numbers, the field keeps its default of zero. CPU
// reads only the first line, as a single number.
TEST(StatusParser, FieldsFallBackToTheirDefaults) {
    struct Case {
        const char* label;
        std::string output;
        double cpu;
        std::uint64_t memory_total;
        std::uint64_t memory_used;
        std::array<double, 3> load;
    };
    const std::vector<Case> cases = {
        {"the documented example", "---CPU---\n12.5\n---MEM---\n8000 3000\n", 12.5, 8000, 3000, {0, 0, 0}},
        {"one number in MEM, two in LOAD", "---MEM---\n8000\n---LOAD---\n0.5 0.7\n", 0, 0, 0, {0, 0, 0}},
        {"words between the numbers are skipped", "---MEM---\nMem: 8000 kB 3000\n", 0, 8000, 3000, {0, 0, 0}},
        {"negative and signed counts", "---MEM---\n-5 +8000 3000\n", 0, 8000, 3000, {0, 0, 0}},
        {"too big for 64 bits", "---MEM---\n18446744073709551616 1 2\n", 0, 1, 2, {0, 0, 0}},
        {"CPU line that is not a number", "---CPU---\nn/a\n", 0, 0, 0, {0, 0, 0}},
        {"only the first CPU line counts", "---CPU---\n7.5\n99\n", 7.5, 0, 0, {0, 0, 0}},
        {"extra load tokens", "---LOAD---\nload 1.5 2 3.25 9\n", 0, 0, 0, {1.5, 2, 3.25}},
        {"truncation mark after numbers", "---LOAD---\n1 2 3\n\n... (output truncated) ...\n", 0, 0, 0, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        const ServerStatus s = parse_status(c.output, "x");
        EXPECT_EQ(s.cpu_percent, c.cpu) << c.label;
        EXPECT_EQ(s.memory_total, c.memory_total) << c.label;
        EXPECT_EQ(s.memory_used, c.memory_used) << c.label;
        EXPECT_EQ(s.load_avg, c.load) << c.label;
    }
}

// Empty output still yields online true, with every figure zero and every text empty;
// disk_available comes last in the key order.
TEST(StatusParser, EmptyOutputGivesAnOnlineRecordOfDefaults) {
    const Json expected = {{"id", "s"},        {"online", true},    {"cpu_percent", 0.0},
                           {"memory_used", 0}, {"memory_total", 0}, {"disk_used", 0},
                           {"disk_total", 0},  {"uptime", ""},      {"load_avg", {0.0, 0.0, 0.0}},
                           {"os_info", ""},    {"hostname", ""},    {"kernel", ""},
                           {"net_rx", 0},      {"net_tx", 0},       {"disk_available", 0}};
    const Json actual = to_json(parse_status("", "s"));
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(actual.dump(), expected.dump());  // the same keys in the same order
}

TEST(StatusParser, ClassicUptimeIsKeptAndNonFiniteFiguresBecomeNull) {
    // uptime without -p, as busybox and old procps print it.
    const ServerStatus s = parse_status(
        "---CPU---\nnan\n---UPTIME---\n 10:15:01 up 3 days,  2:04,  1 user,  load average: 0.08, 0.03, 0.01\n"
        "---LOAD---\ninf 0.5 -inf\n",
        "x");
    // The leading space is trimmed, and the double spaces inside are kept.
    EXPECT_EQ(s.uptime, "10:15:01 up 3 days,  2:04,  1 user,  load average: 0.08, 0.03, 0.01");
    const Json json = to_json(s);
    EXPECT_TRUE(json["cpu_percent"].is_null());
    // inf and -inf are parsed as numbers but, like nan, are written as null; finite entries keep
    // their place.
    EXPECT_EQ(json["load_avg"], Json::array({nullptr, 0.5, nullptr}));
    // A NaN set directly rather than parsed is also written as null.
    ServerStatus with_nan;
    with_nan.load_avg = {1, std::numeric_limits<double>::quiet_NaN(), 2};
    EXPECT_EQ(to_json(with_nan)["load_avg"], Json::array({1.0, nullptr, 2.0}));
}

}  // namespace
}  // namespace kovrane::inspect

// The status script's text and how its sectioned output becomes a snapshot.
#include <gtest/gtest.h>

#include <limits>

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

TEST(StatusScript, IsTheEighteenPiecesJoinedByAndAnd) {
    const std::string& script = status_script();
    EXPECT_EQ(script.size(), 619u);
    EXPECT_TRUE(script.starts_with(
        R"(echo "---CPU---" && grep 'cpu ' /proc/stat | awk '{u=$2+$4; t=$2+$4+$5; printf "%.1f\n", u*100/t}' && )"));
    EXPECT_NE(script.find(R"( && uptime -p 2>/dev/null || uptime && echo "---LOAD---" && )"), std::string::npos);
    EXPECT_NE(script.find(R"( && (grep PRETTY_NAME /etc/os-release 2>/dev/null | cut -d'"' -f2 || uname -o) && )"),
              std::string::npos);
    EXPECT_TRUE(script.ends_with(
        R"( && echo "---NET---" && cat /proc/net/dev | grep -v 'lo:' | tail -n+3 | head -1 | awk '{print $2,$10}')"));
}

TEST(StatusParser, ReadsRealOutputIntoEveryField) {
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
    EXPECT_EQ(ubuntu.uptime, "up 12 days, 3 hours, 41 minutes");
    EXPECT_EQ(ubuntu.os_info, "Ubuntu 22.04.4 LTS");
    EXPECT_EQ(ubuntu.net_rx, 8374629114u);
    EXPECT_EQ(ubuntu.net_tx, 1139457306u);
    EXPECT_EQ(ubuntu.memory_total, 2061262848u);
    EXPECT_EQ(ubuntu.memory_used, 812163072u);
}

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

TEST(StatusParser, EmptyOutputGivesAnOnlineRecordOfDefaults) {
    const Json expected = {{"id", "s"},          {"online", true},   {"cpu_percent", 0.0},
                           {"memory_used", 0},   {"memory_total", 0}, {"disk_used", 0},
                           {"disk_total", 0},    {"uptime", ""},      {"load_avg", {0.0, 0.0, 0.0}},
                           {"os_info", ""},      {"hostname", ""},    {"kernel", ""},
                           {"net_rx", 0},        {"net_tx", 0}};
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
    EXPECT_EQ(s.uptime, "10:15:01 up 3 days,  2:04,  1 user,  load average: 0.08, 0.03, 0.01");
    const Json json = to_json(s);
    EXPECT_TRUE(json["cpu_percent"].is_null());
    EXPECT_EQ(json["load_avg"], Json::array({nullptr, 0.5, nullptr}));
    ServerStatus with_nan;
    with_nan.load_avg = {1, std::numeric_limits<double>::quiet_NaN(), 2};
    EXPECT_EQ(to_json(with_nan)["load_avg"], Json::array({1.0, nullptr, 2.0}));
}

}  // namespace
}  // namespace kovrane::inspect

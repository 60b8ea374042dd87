// ps aux lines into process records.
#include <gtest/gtest.h>

#include "inspect/process_parser.hpp"

namespace kovrane::inspect {
namespace {

// Captured on this Debian 12 machine in a fresh PID namespace: fewer than 50
// processes, so the header survives "head -51 | tail -50".
constexpr char kFewProcesses[] =
    "USER         PID %CPU %MEM    VSZ   RSS TTY      STAT START   TIME COMMAND\n"
    "root           1  0.0  0.0   2592  1620 ?        S    05:35   0:00 sh -c sleep 5 & ps aux --sort=-%cpu | head -51 | tail -50\n"
    "root           2  0.0  0.0   2920  1816 ?        S    05:35   0:00 sleep 5\n"
    "root           3  0.0  0.0   8548  4672 ?        R    05:35   0:00 ps aux --sort=-%cpu\n";

// Captured through the execution path from the test sshd on this machine.
constexpr char kBusyHost[] =
    "kvt_nopw 31266  100  0.0   8116  4508 pts/0    R+   05:34   0:00 ps aux --sort=-%cpu\n"
    "root     31232 12.5  0.0  18080 11080 ?        Ss   05:34   0:00 sshd: kvt_nopw [priv]\n"
    "root       343  0.5  0.0      0     0 ?        I    04:57   0:11 [kdamond.0]\n"
    "root        26  0.0  0.0      0     0 ?        I<   04:57   0:00 [kworker/1:0H-kblockd]\n";

// Ubuntu 22.04: truncated user names ("systemd+"), a long-running daemon.
constexpr char kUbuntuHost[] =
    "mysql        912  1.3 19.6 2420340 396244 ?      Ssl  Apr02 138:27 /usr/sbin/mysqld\n"
    "systemd+     598  0.0  0.3  25536 12612 ?        Ss   Apr02   0:41 /lib/systemd/systemd-resolved\n"
    "www-data    1204  0.0  0.2  55836  5624 ?        S    Apr02   0:00 nginx: worker process\n";

// The ps header row yields no record. The command is everything after TIME, including the pipes.
// mem_bytes is the RSS column in KiB times 1024, so 1620 becomes 1620 * 1024.
TEST(ProcessParser, HeaderGivesNoRecordAndEveryProcessOneRecord) {
    const auto processes = parse_processes(kFewProcesses);
    // ASSERT stops the test before the indexing below if the count is wrong.
    ASSERT_EQ(processes.size(), 3u);
    EXPECT_EQ(processes[0], (ProcessInfo{.pid = 1,
                                         .user = "root",
                                         .cpu = 0,
                                         .mem = 0,
                                         .command = "sh -c sleep 5 & ps aux --sort=-%cpu | head -51 | tail -50",
                                         .mem_bytes = 1620 * 1024,
                                         .time = "0:00"}));
    EXPECT_EQ(processes[2].command, "ps aux --sort=-%cpu");
}

// kBusyHost has no header, so its first row is a process too; the first line is not dropped
// blindly. VSZ and START are not kept. A kernel thread with RSS 0 gets mem_bytes 0, a cpu of 100
// is read as a whole number, and a TIME such as 138:27 stays text.
TEST(ProcessParser, ReadsRealLinesFromDebianAndUbuntu) {
    const auto busy = parse_processes(kBusyHost);
    ASSERT_EQ(busy.size(), 4u);
    EXPECT_EQ(busy[0], (ProcessInfo{31266, "kvt_nopw", 100, 0, "ps aux --sort=-%cpu", 4508 * 1024, "0:00"}));
    EXPECT_EQ(busy[1].command, "sshd: kvt_nopw [priv]");
    EXPECT_EQ(busy[1].cpu, 12.5);
    EXPECT_EQ(busy[2], (ProcessInfo{343, "root", 0.5, 0, "[kdamond.0]", 0, "0:11"}));

    const auto ubuntu = parse_processes(kUbuntuHost);
    ASSERT_EQ(ubuntu.size(), 3u);
    EXPECT_EQ(ubuntu[0], (ProcessInfo{912, "mysql", 1.3, 19.6, "/usr/sbin/mysqld", 396244ull * 1024, "138:27"}));
    // A user name cut short by ps keeps its trailing plus sign.
    EXPECT_EQ(ubuntu[1].user, "systemd+");
    EXPECT_EQ(ubuntu[2].command, "nginx: worker process");
}

TEST(ProcessParser, OddLines) {
    struct Case {
        const char* label;
        const char* output;
        std::vector<ProcessInfo> expected;
    };
    // Tabs, runs of spaces and a trailing \r all separate tokens, and the command is rejoined with
    // single spaces. At least eleven tokens are needed. A number must span its whole token: 1,5
    // gives cpu 0 rather than 1, "-" gives mem 0, and "big" gives RSS 0. The negative VSZ is not
    // stored, so it has no effect.
    const std::vector<Case> cases = {
        {"arguments spaced any way are joined by single spaces",
         "root 7 0.0 0.1 100 20 ? S 05:00 0:00 python3    -m\thttp.server   8000\r\n",
         {{7, "root", 0, 0.1, "python3 -m http.server 8000", 20 * 1024, "0:00"}}},
        {"ten tokens are too few", "root 7 0.0 0.1 100 20 ? S 05:00 0:00\n", {}},
        {"bad numbers become 0", "root x 1,5 - -100 big ? S 05:00 0:00 cmd\n", {{0, "root", 0, 0, "cmd", 0, "0:00"}}},
        {"empty output", "", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_processes(c.output), c.expected) << c.label;
}

TEST(ProcessParser, RecordKeysInOrder) {
    // cpu and mem are written as floats and mem_bytes as an integer. dump() is compared exactly,
    // so key order matters.
    const Json json = to_json(ProcessInfo{12, "root", 1.5, 0.25, "sshd", 2048, "0:01"});
    EXPECT_EQ(json.dump(),
              R"({"pid":12,"user":"root","cpu":1.5,"mem":0.25,"command":"sshd","mem_bytes":2048,"time":"0:01"})");
}

}  // namespace
}  // namespace kovrane::inspect

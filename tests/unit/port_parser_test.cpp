// ss and netstat listings into port records.
#include <gtest/gtest.h>

#include "inspect/port_parser.hpp"

namespace kovrane::inspect {
namespace {

// Captured on this Debian 12 machine (iproute2 6.1) as root on an 80-column
// terminal, in a network namespace where one forked server (two processes
// sharing the sockets) listens on IPv4, IPv6, dual-stack and a device-bound
// address.
constexpr char kSs[] =
    "State     Recv-Q    Send-Q       Local Address:Port        Peer Address:Port    Process                                                                         \n"
    "LISTEN    0         128          127.0.0.53%lo:53               0.0.0.0:*        users:((\"nginx\",pid=31357,fd=6),(\"nginx\",pid=31315,fd=6))                      \n"
    "LISTEN    0         128                0.0.0.0:80               0.0.0.0:*        users:((\"nginx\",pid=31357,fd=5),(\"nginx\",pid=31315,fd=5))                      \n"
    "LISTEN    0         128                      *:22                     *:*        users:((\"nginx\",pid=31357,fd=3),(\"nginx\",pid=31315,fd=3))                      \n"
    "LISTEN    0         128                   [::]:80                  [::]:*        users:((\"nginx\",pid=31357,fd=4),(\"nginx\",pid=31315,fd=4))                      \n"
    "LISTEN    0         128                  [::1]:3306                [::]:*        users:((\"nginx\",pid=31357,fd=7),(\"nginx\",pid=31315,fd=7))                      \n";

// The same sockets seen by a user without rights on them: no owner column.
constexpr char kSsUnprivileged[] =
    "State  Recv-Q Send-Q Local Address:Port Peer Address:PortProcess\n"
    "LISTEN 0      128    127.0.0.53%lo:53        0.0.0.0:*          \n"
    "LISTEN 0      128            [::1]:3306         [::]:*          \n";

// netstat (net-tools 2.10) for the same sockets, where ss is missing.
constexpr char kNetstat[] =
    "Active Internet connections (only servers)\n"
    "Proto Recv-Q Send-Q Local Address           Foreign Address         State       PID/Program name    \n"
    "tcp        0      0 127.0.0.53:53           0.0.0.0:*               LISTEN      30633/python3       \n"
    "tcp        0      0 0.0.0.0:80              0.0.0.0:*               LISTEN      30633/python3       \n"
    "tcp6       0      0 :::22                   :::*                    LISTEN      30633/python3       \n"
    "tcp6       0      0 ::1:3306                :::*                    LISTEN      30633/python3       \n"
    "tcp        0      0 0.0.0.0:2024            0.0.0.0:*               LISTEN      -                   \n";

// Each ss row gives one record per listening socket. The port is split off at the final colon, so
// [::1]:3306 yields [::1] and 3306. Scope suffixes like %lo, brackets and "*" are kept in the
// address. Where two processes share a socket, only the first one listed in users:((...)) is
// recorded, here pid 31357.
TEST(PortParser, ReadsSsWithScopedIpv6AndSharedSockets) {
    const std::vector<PortInfo> expected = {
        {53, "nginx", 31357, "127.0.0.53%lo"}, {80, "nginx", 31357, "0.0.0.0"}, {22, "nginx", 31357, "*"},
        {80, "nginx", 31357, "[::]"},          {3306, "nginx", 31357, "[::1]"},
    };
    // Records come out in input order, and the header row produces none.
    EXPECT_EQ(parse_ports(kSs), expected);
}

TEST(PortParser, WithoutOwnersTheProcessIsUnknown) {
    // With no users:(( column, the process falls back to "unknown" and the pid to 0.
    const std::vector<PortInfo> expected = {{53, "unknown", 0, "127.0.0.53%lo"}, {3306, "unknown", 0, "[::1]"}};
    EXPECT_EQ(parse_ports(kSsUnprivileged), expected);
}

// netstat addresses carry no brackets, so splitting at the final colon turns :::22 into "::" and
// 22. The PID/Program column is not read: 30633/python3 and "-" both give "unknown" and 0. The
// first line is taken as the header and yields no record.
TEST(PortParser, ReadsTheNetstatFallback) {
    const std::vector<PortInfo> expected = {
        {53, "unknown", 0, "127.0.0.53"}, {80, "unknown", 0, "0.0.0.0"},   {22, "unknown", 0, "::"},
        {3306, "unknown", 0, "::1"},      {2024, "unknown", 0, "0.0.0.0"},
    };
    EXPECT_EQ(parse_ports(kNetstat), expected);
}

// Each line follows a two-word header because the first non-empty line is always dropped as the
// header.
TEST(PortParser, EndpointsAndOwners) {
    struct Case {
        const char* label;
        std::string line;  // follows a header line
        std::vector<PortInfo> expected;
    };
    // With no colon, the endpoint loses its first character, so x8080 gives port 8080 and an empty
    // address. Port 0 and ports above 65535 give no record. A pid that is not a number becomes 0.
    // An unclosed quote makes the name run to the end of the line. At least five tokens are needed
    // for a record.
    const std::vector<Case> cases = {
        {"endpoint without a colon: the first character is dropped",
         "LISTEN 0 128 x8080 * users:((\"a\",pid=1,fd=3))",
         {{8080, "a", 1, ""}}},
        {"port 0 gives no record", "LISTEN 0 128 0.0.0.0:0 0.0.0.0:* users:((\"a\",pid=1,fd=3))", {}},
        {"port beyond 16 bits gives no record", "LISTEN 0 128 0.0.0.0:70000 0.0.0.0:*", {}},
        {"pid text that is not a number", "LISTEN 0 128 :1 * users:((\"a\",pid=x,fd=3))", {{1, "a", 0, ""}}},
        {"one quote: the name runs to the end", "LISTEN 0 128 h:2 * users:((\"half", {{2, "half", 0, "h"}}},
        {"four tokens are too few", "LISTEN 0 128 0.0.0.0:22", {}},
    };
    // The trailing newline matches real command output.
    for (const auto& c : cases) EXPECT_EQ(parse_ports("State Local\n" + c.line + "\n"), c.expected) << c.label;
}

TEST(PortParser, OnlyTheFirstNonEmptyLineIsTheHeader) {
    // The blank lines are skipped, so the LISTEN row itself becomes the header and nothing is
    // returned. Empty input also gives an empty list.
    EXPECT_EQ(parse_ports("\n\nLISTEN 0 128 0.0.0.0:22 0.0.0.0:*\n"), std::vector<PortInfo>{});
    EXPECT_EQ(parse_ports(""), std::vector<PortInfo>{});
}

TEST(PortParser, RecordKeysInOrder) {
    // PortInfo holds only four values; to_json adds the constant protocol "TCP" and state
    // "LISTEN". dump() is compared as exact text, so the key order is part of the contract.
    EXPECT_EQ(to_json(PortInfo{22, "sshd", 812, "0.0.0.0"}).dump(),
              R"({"port":22,"protocol":"TCP","process":"sshd","pid":812,"state":"LISTEN","address":"0.0.0.0"})");
}

}  // namespace
}  // namespace kovrane::inspect

// systemctl list-units lines into service records.
#include <gtest/gtest.h>

#include "inspect/service_parser.hpp"

namespace kovrane::inspect {
namespace {

// "systemctl list-units --type=service --all --no-pager --no-legend" as systemd
// 252 (Debian 12) prints it into a pipe: two leading columns for the bullet,
// which is "●" for failed or missing units.
constexpr char kDebian[] =
    "  apparmor.service                       loaded    active   exited  Load AppArmor profiles\n"
    "● apache2.service                        loaded    failed   failed  The Apache HTTP Server\n"
    "  apt-daily.service                      loaded    inactive dead    Daily apt download activities\n"
    "● auditd.service                         not-found inactive dead    auditd.service\n"
    "  cron.service                           loaded    active   running Regular background program processing daemon\n"
    "  systemd-fsck@dev-disk-by\\x2duuid-6C4A\\x2d1B2F.service loaded active exited File System Check on /dev/disk/by-uuid/6C4A-1B2F\n";

// Ubuntu 22.04 (systemd 249), same layout.
constexpr char kUbuntu[] =
    "  snapd.service                          loaded    active   running Snap Daemon\n"
    "● snapd.failure.service                  loaded    inactive dead    Failure handling of the snapd snap\n"
    "  ssh.service                            loaded    active   running OpenBSD Secure Shell server\n"
    "  systemd-resolved.service               loaded    active   running Network Name Resolution\n";

// Bullets are dropped and each unit loses its .service suffix. The status is the column after
// loaded or not-found, the next column is skipped and the rest becomes the description. auditd
// shows that a not-found unit is still listed.
TEST(ServiceParser, ReadsDebianListingWithBullets) {
    const auto services = parse_services(kDebian);
    ASSERT_EQ(services.size(), 6u);
    EXPECT_EQ(services[0], (ServiceInfo{"apparmor", "active", "Load AppArmor profiles"}));
    EXPECT_EQ(services[1], (ServiceInfo{"apache2", "failed", "The Apache HTTP Server"}));
    EXPECT_EQ(services[3], (ServiceInfo{"auditd", "inactive", "auditd.service"}));
    EXPECT_EQ(services[4].description, "Regular background program processing daemon");
    // Backslash escapes in the unit name are kept exactly as written.
    EXPECT_EQ(services[5].name, "systemd-fsck@dev-disk-by\\x2duuid-6C4A\\x2d1B2F");
}

TEST(ServiceParser, ReadsUbuntuListing) {
    const auto services = parse_services(kUbuntu);
    ASSERT_EQ(services.size(), 4u);
    // Only .service is cut, so the inner dot of snapd.failure remains.
    EXPECT_EQ(services[1], (ServiceInfo{"snapd.failure", "inactive", "Failure handling of the snapd snap"}));
    EXPECT_EQ(services[2], (ServiceInfo{"ssh", "active", "OpenBSD Secure Shell server"}));
}

// A line needs four tokens once a leading bullet token is removed; a shorter line produces no
// record. The description is the remaining tokens joined by single spaces, or empty when none
// remain.
TEST(ServiceParser, UnitNamesAndShortLines) {
    struct Case {
        const char* label;
        const char* output;
        std::vector<ServiceInfo> expected;
    };
    const std::vector<Case> cases = {
        {"exactly four tokens: empty description", "nginx.service loaded active running\n", {{"nginx", "active", ""}}},
        {"bullet stuck to the unit", "●nginx.service loaded active running web\n", {{"nginx", "active", "web"}}},
        {"a token of several bullets is dropped", "●● x.service loaded failed failed X\n", {{"x", "failed", "X"}}},
        {"every .service goes", "a.service.service loaded active running A\n", {{"a", "active", "A"}}},
        {"three tokens after the bullet are too few", "● x.service loaded failed\n", {}},
        {"description spacing is normalised",
         "a.service loaded active running  Two   words \n",
         {{"a", "active", "Two words"}}},
        {"nothing listed", "", {}},
    };
    // The label names the failing case, since every case shares this one assertion line.
    for (const auto& c : cases) EXPECT_EQ(parse_services(c.output), c.expected) << c.label;
}

// Key order is checked through dump(). enabled, pid and memory, which the listing does not carry,
// are expected as false, null and null.
TEST(ServiceParser, RecordKeysInOrderWithFixedValues) {
    EXPECT_EQ(to_json(ServiceInfo{"cron", "active", "Cron"}).dump(),
              R"({"name":"cron","status":"active","enabled":false,"pid":null,"memory":null,"description":"Cron"})");
}

}  // namespace
}  // namespace kovrane::inspect

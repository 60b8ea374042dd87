// The status script's history sections and apt's list of waiting updates.
#include <gtest/gtest.h>

#include "history/status_sample.hpp"
#include "history/updates.hpp"

namespace {

using namespace kovrane::history;

// The sections as a Debian 12 server printed them (two disks, one with a space in its mount point).
constexpr std::string_view kStatusTail =
    "---SWAP---\n1023406080 52428800\n---CORES---\n4\n---DISKS---\n"
    "5123567616 14985736192 /\n1048576 9437184 /mnt/kvt fill\n---FAILED---\nkvt-broken.service\n"
    "cron.service\n---NET---\n10 20\n";

// Sections begin with ---NAME--- lines, and a disk line keeps the rest of the line after its two
// numbers as the mount, so "/mnt/kvt fill" survives. The percent is first / (first + second):
// 1048576 over 10485760 gives 10, and 5123567616 over 20109303808 gives about 25.48.
TEST(StatusExtras, SwapCoresDisksAndFailedUnits) {
    const StatusExtras extras = parse_status_extras(kStatusTail);
    EXPECT_EQ(extras.swap_total, 1023406080u);
    EXPECT_EQ(extras.swap_used, 52428800u);
    EXPECT_EQ(extras.cores, 4u);
    ASSERT_EQ(extras.disks.size(), 2u);
    EXPECT_EQ(extras.disks[0].mount, "/");
    EXPECT_NEAR(extras.disks[0].percent, 25.48, 0.01);
    EXPECT_EQ(extras.disks[1].mount, "/mnt/kvt fill");
    EXPECT_NEAR(extras.disks[1].percent, 10, 0.01);
    EXPECT_EQ(extras.failed_units, (std::vector<std::string>{"kvt-broken.service", "cron.service"}));
    // An older server without the sections: nothing, no failure.
    const StatusExtras none = parse_status_extras("---CPU---\ncpu 1 2 3 4\n");
    EXPECT_EQ(none.cores, 0u);
    EXPECT_TRUE(none.disks.empty());
}

// The maker keeps the previous counters, so the first sample has no rate. Ten seconds later, by
// the millisecond clock, (21000 − 1000) / 10 gives 2000 and (2500 − 500) / 10 gives 200 per
// second. A counter that went down gives no rate instead of a negative one.
TEST(StatusExtras, NetworkRatesComeFromTheSampleBefore) {
    SampleMaker maker;
    kovrane::inspect::ServerStatus status;
    status.net_rx = 1000;
    status.net_tx = 500;
    EXPECT_FALSE(maker.make("a", 10'000, status, "")[Figure::NetRx]);
    status.net_rx = 21000;
    status.net_tx = 2500;
    const Sample second = maker.make("a", 20'000, status, "");
    EXPECT_EQ(*second[Figure::NetRx], 2000);
    EXPECT_EQ(*second[Figure::NetTx], 200);
    status.net_rx = 5;  // rebooted: counters start over
    EXPECT_FALSE(maker.make("a", 30'000, status, "")[Figure::NetRx]);
}

// A package counts as security when its suite list names a security suite, even within a
// comma-separated list. The "Listing..." header yields no entry, and output marked unsupported
// yields an error instead of an empty list.
TEST(PendingUpdates, SecurityComesFromTheSuiteNames) {
    const std::string_view output =
        "Listing...\n"
        "libssl3/bookworm-security 3.0.11-1~deb12u2 amd64 [upgradable from: 3.0.11-1~deb12u1]\n"
        "openssl/bookworm-security,bookworm-updates 3.0.11-1~deb12u2 amd64 [upgradable from: 3.0.11-1~deb12u1]\n"
        "tzdata/stable-updates 2024a-0+deb12u1 all [upgradable from: 2023c-5+deb12u1]\n";
    const auto updates = parse_pending_updates(output);
    ASSERT_TRUE(updates);
    ASSERT_EQ(updates->size(), 3u);
    EXPECT_EQ((*updates)[0],
              (PendingUpdate{"libssl3", "3.0.11-1~deb12u2", "3.0.11-1~deb12u1", "bookworm-security", true}));
    EXPECT_TRUE((*updates)[1].security);
    EXPECT_FALSE((*updates)[2].security);
    EXPECT_TRUE(parse_pending_updates("Listing...\n")->empty());
    EXPECT_FALSE(parse_pending_updates("---UNSUPPORTED---\n"));
}

}  // namespace

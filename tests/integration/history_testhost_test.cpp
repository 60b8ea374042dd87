// History and alerts on the Debian 12 test server with systemd: a CPU burn, a
// filled disk, a failed unit and a stopped sshd raise their alerts and clear
// them; a newer package in a security suite of the local repository (a
// stand-in for the archive's security suite) shows as a pending security
// update until it is installed. Rule durations and the sampling interval are
// set short by the test, so each alert comes within seconds.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "history/history.hpp"
#include "test_host.hpp"

namespace kovrane::testing {
namespace {

using namespace std::chrono_literals;

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs a shell command as the test server's root and answers its exit status.
int on_host(const std::string& command) {
    return std::system((testhost("TESTHOST_RUN") + " sh -c " + quoted(command) + " >/dev/null 2>&1").c_str());
}

class HistoryTesthostTest : public BridgeTest {
protected:
    void SetUp() override {
        if (!have_testhost()) GTEST_SKIP() << "needs KOVRANE_TESTHOST_ENV (scripts/test.sh starts a test server)";
        state().set_event_sink([this](const std::string& name, const Json& payload) {
            if (name != history::kAlertEvent) return;
            std::lock_guard guard(mutex_);
            events_.push_back(payload);
            arrived_.notify_all();
        });
    }

    void TearDown() override { state().set_event_sink(nullptr); }

    Json ok(const std::string& name, const Json& args) {
        auto answer = call(name, args);
        EXPECT_TRUE(answer) << name << ": " << answer.error();
        return answer.value_or(Json());
    }

    // Waits for an alert change of `kind` (and subject); fails after `limit`.
    Json wait_for(const std::string& change, const std::string& kind, const std::string& subject,
                  std::chrono::seconds limit) {
        std::unique_lock lock(mutex_);
        Json found;
        const bool seen = arrived_.wait_for(lock, limit, [&] {
            for (const Json& event : events_) {
                if (event["change"] == change && event["alert"]["kind"] == kind &&
                    (subject.empty() || event["alert"]["subject"] == subject)) {
                    found = event["alert"];
                    return true;
                }
            }
            return false;
        });
        EXPECT_TRUE(seen) << "no '" << change << "' alert of kind " << kind << " " << subject << " within "
                          << limit.count() << " s";
        return found;
    }

    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<Json> events_;
};

constexpr std::int64_t kInterval = 2;

// The longest a raise may take: the rule's duration plus one interval, and
// the round's own run on a loaded machine.
std::chrono::seconds within(std::int64_t duration) { return std::chrono::seconds(duration + kInterval + 20); }

std::int64_t unix_now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

TEST_F(HistoryTesthostTest, CpuBurnRaisesAndClears) {
    connect(testhost_server("burn"));
    ok("history_settings_set", {{"settings", {{"interval", kInterval}}}});
    ok("alert_rule_save", {{"rule", {{"kind", "cpu"}, {"serverId", "burn"}, {"threshold", 90}, {"duration", 4}}}});
    // The test server's CPU figures are the machine's own (a container shares
    // /proc/stat): how busy the machine is before the burn decides whether the
    // clearing can be seen at all. A connection's first sample is the share
    // since the machine booted, so it does not count.
    const std::int64_t from = unix_now();
    double before = 0;
    int seen = 0;
    Json series;
    for (int i = 0; i < 120 && seen < 3; ++i) {
        std::this_thread::sleep_for(1s);
        seen = 0;
        before = 0;
        series = ok("history_query", {{"serverId", "burn"}, {"figure", "cpu"}, {"from", from}, {"to", unix_now()}});
        for (const Json& point : series["points"]) {
            if (point[2].is_null()) continue;
            if (++seen > 1) before = std::max(before, point[2].get<double>());
        }
    }
    ASSERT_GE(seen, 3) << "no samples of the server: " << series.dump();

    ASSERT_EQ(on_host("for i in $(seq $(nproc)); do timeout 120 sh -c 'while :; do :; done' & done"), 0);
    wait_for("raised", "cpu", "", within(4));
    on_host("pkill -f 'while :; do :; done'");
    if (before >= 70)
        GTEST_SKIP() << "the machine itself was " << before << " % busy before the burn: its clearing cannot be told";
    wait_for("cleared", "cpu", "", 120s);
}

TEST_F(HistoryTesthostTest, FullDiskFailedUnitAndStoppedSshdRaiseAndClear) {
    // A second sshd of the test server's own, on a port of this test: stopping
    // it cuts this test's connection and no other test's.
    constexpr int kPort = 2222;
    const std::string pid_file = "/run/kvt-history-sshd.pid";
    // sshd goes to the background before it listens: the start waits for the port.
    const std::string start_sshd = "/usr/sbin/sshd -p " + std::to_string(kPort) + " -o PidFile=" + pid_file +
                                   " && for i in $(seq 300); do ss -Hltn 'sport = :" + std::to_string(kPort) +
                                   "' | grep -q . && exit 0; sleep 0.1; done; exit 1";
    // Each connection's processes form a session of their own under the listener.
    const std::string stop_sshd = "listener=$(cat " + pid_file +
                                  "); for session in $(pgrep -P $listener); do "
                                  "pkill -s $session; done; kill $listener; "
                                  "while kill -0 $listener 2>/dev/null; do sleep 0.1; done; rm -f " +
                                  pid_file;
    // What an earlier run that failed half-way left behind.
    on_host(
        "umount /mnt/kvt-fill /var/lib/docker/containers/kvt/mounts/shm; rm -rf /mnt/kvt-fill /var/lib/docker; "
        "systemctl reset-failed kvt-hist-broken.service; [ ! -f " +
        pid_file + " ] || { " + stop_sshd + "; }");
    ASSERT_EQ(on_host(start_sshd), 0);
    const Json config = server("hist", testhost("SUDO_USER"), password_auth(testhost("SUDO_PASSWORD")),
                               root("SudoSame"), testhost("SSHD_HOST"), kPort);
    connect(config);
    ok("history_settings_set", {{"settings", {{"interval", kInterval}}}});
    for (const Json& rule : {Json{{"kind", "disk"}, {"subject", "/mnt/kvt-fill"}, {"threshold", 90}, {"duration", 4}},
                             Json{{"kind", "unit_failed"}, {"subject", "kvt-hist-broken.service"}},
                             Json{{"kind", "unreachable"}, {"duration", 4}}}) {
        Json scoped = rule;
        scoped["serverId"] = "hist";
        ok("alert_rule_save", {{"rule", scoped}});
    }

    // A small file system filled past the threshold, beside a container's own
    // mount, which is not a disk of the server's (a new path per container).
    const std::string container_shm = "/var/lib/docker/containers/kvt/mounts/shm";
    ASSERT_EQ(on_host("mkdir -p " + container_shm + " && mount -t tmpfs -o size=1m shm " + container_shm), 0);
    ASSERT_EQ(on_host("mkdir -p /mnt/kvt-fill && mount -t tmpfs -o size=4m tmpfs /mnt/kvt-fill && "
                      "dd if=/dev/zero of=/mnt/kvt-fill/blob bs=64k count=62"),
              0);
    const Json disk = wait_for("raised", "disk", "/mnt/kvt-fill", within(4));
    EXPECT_GE(disk.value("value", 0.0), 90);
    on_host("umount " + container_shm + "; rm -rf /var/lib/docker");
    const Json servers = ok("history_servers", Json::object());
    const auto hist = std::ranges::find_if(servers, [](const Json& entry) { return entry["serverId"] == "hist"; });
    ASSERT_NE(hist, servers.end()) << servers.dump();
    const Json& figures = (*hist)["figures"];
    EXPECT_NE(std::ranges::find(figures, Json("disk:/mnt/kvt-fill")), figures.end()) << figures.dump();
    EXPECT_EQ(std::ranges::find(figures, Json("disk:" + container_shm)), figures.end()) << figures.dump();
    on_host("rm -f /mnt/kvt-fill/blob");
    wait_for("cleared", "disk", "/mnt/kvt-fill", within(0));
    on_host("umount /mnt/kvt-fill; rmdir /mnt/kvt-fill");

    // A unit that fails.
    on_host("systemd-run --unit=kvt-hist-broken --service-type=oneshot /bin/false");
    wait_for("raised", "unit_failed", "kvt-hist-broken.service", within(0));
    on_host("systemctl reset-failed kvt-hist-broken.service");
    wait_for("cleared", "unit_failed", "kvt-hist-broken.service", within(0));

    // The sshd stopped, its sessions with it: unreachable until it is back.
    ASSERT_EQ(on_host(stop_sshd), 0);
    wait_for("raised", "unreachable", "", within(4));
    ASSERT_EQ(on_host(start_sshd), 0);
    wait_for("cleared", "unreachable", "", 60s);
    on_host(stop_sshd);

    // The alerts are listed, the last minutes are charted, with the stretch
    // while the server could not be reached as a gap.
    EXPECT_EQ(ok("alerts_list", {{"serverId", "hist"}}).size(), 3u);
    const std::int64_t now = unix_now();
    const Json series =
        ok("history_query", {{"serverId", "hist"}, {"figure", "cpu"}, {"from", now - 600}, {"to", now}});
    EXPECT_GT(series["points"].size(), 5u);
    bool gap = false;
    for (const Json& point : series["points"]) gap = gap || point[2].is_null();
    EXPECT_TRUE(gap) << series.dump();
}

TEST_F(HistoryTesthostTest, SecurityUpdateIsPendingUntilInstalled) {
    const std::string services = "bash " + std::string(KOVRANE_SOURCE_DIR) + "/tests/testhost/services.sh " +
                                 testhost("SSHD_DIR") + " http >/dev/null";
    ASSERT_EQ(std::system(services.c_str()), 0);
    // kvt-lib 1.0 from the main repository, 1.1 in a suite named like the archive's security suite.
    ASSERT_EQ(on_host("apt-get update -q && apt-get install -y -q kvt-lib=1.0"), 0);
    const std::string repo = testhost("SSHD_DIR") + "/services/www/kvt-security";
    const std::string build =
        "set -e; out=" + repo +
        "; root=$(mktemp -d); trap 'rm -rf \"$root\"' EXIT; mkdir -p \"$out\" \"$root/DEBIAN\"; "
        "printf 'Package: kvt-lib\\nVersion: 1.1\\nArchitecture: all\\nMaintainer: Kovrane tests <tests@kovrane.test>\\n"
        "Description: Kovrane test package kvt-lib\\n A security fix.\\n' >\"$root/DEBIAN/control\"; "
        "dpkg-deb --root-owner-group -Zgzip --build \"$root\" \"$out/kvt-lib_1.1_all.deb\" >/dev/null; "
        "cd \"$out\" && apt-ftparchive packages . >Packages && "
        "apt-ftparchive -o APT::FTPArchive::Release::Suite=bookworm-security release . >Release";
    ASSERT_EQ(std::system(("bash -c " + quoted(build)).c_str()), 0);
    const std::string source = "/etc/apt/sources.list.d/kvt-security.list";
    ASSERT_EQ(on_host("echo 'deb [trusted=yes] http://repo.kovrane.test:8780/kvt-security ./' >" + source +
                      " && apt-get update -q"),
              0);

    const Json config = testhost_server("upd");
    connect(config);
    const Json before = ok("pending_updates_check", {{"serverId", "upd"}});
    EXPECT_EQ(before["error"], "");
    bool listed = false;
    for (const Json& entry : before["packages"])
        listed = listed || (entry["package"] == "kvt-lib" && entry["version"] == "1.1" && entry["security"] == true);
    EXPECT_TRUE(listed) << before.dump();
    EXPECT_GE(before["security"].get<int>(), 1);

    ASSERT_EQ(on_host("apt-get install -y -q kvt-lib=1.1"), 0);
    const Json after = ok("pending_updates_check", {{"serverId", "upd"}});
    EXPECT_EQ(after["security"].get<int>(), before["security"].get<int>() - 1) << after.dump();
    EXPECT_EQ(after["total"].get<int>(), before["total"].get<int>() - 1);
    EXPECT_EQ(ok("pending_updates_get", {{"serverId", "upd"}})["total"], after["total"]);

    on_host("apt-get purge -y -q kvt-lib; rm -f " + source + "; apt-get update -q");
    std::system(("rm -rf " + quoted(repo)).c_str());
}

}  // namespace
}  // namespace kovrane::testing

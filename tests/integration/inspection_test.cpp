// The inspection commands against the real test sshd.
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "test_sshd.hpp"

namespace kovrane::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Helpers that build server configs and unwrap answers for the inspection commands, which all take
// only a serverId.
class InspectionTest : public BridgeTest {
protected:
    // Logs in as the password user with root method None, so commands needing root are refused on
    // it.
    Json pass_server(const std::string& id) {
        return server(id, env("PASS_USER"), password_auth(env("PASS_PASSWORD")), root("None"));
    }
    // The password-less sudo user with SudoSame gives a root method for get_ports.
    Json sudo_server(const std::string& id) {
        return server(id, env("NOPW_USER"), password_auth(env("NOPW_PASSWORD")), root("SudoSame"));
    }
    // A failed call is recorded as a test failure, and a null Json is returned so later checks
    // fail instead of throwing.
    Json answer(const std::string& name, const std::string& id) {
        auto result = call(name, {{"serverId", id}});
        EXPECT_TRUE(result.has_value()) << name << ": " << result.error();
        return result.value_or(Json());
    }
};

// Returns an empty string when the file cannot be opened or is empty.
std::string first_line_of(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// /proc/meminfo counts in KiB despite its "kB" label. For example, 24731344 kB becomes 24731344 ×
// 1024 = 25324896256 bytes.
std::uint64_t mem_total_bytes() {
    std::istringstream line(first_line_of("/proc/meminfo"));  // "MemTotal:  24731344 kB"
    std::string label;
    std::uint64_t kib = 0;
    line >> label >> kib;
    return kib * 1024;
}

TEST_F(InspectionTest, StatusDescribesThisHost) {
    connect(pass_server("s"));
    const Json status = answer("get_server_status", "s");

    std::vector<std::string> keys;
    for (const auto& item : status.items()) keys.push_back(item.key());
    // The status object keeps its keys in this exact order, so reordering, renaming or adding a
    // field fails here.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "online", "cpu_percent", "memory_used", "memory_total", "disk_used",
                                              "disk_total", "uptime", "load_avg", "os_info", "hostname", "kernel",
                                              "net_rx", "net_tx", "disk_available"}));
    EXPECT_EQ(status["id"], "s");
    EXPECT_EQ(status["online"], true);

    // The sshd shares this machine's kernel, memory and host name.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    utsname names{};
    ::uname(&names);
    EXPECT_EQ(status["hostname"], host);
    EXPECT_EQ(status["kernel"], names.release);
    // This must match byte for byte because the sshd reads the same /proc/meminfo as this test.
    EXPECT_EQ(status["memory_total"].get<std::uint64_t>(), mem_total_bytes());
    EXPECT_GT(status["memory_used"].get<std::uint64_t>(), 0u);
    EXPECT_LT(status["memory_used"].get<std::uint64_t>(), status["memory_total"].get<std::uint64_t>());
    EXPECT_GT(status["disk_total"].get<std::uint64_t>(), status["disk_used"].get<std::uint64_t>());
    EXPECT_GT(status["disk_used"].get<std::uint64_t>(), 0u);
    EXPECT_THAT(status["uptime"].get<std::string>(), StartsWith("up "));
    EXPECT_THAT(status["os_info"].get<std::string>(), HasSubstr("Debian"));
    ASSERT_EQ(status["load_avg"].size(), 3u);
    for (const Json& load : status["load_avg"]) EXPECT_TRUE(load.is_number_float()) << load;
    EXPECT_GE(status["cpu_percent"].get<double>(), 0.0);
    EXPECT_LE(status["cpu_percent"].get<double>(), 100.0);
    // df's view: what ordinary users may still fill, the reserved blocks left out.
    EXPECT_GT(status["disk_available"].get<std::uint64_t>(), 0u);
    // Reserved blocks count as neither used nor available, so the sum may fall short of the total
    // but never exceed it.
    EXPECT_LE(status["disk_available"].get<std::uint64_t>() + status["disk_used"].get<std::uint64_t>(),
              status["disk_total"].get<std::uint64_t>());

    // The second snapshot's CPU share is measured since the first one.
    const Json again = answer("get_server_status", "s");
    EXPECT_GE(again["cpu_percent"].get<double>(), 0.0);
    EXPECT_LE(again["cpu_percent"].get<double>(), 100.0);
}

TEST_F(InspectionTest, ProcessesIncludeABusyProcessWeStarted) {
    connect(pass_server("s"));
    // A busy loop ranks high in a list sorted by CPU share; timeout ends it
    // in any case, and the kill below ends it early.
    const std::string marker = "kovrane-busy-" + std::to_string(::getpid());
    // `echo $!` prints the pid of the backgrounded timeout. The one-second sleep lets the loop
    // gather CPU time before the listing.
    const Json started =
        run("s", "nohup timeout 60 sh -c 'while :; do :; done' " + marker + " >/dev/null 2>&1 & echo $!; sleep 1");
    const std::string timeout_pid =
        started["stdout"].get<std::string>().substr(0, started["stdout"].get<std::string>().find('\n'));

    const Json processes = answer("get_processes", "s");
    // The kill comes before any assertion, so a failing check does not leave the loop running
    // until timeout ends it.
    run("s", "kill " + timeout_pid);

    ASSERT_TRUE(processes.is_array());
    EXPECT_LE(processes.size(), 50u);
    const Json* busy = nullptr;
    // The timeout wrapping it carries the marker too (and shows when few processes are busy).
    for (const Json& process : processes) {
        const std::string command = process["command"].get<std::string>();
        // Requiring "sh -c" picks the looping shell rather than the timeout wrapper, whose command
        // line also contains the marker.
        if (command.starts_with("sh -c") && command.find(marker) != std::string::npos) busy = &process;
    }
    ASSERT_NE(busy, nullptr) << processes.dump(1);
    EXPECT_EQ((*busy)["command"], "sh -c while :; do :; done " + marker);
    EXPECT_EQ((*busy)["user"], env("PASS_USER"));
    EXPECT_GT((*busy)["pid"].get<std::uint32_t>(), 0u);
    EXPECT_GT((*busy)["cpu"].get<double>(), 0.0);
    EXPECT_GT((*busy)["mem_bytes"].get<std::uint64_t>(), 0u);
    // A multiple of 1024 shows the memory figure is read in KiB and scaled to bytes.
    EXPECT_EQ((*busy)["mem_bytes"].get<std::uint64_t>() % 1024, 0u);
    // Every process entry has seven fields; the first entry is checked.
    EXPECT_EQ(processes[0].size(), 7u);
}

TEST_F(InspectionTest, DisksIncludeTheRootFilesystem) {
    connect(pass_server("s"));
    const Json disks = answer("get_disks", "s");
    const Json* root_fs = nullptr;
    for (const Json& disk : disks) {
        // Memory-backed tmpfs mounts must be left out of the disk list.
        EXPECT_NE(disk["filesystem"], "tmpfs");
        if (disk["mount_point"] == "/") root_fs = &disk;
    }
    ASSERT_NE(root_fs, nullptr) << disks.dump(1);
    EXPECT_GT((*root_fs)["total"].get<std::uint64_t>(), (*root_fs)["used"].get<std::uint64_t>());
    EXPECT_GT((*root_fs)["available"].get<std::uint64_t>(), 0u);
    EXPECT_GT((*root_fs)["percent"].get<double>(), 0.0);
}

TEST_F(InspectionTest, PortsNameTheSshdAsRoot) {
    connect(sudo_server("s"));
    const Json ports = answer("get_ports", "s");
    // The pid and listening address come from the test sshd's own environment, so the entry must
    // match the real listener exactly.
    const Json expected = {{"port", sshd_port()}, {"protocol", "TCP"},
                           {"process", "sshd"},   {"pid", std::stoul(env("SSHD_PID"))},
                           {"state", "LISTEN"},   {"address", env("SSHD_HOST")}};
    EXPECT_NE(std::find(ports.begin(), ports.end(), expected), ports.end()) << ports.dump(1);
}

// This machine runs no systemd, so the listing is empty here; the command
// still runs and answers an array.
TEST_F(InspectionTest, ServicesAnswerAList) {
    connect(pass_server("s"));
    const Json services = answer("get_services", "s");
    ASSERT_TRUE(services.is_array());
    for (const Json& service : services) {
        // With an empty list this loop checks nothing. Any entry that did appear must show as
        // disabled and without a pid.
        EXPECT_EQ(service["enabled"], false);
        EXPECT_TRUE(service["pid"].is_null());
    }
}

TEST_F(InspectionTest, FailuresAreTheConnectionAndRootErrors) {
    // Each of the five commands fails the same way for a server id that was never connected.
    for (const char* name : {"get_server_status", "get_processes", "get_services", "get_disks", "get_ports"}) {
        auto result = call(name, {{"serverId", "nowhere"}});
        ASSERT_FALSE(result.has_value()) << name;
        EXPECT_EQ(result.error(), "서버에 연결되어 있지 않습니다") << name;
    }
    connect(pass_server("plain"));
    // get_ports needs a root method, so on a server with root method None it fails with the root
    // error rather than running.
    auto ports = call("get_ports", {{"serverId", "plain"}});
    ASSERT_FALSE(ports.has_value());
    EXPECT_EQ(ports.error(), "Root 권한이 설정되지 않았습니다");
    // The other four run as the login user and need no root method.
    EXPECT_TRUE(call("get_disks", {{"serverId", "plain"}}).has_value());
}

}  // namespace
}  // namespace kovrane::testing

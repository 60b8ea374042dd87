// Service actions, signals, package installation and listing against the test sshd.
#include <array>
#include <cstdio>

#include "handlers/admin_texts.hpp"
#include "manager/ssh_manager.hpp"
#include "test_sshd.hpp"

namespace kovrane::testing {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

class AdminTest : public BridgeTest {
protected:
    void connect_root(const std::string& id) {
        connect(server(id, env("NOPW_USER"), password_auth(env("NOPW_PASSWORD")), root("SudoSame")));
    }
    std::string error_of(const std::string& name, const Json& args) {
        auto answer = call(name, args);
        EXPECT_FALSE(answer.has_value()) << name << ": " << answer.value_or(Json()).dump();
        return answer ? std::string() : answer.error();
    }
};

// Local command output, for comparing with what the server (the same host) says.
std::string local_output(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    std::array<char, 4096> buffer{};
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
    ::pclose(pipe);
    return out;
}

TEST_F(AdminTest, InputChecksComeBeforeTheServerIsLookedUp) {
    struct Case {
        std::string command;
        Json args;
        std::string error;
    };
    // "nope" is not connected: a check's message shows the check ran first.
    const std::vector<Case> cases = {
        {"service_action",
         {{"serverId", "nope"}, {"serviceName", "nginx"}, {"action", "Start"}},
         handlers::admin::kInvalidAction},
        {"service_action",
         {{"serverId", "nope"}, {"serviceName", "a;b"}, {"action", "start"}},
         handlers::admin::kInvalidServiceName},
        {"service_action",
         {{"serverId", "nope"}, {"serviceName", "a b"}, {"action", "stop"}},
         handlers::admin::kInvalidServiceName},
        {"kill_process", {{"serverId", "nope"}, {"pid", 1}, {"signal", "TERM"}}, handlers::admin::kInvalidSignal},
        {"kill_process", {{"serverId", "nope"}, {"pid", 1}, {"signal", "-9"}}, handlers::admin::kInvalidSignal},
        {"install_package", {{"serverId", "nope"}, {"packageName", "vim&id"}}, handlers::admin::kInvalidPackageName},
        {"install_package", {{"serverId", "nope"}, {"packageName", "vim git"}}, handlers::admin::kInvalidPackageName},
        // Valid input: now the missing connection is what fails.
        {"service_action",
         {{"serverId", "nope"}, {"serviceName", "php8.3-fpm"}, {"action", "status"}},
         manager::kNotConnected},
        {"kill_process", {{"serverId", "nope"}, {"pid", 1}, {"signal", "15"}}, manager::kNotConnected},
        {"install_package", {{"serverId", "nope"}, {"packageName", "libstdc++6"}}, manager::kNotConnected},
        {"get_installed_packages", {{"serverId", "nope"}}, manager::kNotConnected},
        // Arguments are read before any check.
        {"kill_process",
         {{"serverId", "nope"}, {"pid", "12"}, {"signal", "9"}},
         "invalid args `pid` for command `kill_process`: invalid type: string \"12\", expected u32"},
        {"kill_process",
         {{"serverId", "nope"}, {"pid", -1}, {"signal", "9"}},
         "invalid args `pid` for command `kill_process`: invalid value: integer `-1`, expected u32"},
        {"service_action",
         {{"serverId", "nope"}, {"serviceName", "nginx"}},
         "invalid args `action` for command `service_action`: command service_action missing required key action"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of(c.command, c.args), c.error) << c.args.dump();
}

TEST_F(AdminTest, RootCommandsNeedARootMethod) {
    connect(server("n", env("PASS_USER"), password_auth(env("PASS_PASSWORD")), root("None")));
    const std::vector<std::pair<std::string, Json>> cases = {
        {"service_action", {{"serverId", "n"}, {"serviceName", "cron"}, {"action", "status"}}},
        {"kill_process", {{"serverId", "n"}, {"pid", 1}, {"signal", "0"}}},
        // Detection runs as the login user; the installation is what needs root.
        {"install_package", {{"serverId", "n"}, {"packageName", "vim"}}},
    };
    for (const auto& [name, args] : cases) EXPECT_EQ(error_of(name, args), "Root 권한이 설정되지 않았습니다") << name;
}

// The signal goes, by number, to a process another connection of the same
// server is waiting for; its exit status shows which signal arrived.
TEST_F(AdminTest, KillProcessSendsTheSignalByNumber) {
    connect_root("waiter");
    connect_root("killer");
    for (const std::string signal : {"9", "15"}) {
        const std::string pid_file = "/tmp/kovrane-admin-kill-" + std::to_string(::getpid()) + "-" + signal;
        auto waiting = start(
            "exec_command",
            {{"serverId", "waiter"}, {"command", "sleep 300 & echo $! > " + pid_file + "; wait $!; echo status=$?"}});
        // The server waits for the pid file; the test itself never sleeps.
        Json pid_text = run("killer", "for i in $(seq 100); do [ -s " + pid_file +
                                          " ] && break; sleep 0.1; done; cat " + pid_file + "; rm -f " + pid_file);
        const auto pid = static_cast<std::uint32_t>(std::stoul(pid_text["stdout"].get<std::string>()));

        auto killed = call("kill_process", {{"serverId", "killer"}, {"pid", pid}, {"signal", signal}});
        ASSERT_TRUE(killed.has_value()) << killed.error();
        EXPECT_EQ((*killed)["exit_code"], 0) << signal;
        EXPECT_EQ((*killed)["stdout"], "") << signal;

        auto waited = waiting.get();
        ASSERT_TRUE(waited.has_value()) << waited.error();
        // bash may report the signal ("... Killed sleep 300") before the status line.
        EXPECT_THAT((*waited)["stdout"].get<std::string>(),
                    EndsWith("status=" + std::to_string(128 + std::stoi(signal)) + "\n"));
    }
}

TEST_F(AdminTest, FailuresOnTheServerAreResultsNotErrors) {
    connect_root("r");
    // pid 4194304 is above Linux's largest pid, so no such process can exist.
    auto gone = call("kill_process", {{"serverId", "r"}, {"pid", 4194304}, {"signal", "15"}});
    ASSERT_TRUE(gone.has_value()) << gone.error();
    EXPECT_NE((*gone)["exit_code"], 0);
    EXPECT_THAT((*gone)["stdout"].get<std::string>(), HasSubstr("No such process"));

    // This machine runs no systemd: systemctl runs as root and says so.
    auto status = call("service_action", {{"serverId", "r"}, {"serviceName", "getty@tty1"}, {"action", "status"}});
    ASSERT_TRUE(status.has_value()) << status.error();
    EXPECT_NE((*status)["exit_code"], 0);
    EXPECT_NE((*status)["stdout"], "");

    // apt is found and runs as root; the package does not exist, so nothing changes.
    auto install = call("install_package", {{"serverId", "r"}, {"packageName", "kovrane-no-such-package"}});
    ASSERT_TRUE(install.has_value()) << install.error();
    EXPECT_EQ((*install)["exit_code"], 100);
    EXPECT_THAT((*install)["stdout"].get<std::string>(), HasSubstr("Unable to locate package kovrane-no-such-package"));
}

TEST_F(AdminTest, InstalledPackagesAreNameAndVersionLines) {
    connect(server("p", env("PASS_USER"), password_auth(env("PASS_PASSWORD")), root("None")));
    auto listing = call("get_installed_packages", {{"serverId", "p"}});
    ASSERT_TRUE(listing.has_value()) << listing.error();
    ASSERT_TRUE(listing->is_string());
    const std::string text = listing->get<std::string>();
    // The server is this host: its dpkg database is the one the test can read.
    const std::string version = local_output("dpkg-query -W -f='${Version}' openssh-server");
    ASSERT_FALSE(version.empty());
    EXPECT_THAT(text, HasSubstr("\nopenssh-server " + version + "\n"));
    EXPECT_THAT(text.substr(0, text.find('\n')), MatchesRegex("[^ ]+ [^ ]+"));
    EXPECT_EQ(text.find("Desired="), std::string::npos);  // the header lines are cut
}

}  // namespace
}  // namespace kovrane::testing

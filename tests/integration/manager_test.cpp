// The connection table: replacement, disconnection while busy, parallel servers.

#include "test_sshd.hpp"

namespace kovrane::testing {
namespace {

class ManagerTest : public BridgeTest {
protected:
    Json pass_server(const std::string& id) {
        return server(id, env("PASS_USER"), password_auth(env("PASS_PASSWORD")), root("None"));
    }
    Json sudo_server(const std::string& id) {
        return server(id, env("NOPW_USER"), password_auth(env("NOPW_PASSWORD")), root("SudoSame"));
    }
};

// Running a command on an unknown id is an error. Disconnecting one is not: it answers null, and
// again on the second call.
TEST_F(ManagerTest, UnknownServerAndRepeatedDisconnect) {
    auto answer = call("exec_command", {{"serverId", "never"}, {"command", "true"}});
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error(), "서버에 연결되어 있지 않습니다");
    EXPECT_EQ(call("disconnect_server", {{"serverId", "never"}}).value(), nullptr);
    EXPECT_EQ(call("disconnect_server", {{"serverId", "never"}}).value(), nullptr);
}

// Connecting under an id already in use replaces the old connection, as whoami shows the second
// user.
TEST_F(ManagerTest, ConnectingAgainReplacesAndAFailedConnectKeepsTheOld) {
    connect(pass_server("s"));
    connect(sudo_server("s"));
    EXPECT_EQ(run("s", "whoami")["stdout"], env("NOPW_USER") + "\n");

    Json broken = pass_server("s");
    // Only the password differs, so the connect fails at authentication.
    broken["auth_method"] = password_auth("wrong");
    EXPECT_FALSE(call("connect_server", {{"config", broken}}).has_value());
    // The failed replacement leaves the previous connection in place and usable.
    EXPECT_EQ(call("is_connected", {{"serverId", "s"}}).value(), true);
    EXPECT_EQ(run("s", "whoami")["stdout"], env("NOPW_USER") + "\n");
}

TEST_F(ManagerTest, TerminalCommandsChooseTheirPathAndMultiKeepsOrder) {
    connect(sudo_server("a"));
    // With useSudo the command goes through the server's SudoSame root method and runs as root.
    auto as_root = call("terminal_exec", {{"serverId", "a"}, {"command", "whoami"}, {"useSudo", true}});
    ASSERT_TRUE(as_root.has_value()) << as_root.error();
    EXPECT_EQ((*as_root)["stdout"], "root\n");

    // The answer keeps the request order and repeats duplicates. Each entry is an [id, {"Ok":
    // result}] or [id, {"Err": message}] pair, and "b" fails because it was never connected.
    auto multi =
        call("terminal_exec_multi", {{"serverIds", {"a", "b", "a"}}, {"command", "whoami"}, {"useSudo", false}});
    ASSERT_TRUE(multi.has_value()) << multi.error();
    const Json user_result = {{"stdout", env("NOPW_USER") + "\n"}, {"stderr", ""}, {"exit_code", 0}};
    EXPECT_EQ(*multi, Json::array({Json::array({"a", {{"Ok", user_result}}}),
                                   Json::array({"b", {{"Err", "서버에 연결되어 있지 않습니다"}}}),
                                   Json::array({"a", {{"Ok", user_result}}})}));
    // An empty id list gives an empty array, not an error.
    EXPECT_EQ(call("terminal_exec_multi", {{"serverIds", Json::array()}, {"command", "x"}, {"useSudo", true}}).value(),
              Json::array());
}

TEST_F(ManagerTest, DifferentServersRunInParallel) {
    connect(pass_server("a"));
    connect(pass_server("b"));
    const std::string flag = "/tmp/kovrane-parallel-" + std::to_string(::getpid());
    // "a" waits for a file that only "b" creates: one at a time, "a" would give up first.
    auto waiting = start("exec_command", {{"serverId", "a"},
                                          {"command", "for i in $(seq 200); do [ -f " + flag +
                                                          " ] && break; sleep 0.1; done; "
                                                          "[ -f " +
                                                          flag + " ] && echo seen || echo missing"}});
    // This must finish while "a" is still polling. If the two servers ran one after the other, "a"
    // would give up after 200 × 0.1 s, about 20 s, and print "missing".
    EXPECT_EQ(run("b", "touch " + flag + " && echo made")["stdout"], "made\n");
    EXPECT_EQ(waiting.get().value()["stdout"], "seen\n");
    run("b", "rm -f " + flag);
}

TEST_F(ManagerTest, DisconnectAnswersAtOnceWhileCommandsRunAndWait) {
    connect(pass_server("s"));
    connect(pass_server("helper"));
    const std::string flag = "/tmp/kovrane-release-" + std::to_string(::getpid());
    // As many commands as the connection has channels, then one that must wait.
    std::vector<std::future<bridge::Answer>> running;
    // Each command writes its own started file, then polls for the flag up to 300 times at 0.1 s,
    // about 30 s.
    for (int i = 0; i < 8; ++i) {
        running.push_back(start("exec_command", {{"serverId", "s"},
                                                 {"command", "touch " + flag + ".started" + std::to_string(i) +
                                                                 "; for i in $(seq 300); do [ -f " + flag +
                                                                 " ] && break; sleep 0.1; done; echo finished"}}));
    }
    // Wait until they really run on the server.
    run("helper",
        "for i in $(seq 100); do [ $(ls " + flag + ".started* 2>/dev/null | wc -l) -ge 8 ] && break; sleep 0.1; done");
    // This ninth command finds no free channel and is still waiting when the disconnect comes.
    auto queued = start("exec_command", {{"serverId", "s"}, {"command", "echo queued"}});

    // Inline commands answer before dispatch returns, though the server is busy.
    EXPECT_EQ(call("disconnect_server", {{"serverId", "s"}}).value(), nullptr);
    // The server reads as disconnected at once, although eight commands are still running on it.
    EXPECT_EQ(call("is_connected", {{"serverId", "s"}}).value(), false);
    // A zero-length wait that times out shows the disconnect did not end the running commands.
    EXPECT_EQ(running[0].wait_for(std::chrono::seconds(0)), std::future_status::timeout);

    // Creating the flag through the other connection releases all eight loops.
    run("helper", "touch " + flag);
    for (auto& command : running) EXPECT_EQ(command.get().value()["stdout"], "finished\n");  // on their own handle
    // The queued command never got a channel before the disconnect, so it fails with the
    // not-connected error instead of running.
    auto never_started = queued.get();
    ASSERT_FALSE(never_started.has_value());
    EXPECT_EQ(never_started.error(), "서버에 연결되어 있지 않습니다");
    // Removes the flag and the eight started files so a later run starts clean.
    run("helper", "rm -f " + flag + " " + flag + ".started*");
}

}  // namespace
}  // namespace kovrane::testing

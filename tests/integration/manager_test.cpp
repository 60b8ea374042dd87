// The connection table and its queues: replacement, disconnection while busy,
// per-server order and parallel servers.
#include <mutex>

#include "test_sshd.hpp"

namespace kovrane::testing {
namespace {

using ::testing::ElementsAre;

class ManagerTest : public BridgeTest {
protected:
    Json pass_server(const std::string& id) {
        return server(id, env("PASS_USER"), password_auth(env("PASS_PASSWORD")), root("None"));
    }
    Json sudo_server(const std::string& id) {
        return server(id, env("NOPW_USER"), password_auth(env("NOPW_PASSWORD")), root("SudoSame"));
    }
};

TEST_F(ManagerTest, UnknownServerAndRepeatedDisconnect) {
    auto answer = call("exec_command", {{"serverId", "never"}, {"command", "true"}});
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error(), "서버에 연결되어 있지 않습니다");
    EXPECT_EQ(call("disconnect_server", {{"serverId", "never"}}).value(), nullptr);
    EXPECT_EQ(call("disconnect_server", {{"serverId", "never"}}).value(), nullptr);
}

TEST_F(ManagerTest, ConnectingAgainReplacesAndAFailedConnectKeepsTheOld) {
    connect(pass_server("s"));
    connect(sudo_server("s"));
    EXPECT_EQ(run("s", "whoami")["stdout"], env("NOPW_USER") + "\n");

    Json broken = pass_server("s");
    broken["auth_method"] = password_auth("wrong");
    EXPECT_FALSE(call("connect_server", {{"config", broken}}).has_value());
    EXPECT_EQ(call("is_connected", {{"serverId", "s"}}).value(), true);
    EXPECT_EQ(run("s", "whoami")["stdout"], env("NOPW_USER") + "\n");
}

TEST_F(ManagerTest, TerminalCommandsChooseTheirPathAndMultiKeepsOrder) {
    connect(sudo_server("a"));
    auto as_root = call("terminal_exec", {{"serverId", "a"}, {"command", "whoami"}, {"useSudo", true}});
    ASSERT_TRUE(as_root.has_value()) << as_root.error();
    EXPECT_EQ((*as_root)["stdout"], "root\n");

    auto multi =
        call("terminal_exec_multi", {{"serverIds", {"a", "b", "a"}}, {"command", "whoami"}, {"useSudo", false}});
    ASSERT_TRUE(multi.has_value()) << multi.error();
    const Json user_result = {{"stdout", env("NOPW_USER") + "\n"}, {"stderr", ""}, {"exit_code", 0}};
    EXPECT_EQ(*multi, Json::array({Json::array({"a", {{"Ok", user_result}}}),
                                   Json::array({"b", {{"Err", "서버에 연결되어 있지 않습니다"}}}),
                                   Json::array({"a", {{"Ok", user_result}}})}));
    EXPECT_EQ(call("terminal_exec_multi", {{"serverIds", Json::array()}, {"command", "x"}, {"useSudo", true}}).value(),
              Json::array());
}

TEST_F(ManagerTest, CommandsForOneServerRunInArrivalOrder) {
    connect(pass_server("s"));
    std::mutex mutex;
    std::vector<int> finished;
    std::vector<std::future<bridge::Answer>> answers;
    for (int i = 0; i < 12; ++i) {
        // Earlier commands sleep longer, so any overtaking would show.
        auto promise = std::make_shared<std::promise<bridge::Answer>>();
        answers.push_back(promise->get_future());
        handlers::dispatch(
            state(), "exec_command",
            {{"serverId", "s"}, {"command", "sleep 0." + std::to_string(12 - i) + "; echo " + std::to_string(i)}},
            [&, i, promise](bridge::Answer answer) {
                {
                    std::lock_guard guard(mutex);
                    finished.push_back(i);
                }
                promise->set_value(std::move(answer));
            });
    }
    for (int i = 0; i < 12; ++i) EXPECT_EQ(answers[i].get().value()["stdout"], std::to_string(i) + "\n");
    EXPECT_THAT(finished, ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11));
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
    EXPECT_EQ(run("b", "touch " + flag + " && echo made")["stdout"], "made\n");
    EXPECT_EQ(waiting.get().value()["stdout"], "seen\n");
    run("b", "rm -f " + flag);
}

TEST_F(ManagerTest, DisconnectAnswersAtOnceWhileACommandRuns) {
    connect(pass_server("s"));
    const std::string flag = "/tmp/kovrane-release-" + std::to_string(::getpid());
    auto running = start("exec_command", {{"serverId", "s"},
                                          {"command", "touch " + flag + ".started; for i in $(seq 300); do [ -f " +
                                                          flag + " ] && break; sleep 0.1; done; echo finished"}});
    auto queued = start("exec_command", {{"serverId", "s"}, {"command", "echo queued"}});

    // Wait until the command really runs on the server.
    connect(pass_server("helper"));
    run("helper", "for i in $(seq 100); do [ -f " + flag + ".started ] && break; sleep 0.1; done");

    // Inline commands answer before dispatch returns, though the server is busy.
    EXPECT_EQ(call("disconnect_server", {{"serverId", "s"}}).value(), nullptr);
    EXPECT_EQ(call("is_connected", {{"serverId", "s"}}).value(), false);
    EXPECT_EQ(running.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

    run("helper", "touch " + flag);
    EXPECT_EQ(running.get().value()["stdout"], "finished\n");  // finished on its own handle
    auto never_started = queued.get();
    ASSERT_FALSE(never_started.has_value());
    EXPECT_EQ(never_started.error(), "서버에 연결되어 있지 않습니다");
    run("helper", "rm -f " + flag + " " + flag + ".started");
}

}  // namespace
}  // namespace kovrane::testing

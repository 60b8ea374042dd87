// kovrane-bridge as a process: JSON lines in, JSON lines out.
#include "bridge_process.hpp"
#include "test_sshd.hpp"

namespace kovrane::testing {
namespace {

class HeadlessTest : public BridgeTest {};

// The bridge answers each line when its command finishes, not in input order. The slow exec (id 1)
// sleeps a second, so the tray query, the malformed line and the unknown command are answered
// before it. Closing stdin then makes the process wait for id 1, write its answer and exit with
// status 0.
TEST_F(HeadlessTest, AnswersOutOfOrderAndDrainsAtEndOfInput) {
    BridgeProcess bridge(data_dir());
    Json config = server("s", env("PASS_USER"), password_auth(env("PASS_PASSWORD")), root("None"));
    bridge.send(Json{{"id", "c"}, {"cmd", "connect_server"}, {"args", {{"config", config}}}}.dump());
    EXPECT_EQ(bridge.receive(), (Json{{"id", "c"}, {"ok", "서버 'test s' 연결 성공"}}));

    bridge.send(R"({"id": 1, "cmd": "exec_command", "args": {"serverId": "s", "command": "sleep 1; echo slow"}})");
    bridge.send(R"({"id": 2, "cmd": "get_close_to_tray", "args": {}})");
    // A line that is not JSON has no id to echo, so its answer carries a null id and an error
    // string.
    bridge.send("not json");
    bridge.send(R"({"id": 3, "cmd": "nope"})");
    EXPECT_EQ(bridge.receive(), (Json{{"id", 2}, {"ok", true}}));
    const Json malformed = bridge.receive();
    EXPECT_TRUE(malformed["id"].is_null());
    EXPECT_TRUE(malformed["err"].is_string());
    EXPECT_EQ(bridge.receive(), (Json{{"id", 3}, {"err", "Command nope not found"}}));

    bridge.close_input();
    EXPECT_EQ(bridge.receive(), (Json{{"id", 1}, {"ok", {{"stdout", "slow\n"}, {"stderr", ""}, {"exit_code", 0}}}}));
    // After the last pending answer the bridge's output ends, which receive reports as null.
    EXPECT_TRUE(bridge.receive().is_null());
    EXPECT_EQ(bridge.wait_exit(), 0);
}

TEST_F(HeadlessTest, HostileLinesAndLongServerListsAreAnsweredWithoutACrash) {
    BridgeProcess bridge(data_dir());
    const int depth = 50000;
    // The args nest 50000 arrays deep. The bridge answers this line with a null id and an error
    // instead of crashing.
    bridge.send(R"({"id": 1, "cmd": "get_close_to_tray", "args": {"deep": )" + std::string(depth, '[') +
                std::string(depth, ']') + "}}");
    const Json refused = bridge.receive();
    EXPECT_TRUE(refused["id"].is_null()) << refused;
    EXPECT_TRUE(refused["err"].is_string()) << refused;

    std::vector<std::string> ids;
    // Ten thousand ids that were never connected: the multi call still answers one [id, {"Err":
    // ...}] pair per id, in order, and the test checks the last one, at index 9999.
    for (int i = 0; i < 10000; ++i) ids.push_back("never-connected-" + std::to_string(i));
    const Json pairs =
        bridge.call("terminal_exec_multi", {{"serverIds", ids}, {"command", "true"}, {"useSudo", false}});
    ASSERT_EQ(pairs["ok"].size(), ids.size()) << pairs.dump().substr(0, 200);
    EXPECT_EQ(pairs["ok"][9999], Json::array({ids[9999], {{"Err", "서버에 연결되어 있지 않습니다"}}}));

    // An ordinary call after both hostile inputs shows the same process still serves requests.
    EXPECT_EQ(bridge.call("get_close_to_tray", Json::object())["ok"], true);
    bridge.close_input();
    EXPECT_EQ(bridge.wait_exit(), 0);
}

}  // namespace
}  // namespace kovrane::testing

// Dispatch by name and argument reading, without any server.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>

#include "bridge/app_state.hpp"
#include "bridge/command_bridge.hpp"
#include "handlers/command_table.hpp"

namespace kovrane::bridge {
namespace {

using handlers::command_table;
using handlers::dispatch;

// The fixture's app state lives under a fixed temporary directory, so dispatch runs with no server
// connected.
class DispatchTest : public ::testing::Test {
protected:
    AppState state{std::filesystem::temp_directory_path() / "kovrane-dispatch-test"};

    // Inline commands and argument errors answer before dispatch returns.
    Answer call_now(const std::string& name, const Json& args) {
        // The callback fills answer only if dispatch answers before it returns. value_or then
        // turns a missing answer into an error, so the test fails with a message instead of
        // throwing.
        std::optional<Answer> answer;
        dispatch(state, name, args, [&](Answer a) { answer = std::move(a); });
        EXPECT_TRUE(answer.has_value()) << name << " did not answer synchronously";
        return answer.value_or(std::unexpected("no answer"));
    }
};

// Names must match exactly: a case change, a trailing space and the empty string all miss, and the
// error embeds the name verbatim.
TEST_F(DispatchTest, UnknownNamesAreRejectedExactly) {
    for (const std::string name : {"exec", "Exec_Command", "exec_command ", ""}) {
        auto answer = call_now(name, Json::object());
        ASSERT_FALSE(answer.has_value());
        EXPECT_EQ(answer.error(), "Command " + name + " not found");
    }
}

// Errors follow "invalid args `key` for command `name`: reason" and name the first key that fails
// in the command's own order, so serverId is reported before a missing command. Inside config, the
// reason names the missing field or the unknown variant, and the auth type must match in case.
TEST_F(DispatchTest, ArgumentErrorsNameTheFirstFailingKey) {
    const Json config = {{"id", "a"},
                         {"name", "n"},
                         {"host", "h"},
                         {"port", 22},
                         {"username", "u"},
                         {"auth_method", {{"type", "Password"}, {"password", "p"}}},
                         {"root_method", {{"type", "None"}}},
                         {"tags", Json::array()},
                         {"timeout", 5},
                         {"keepalive", 0}};
    // Copies of the valid config, each broken in one place, so each error comes from that one
    // change.
    Json no_tags = config;
    no_tags.erase("tags");
    Json lower_case = config;
    lower_case["auth_method"]["type"] = "password";

    struct Case {
        std::string command;
        Json args;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"exec_command",
         {{"command", "ls"}},
         "invalid args `serverId` for command `exec_command`: command exec_command missing required key serverId"},
        {"exec_command", Json::object(),
         "invalid args `serverId` for command `exec_command`: command exec_command missing required key serverId"},
        {"exec_command",
         {{"serverId", 5}, {"command", "ls"}},
         "invalid args `serverId` for command `exec_command`: invalid type: integer `5`, expected a string"},
        {"exec_command",
         {{"serverId", "a"}, {"command", nullptr}},
         "invalid args `command` for command `exec_command`: invalid type: null, expected a string"},
        {"set_close_to_tray",
         {{"enabled", nullptr}},
         "invalid args `enabled` for command `set_close_to_tray`: invalid type: null, expected a boolean"},
        {"terminal_exec",
         {{"serverId", "a"}, {"command", "ls"}, {"useSudo", "true"}},
         "invalid args `useSudo` for command `terminal_exec`: invalid type: string \"true\", expected a boolean"},
        {"terminal_exec_multi",
         {{"serverIds", {"a", 1}}, {"command", "ls"}, {"useSudo", true}},
         "invalid args `serverIds` for command `terminal_exec_multi`: invalid type: integer `1`, expected a string"},
        {"connect_server",
         {{"config", no_tags}},
         "invalid args `config` for command `connect_server`: missing field `tags`"},
        {"test_connection",
         {{"config", lower_case}},
         "invalid args `config` for command `test_connection`: unknown variant `password`, expected one of "
         "`Password`, `KeyFile`, `Both`"},
        {"connect_server",
         {{"config", "a"}},
         "invalid args `config` for command `connect_server`: invalid type: string \"a\", expected struct ServerConfig"},
    };
    // call_now also requires a synchronous answer, so argument errors must come back before any
    // work is queued.
    for (const auto& c : cases) {
        auto answer = call_now(c.command, c.args);
        ASSERT_FALSE(answer.has_value()) << c.args.dump();
        EXPECT_EQ(answer.error(), c.error);
    }
}

// A fresh state reports true. set_close_to_tray answers null and ignores keys it does not read,
// and the next get sees false.
TEST_F(DispatchTest, CloseToTrayIsInlineAndIgnoresExtraKeys) {
    EXPECT_EQ(call_now("get_close_to_tray", Json::object()).value(), true);
    EXPECT_EQ(call_now("set_close_to_tray", {{"enabled", false}, {"extra", 1}}).value(), nullptr);
    EXPECT_EQ(call_now("get_close_to_tray", {{"unused", "x"}}).value(), false);
}

// With no connection, is_connected is false, disconnect_server succeeds as a no-op, and
// exec_sudo_command fails inline with the not-connected message.
TEST_F(DispatchTest, ConnectionQueriesAnswerInline) {
    EXPECT_EQ(call_now("is_connected", {{"serverId", "x"}}).value(), false);
    EXPECT_EQ(call_now("disconnect_server", {{"serverId", "x"}}).value(), nullptr);
    auto answer = call_now("exec_sudo_command", {{"serverId", "x"}, {"command", "id"}});
    EXPECT_EQ(answer.error(), "서버에 연결되어 있지 않습니다");
}

// Every name in the table must be unique, and the connection and execution commands listed below
// must all be present.
TEST_F(DispatchTest, TableListsEachCommandOnce) {
    std::set<std::string> seen;
    for (const Command& command : command_table()) {
        EXPECT_TRUE(seen.insert(std::string(command.name)).second) << command.name;
    }
    for (const char* name : {"connect_server", "test_connection", "exec_command", "exec_sudo_command", "terminal_exec",
                             "terminal_exec_multi", "exec_stream", "stream_stop"})
        EXPECT_TRUE(seen.contains(name)) << name;
}

}  // namespace
}  // namespace kovrane::bridge

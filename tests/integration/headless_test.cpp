// kovrane-bridge as a process: JSON lines in, JSON lines out.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "test_sshd.hpp"

extern char** environ;

namespace kovrane::testing {
namespace {

class BridgeProcess {
public:
    explicit BridgeProcess(const std::filesystem::path& data_dir) {
        int to_child[2], from_child[2];
        EXPECT_EQ(::pipe(to_child), 0);
        EXPECT_EQ(::pipe(from_child), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
        posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
        posix_spawn_file_actions_addclose(&actions, to_child[1]);
        posix_spawn_file_actions_addclose(&actions, from_child[0]);
        std::string dir = data_dir.string();
        char* argv[] = {const_cast<char*>(KOVRANE_BRIDGE_PATH), const_cast<char*>("--data-dir"), dir.data(), nullptr};
        EXPECT_EQ(posix_spawn(&pid_, KOVRANE_BRIDGE_PATH, &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(to_child[0]);
        ::close(from_child[1]);
        input_ = ::fdopen(to_child[1], "w");
        output_ = ::fdopen(from_child[0], "r");
    }
    ~BridgeProcess() {
        close_input();
        if (output_) std::fclose(output_);
        if (pid_ > 0) wait_exit();
    }

    void send(const std::string& line) {
        std::fputs((line + "\n").c_str(), input_);
        std::fflush(input_);
    }
    // Next output line parsed as JSON; null at end of output.
    Json receive() {
        std::string line;
        for (int c; (c = std::fgetc(output_)) != EOF && c != '\n';) line += static_cast<char>(c);
        return line.empty() ? Json() : Json::parse(line);
    }
    void close_input() {
        if (input_) std::fclose(input_);
        input_ = nullptr;
    }
    int wait_exit() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    FILE* input_ = nullptr;
    FILE* output_ = nullptr;
};

class HeadlessTest : public BridgeTest {};

TEST_F(HeadlessTest, AnswersOutOfOrderAndDrainsAtEndOfInput) {
    BridgeProcess bridge(data_dir());
    Json config = server("s", env("PASS_USER"), password_auth(env("PASS_PASSWORD")), root("None"));
    bridge.send(Json{{"id", "c"}, {"cmd", "connect_server"}, {"args", {{"config", config}}}}.dump());
    EXPECT_EQ(bridge.receive(), (Json{{"id", "c"}, {"ok", "서버 'test s' 연결 성공"}}));

    bridge.send(R"({"id": 1, "cmd": "exec_command", "args": {"serverId": "s", "command": "sleep 1; echo slow"}})");
    bridge.send(R"({"id": 2, "cmd": "get_close_to_tray", "args": {}})");
    bridge.send("not json");
    bridge.send(R"({"id": 3, "cmd": "nope"})");
    EXPECT_EQ(bridge.receive(), (Json{{"id", 2}, {"ok", true}}));
    const Json malformed = bridge.receive();
    EXPECT_TRUE(malformed["id"].is_null());
    EXPECT_TRUE(malformed["err"].is_string());
    EXPECT_EQ(bridge.receive(), (Json{{"id", 3}, {"err", "Command nope not found"}}));

    bridge.close_input();
    EXPECT_EQ(bridge.receive(), (Json{{"id", 1}, {"ok", {{"stdout", "slow\n"}, {"stderr", ""}, {"exit_code", 0}}}}));
    EXPECT_TRUE(bridge.receive().is_null());
    EXPECT_EQ(bridge.wait_exit(), 0);
}

}  // namespace
}  // namespace kovrane::testing

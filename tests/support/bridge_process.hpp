/*
 * Runs the bridge executable as a child process and talks to it one JSON object per line, for
 * tests that need a separate process, such as one started under another user. The constructor
 * wires two pipes to the child's stdin and stdout, and `send` and `receive` wrap them in stdio
 * streams. `call` numbers each request and reads lines until one carries that number, skipping any
 * others. The destructor closes stdin first, so the bridge sees end of input, then closes stdout
 * and reaps the child.
 */
#pragma once
// kovrane-bridge as a child process, spoken to in JSON lines.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "util/json.hpp"

extern char** environ;

namespace kovrane::testing {

class BridgeProcess {
public:
    // `launcher` runs the bridge through another program (e.g. to drop privileges).
    explicit BridgeProcess(const std::filesystem::path& data_dir, std::vector<std::string> launcher = {}) {
        // to_child carries requests into the bridge's stdin; from_child carries its output back to
        // this process.
        int to_child[2], from_child[2];
        EXPECT_EQ(::pipe(to_child), 0);
        EXPECT_EQ(::pipe(from_child), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // In the child, the pipe ends become fds 0 and 1, and the parent's ends are closed there,
        // so closing `input_` here is the only writer going away and the bridge sees end of input.
        posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
        posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
        posix_spawn_file_actions_addclose(&actions, to_child[1]);
        posix_spawn_file_actions_addclose(&actions, from_child[0]);
        std::vector<std::string> words = std::move(launcher);
        // Launcher words come first, so with {"setpriv", "--reuid=65534", ...} argv[0] is setpriv
        // and the bridge path, "--data-dir" and the directory follow as its arguments.
        words.insert(words.end(), {KOVRANE_BRIDGE_PATH, "--data-dir", data_dir.string()});
        std::vector<char*> argv;
        for (auto& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        // posix_spawnp looks argv[0] up in PATH, and the child inherits this process's
        // environment.
        EXPECT_EQ(posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(to_child[0]);
        ::close(from_child[1]);
        // The parent keeps only its own pipe ends, wrapped as buffered streams for fputs and
        // fgetc.
        input_ = ::fdopen(to_child[1], "w");
        output_ = ::fdopen(from_child[0], "r");
    }
    // Input is closed before waiting, because the bridge only ends once its stdin is closed;
    // waiting first would block.
    ~BridgeProcess() {
        close_input();
        if (output_) std::fclose(output_);
        if (pid_ > 0) wait_exit();
    }
    BridgeProcess(const BridgeProcess&) = delete;
    BridgeProcess& operator=(const BridgeProcess&) = delete;

    void send(const std::string& line) {
        // The trailing newline frames the request, and the flush pushes it out right away instead
        // of leaving it in the stdio buffer.
        std::fputs((line + "\n").c_str(), input_);
        std::fflush(input_);
    }
    // Next output line parsed as JSON; null at end of output.
    Json receive() {
        std::string line;
        // Reads up to a newline or EOF. EOF with nothing read gives an empty line, which becomes a
        // null Json.
        for (int c; (c = std::fgetc(output_)) != EOF && c != '\n';) line += static_cast<char>(c);
        return line.empty() ? Json() : Json::parse(line);
    }
    // Sends one request and waits for its answer, skipping other lines.
    Json call(const std::string& cmd, const Json& args) {
        // Ids start at 1 and rise with each call, so every answer can be matched to its request.
        const int id = ++next_id_;
        send(Json{{"id", id}, {"cmd", cmd}, {"args", args}}.dump());
        for (;;) {
            Json answer = receive();
            // Lines with another id, such as events, are skipped; a null answer means the output
            // ended and stops the loop.
            if (answer.is_null() || answer["id"] == id) return answer;
        }
    }
    void close_input() {
        if (input_) std::fclose(input_);
        input_ = nullptr;
    }
    // Reaps the child and gives its exit code, or -1 when it did not exit normally, for example
    // when killed by a signal.
    int wait_exit() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    // -1 marks that there is no child left to reap, so the destructor skips waitpid after
    // `wait_exit`.
    pid_t pid_ = -1;
    FILE* input_ = nullptr;
    FILE* output_ = nullptr;
    int next_id_ = 0;
};

}  // namespace kovrane::testing

/*
 * Reads the test sshd's KEY=VALUE env file once and builds the JSON server records the bridge
 * expects. The records combine an auth object and a root method, and host and port default to the
 * test sshd. BridgeTest gives each test its own AppState in a fresh temporary directory. It turns
 * the callback-based `handlers::dispatch` into blocking calls through a promise and future.
 * `connect` and `run` sit on top of `call` for the common connect and exec commands.
 */
#pragma once
// Access to the private test sshd started by tests/sshd/start.sh, and a
// synchronous way to call the command bridge.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <string>

#include "bridge/app_state.hpp"
#include "handlers/command_table.hpp"
#include "util/json.hpp"

namespace kovrane::testing {

// KEY=VALUE lines of the env file named by the variable `var` (empty when
// unset); the value is the rest of the line, taken verbatim.
inline std::map<std::string, std::string> read_env_file(const char* var) {
    // Splits at the first '=', so "PASS=a=b" gives key PASS and value "a=b". Lines without '=' are
    // skipped, and a repeated key keeps its last value.
    std::map<std::string, std::string> parsed;
    const char* path = std::getenv(var);
    if (!path) return parsed;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        const auto equals = line.find('=');
        if (equals != std::string::npos) parsed[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return parsed;
}

inline const std::map<std::string, std::string>& sshd_env() {
    // Read once, on first use; the variable must be set before any test asks for a value.
    static const std::map<std::string, std::string> values = read_env_file("KOVRANE_TEST_SSHD_ENV");
    return values;
}

// A missing key records a non-fatal failure and returns "", so the test goes on with an empty
// value.
inline std::string env(const std::string& key) {
    const auto& values = sshd_env();
    auto found = values.find(key);
    if (found == values.end()) {
        ADD_FAILURE()
            << "test sshd value " << key
            << " missing: start tests/sshd/start.sh and set KOVRANE_TEST_SSHD_ENV (scripts/test.sh does both)";
        return {};
    }
    return found->second;
}

// An empty or missing value parses as port 0.
inline int sshd_port() { return std::atoi(env("SSHD_PORT").c_str()); }

inline Json password_auth(const std::string& password) { return {{"type", "Password"}, {"password", password}}; }

inline Json key_auth(const std::string& path, const std::string& passphrase = {}) {
    Json auth{{"type", "KeyFile"}, {"path", path}};
    // An empty passphrase is sent as JSON null rather than as an empty string.
    auth["passphrase"] = passphrase.empty() ? Json(nullptr) : Json(passphrase);
    return auth;
}

inline Json root(const std::string& type, const std::string& password = {}) {
    Json method{{"type", type}};
    // Only methods other than SudoSame and None carry a password; root("Su", pw) gets one, while
    // root("SudoSame") does not.
    if (type != "SudoSame" && type != "None") method["password"] = password;
    return method;
}

// A server record for `host`:`port` (the test sshd unless given).
inline Json server(const std::string& id, const std::string& user, Json auth, Json root_method,
                   const std::string& host = {}, int port = 0) {
    // An empty host or a zero port falls back to the test sshd's SSHD_HOST and SSHD_PORT.
    return {{"id", id},
            {"name", "test " + id},
            {"host", host.empty() ? env("SSHD_HOST") : host},
            {"port", port ? port : sshd_port()},
            {"username", user},
            {"auth_method", std::move(auth)},
            {"root_method", std::move(root_method)},
            {"group", nullptr},
            {"tags", Json::array()},
            {"timeout", 10},
            {"keepalive", 30},
            {"db_user", "root"}};
}

// Each test gets its own state and its own known-hosts store.
class BridgeTest : public ::testing::Test {
protected:
    // Names like kovrane-test-<pid>-0, kovrane-test-<pid>-1 keep each fixture in one process
    // apart, and the pid keeps parallel test processes apart.
    BridgeTest()
        : data_dir_(std::filesystem::temp_directory_path() /
                    ("kovrane-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++))),
          state_(data_dir_) {}
    // The error_code overload keeps cleanup from throwing in a destructor.
    ~BridgeTest() override {
        std::error_code ignored;
        std::filesystem::remove_all(data_dir_, ignored);
    }

    // The promise is shared so it stays alive until dispatch runs the callback, which may happen
    // after this function returns.
    std::future<bridge::Answer> start(const std::string& name, const Json& args) {
        auto promise = std::make_shared<std::promise<bridge::Answer>>();
        auto future = promise->get_future();
        handlers::dispatch(state_, name, args,
                           [promise](bridge::Answer answer) { promise->set_value(std::move(answer)); });
        return future;
    }

    // Blocks until the handler has answered.
    bridge::Answer call(const std::string& name, const Json& args) { return start(name, args).get(); }

    // Connects `config` and fails the test when that does not work.
    void connect(const Json& config) {
        auto answer = call("connect_server", {{"config", config}});
        ASSERT_TRUE(answer.has_value()) << answer.error();
    }

    Json run(const std::string& id, const std::string& command, bool as_root = false) {
        // as_root picks exec_sudo_command, which uses the server's root method; a failed call
        // becomes a non-fatal failure and a null Json.
        auto answer = call(as_root ? "exec_sudo_command" : "exec_command", {{"serverId", id}, {"command", command}});
        EXPECT_TRUE(answer.has_value()) << answer.error();
        return answer.value_or(Json());
    }

    const std::filesystem::path& data_dir() const { return data_dir_; }
    bridge::AppState& state() { return state_; }

private:
    // A function-local static gives one counter across all fixtures of the process.
    static int& counter() {
        static int value = 0;
        return value;
    }
    std::filesystem::path data_dir_;
    bridge::AppState state_;
};

}  // namespace kovrane::testing

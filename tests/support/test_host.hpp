#pragma once
// Access to the Debian 12 test server with systemd started by
// tests/testhost/start.sh (its env file is named by KOVRANE_TESTHOST_ENV; the
// keys are those of the test sshd's env plus TESTHOST_*).
#include <fstream>
#include <iterator>
#include <string>

#include "test_sshd.hpp"

namespace kovrane::testing {

inline const std::map<std::string, std::string>& testhost_env() {
    static const std::map<std::string, std::string> values = read_env_file("KOVRANE_TESTHOST_ENV");
    return values;
}

inline bool have_testhost() { return !testhost_env().empty(); }

// The value of `key`, or "" (and a failure) when the test server's env lacks it.
inline std::string testhost(const std::string& key) {
    auto found = testhost_env().find(key);
    if (found == testhost_env().end()) {
        ADD_FAILURE() << "test server value " << key << " missing (scripts/test.sh starts one)";
        return {};
    }
    return found->second;
}

// kvt_sudo on the test server: password login, sudo with the same password.
inline Json testhost_server(const std::string& id) {
    return server(id, testhost("SUDO_USER"), password_auth(testhost("SUDO_PASSWORD")), root("SudoSame"),
                  testhost("SSHD_HOST"), std::atoi(testhost("SSHD_PORT").c_str()));
}

// Everything the command recorder has logged so far (readable by root only).
inline std::string recorded_commands() {
    std::ifstream file(testhost("TESTHOST_COMMAND_LOG"));
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace kovrane::testing

// The core against the Debian 12 test server with systemd: root commands
// through sudo and su reach the real systemd, and what reached the server is
// exactly the command text, never a password.
#include "test_host.hpp"

namespace kovrane::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class TesthostTest : public BridgeTest {
protected:
    void SetUp() override {
        if (!have_testhost()) GTEST_SKIP() << "needs KOVRANE_TESTHOST_ENV (scripts/test.sh starts a test server)";
    }
};

TEST_F(TesthostTest, RootCommandsReachSystemdAndNoPasswordReachesACommandText) {
    struct Case {
        std::string label;
        Json config;
        std::string password;
    };
    const auto on_host = [](const std::string& id, const std::string& user, Json auth, Json root_method) {
        return server(id, testhost(user + "_USER"), std::move(auth), std::move(root_method), testhost("SSHD_HOST"),
                      std::atoi(testhost("SSHD_PORT").c_str()));
    };
    const std::vector<Case> cases = {
        {"sudo with the login password", testhost_server("sudo-same"), testhost("SUDO_PASSWORD")},
        {"sudo without a password", on_host("nopw", "NOPW", password_auth(testhost("NOPW_PASSWORD")), root("SudoSame")),
         testhost("NOPW_PASSWORD")},
        {"su with the root password",
         on_host("su", "SU", password_auth(testhost("SU_PASSWORD")), root("Su", testhost("ROOT_PASSWORD"))),
         testhost("ROOT_PASSWORD")},
    };
    for (const auto& c : cases) {
        connect(c.config);
        const std::string marker = "kvt-marker-" + c.config["id"].get<std::string>();
        auto result = run(c.config["id"], "echo " + marker + "; id -u; systemctl is-active ssh.service", true);
        EXPECT_EQ(result["stdout"], marker + "\n0\nactive\n") << c.label;
        const std::string recorded = recorded_commands();
        EXPECT_THAT(recorded, HasSubstr("echo " + marker)) << c.label;
        EXPECT_THAT(recorded, Not(HasSubstr(c.password))) << c.label;
        call("disconnect_server", {{"serverId", c.config["id"]}});
    }
}

}  // namespace
}  // namespace kovrane::testing

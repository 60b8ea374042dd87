// Command texts far longer than an exec request can carry, as the login user
// and through every root method: same prefix, cleaning and exit status, and
// nothing left behind on the server.
#include "ssh/root_wrap.hpp"
#include "test_sshd.hpp"

namespace kovrane::testing {
namespace {

using ::testing::HasSubstr;

std::string random_token() { return ssh::random_nonce(); }

class LongCommandTest : public BridgeTest {
protected:
    // A here-document of about `size` bytes with quotes, dollars, Korean and a
    // token of its own in it, written to a file whose size is printed; then
    // the user, the PATH the prefix and profiles made, and a coloured word.
    static std::pair<std::string, std::size_t> here_document(std::size_t size, const std::string& token) {
        const std::string line = "it's \"quoted\" $HOME `x` 한글 \\ " + token + "\n";
        std::string body;
        while (body.size() < size) body += line;
        const std::string command =
            "f=$(mktemp)\ncat >\"$f\" <<'KOVRANE_EOF'\n" + body + "KOVRANE_EOF\nwc -c <\"$f\"; rm -f \"$f\"; " + kTail;
        return {command, body.size()};
    }
    static constexpr char kTail[] = "id -u; echo \"$PATH\"; printf '\\033[1mbold\\033[0m\\n'; exit 3";

    // Whether a temporary file of a run still holds `token`, as the login user sees them.
    std::string leftovers(const std::string& id, const std::string& token) {
        return run(id, "grep -rl " + token + " ~/.kovrane-secrets 2>/dev/null | wc -l")["stdout"].get<std::string>();
    }
};

TEST_F(LongCommandTest, RunsAsTheLoginUserAndThroughEveryRootMethod) {
    struct Case {
        std::string label;
        Json config;
        bool as_root;
    };
    const std::vector<Case> cases = {
        {"login user", server("l", env("PASS_USER"), password_auth(env("PASS_PASSWORD")), root("None")), false},
        {"sudo with its own password",
         server("l", env("SUDO_USER"), password_auth(env("SUDO_PASSWORD")), root("SudoPassword", env("SUDO_PASSWORD"))),
         true},
        {"sudo with the login password",
         server("l", env("SUDO_USER"), password_auth(env("SUDO_PASSWORD")), root("SudoSame")), true},
        {"sudo without a password",
         server("l", env("NOPW_USER"), password_auth(env("NOPW_PASSWORD")), root("SudoSame")), true},
        {"su", server("l", env("SU_USER"), password_auth(env("SU_PASSWORD")), root("Su", env("ROOT_PASSWORD"))), true},
    };
    const std::string token = "tok" + random_token();
    const auto [command, bytes] = here_document(200 * 1024, token);
    for (const auto& c : cases) {
        connect(c.config);
        // The same tail as a short command shows what a long one must show too.
        const Json short_result = run("l", kTail, c.as_root);
        Json result = run("l", command, c.as_root);
        EXPECT_EQ(result["stdout"], std::to_string(bytes) + "\n" + short_result["stdout"].get<std::string>())
            << c.label;
        EXPECT_THAT(short_result["stdout"].get<std::string>(), HasSubstr(c.as_root ? "0\n" : "\nbold\n")) << c.label;
        EXPECT_EQ(result["exit_code"], 3) << c.label;
        EXPECT_EQ(leftovers("l", token), "0\n") << c.label;
    }
}

TEST_F(LongCommandTest, FiveMegabytesAndTheMultiServerPath) {
    connect(server("l", env("PASS_USER"), password_auth(env("PASS_PASSWORD")), root("None")));
    const std::string token = "tok" + random_token();
    const auto [command, bytes] = here_document(5 * 1024 * 1024, token);
    Json result = run("l", command);
    EXPECT_THAT(result["stdout"].get<std::string>(), HasSubstr(std::to_string(bytes) + "\n"));
    EXPECT_EQ(result["exit_code"], 3);

    auto multi = call("terminal_exec_multi", {{"serverIds", {"l"}}, {"command", command}, {"useSudo", false}});
    ASSERT_TRUE(multi.has_value()) << multi.error();
    EXPECT_EQ((*multi)[0][1]["Ok"]["exit_code"], 3);
    EXPECT_EQ(leftovers("l", token), "0\n");
}

}  // namespace
}  // namespace kovrane::testing

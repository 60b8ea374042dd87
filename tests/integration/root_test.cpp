// Commands with root rights through every root method, against real sudo and su.
#include "test_sshd.hpp"

namespace kovrane::testing {
namespace {

using ::testing::AnyOf;
using ::testing::HasSubstr;
using ::testing::Not;

// Adds nothing to BridgeTest. The tests use its connect, run and call against sudo and su accounts
// named by environment variables.
class RootTest : public BridgeTest {};

// Every stage of the pipeline runs as root, and the file it writes is root's.
constexpr char kPipeline[] =
    "f=/root/kovrane-$$; id -u | cat > \"$f\" && stat -c '%U' \"$f\" && cat \"$f\"; rm -f \"$f\"";

TEST_F(RootTest, EveryRootMethodRunsTheWholePipelineAsRoot) {
    struct Case {
        std::string label;
        Json config;
        std::string password;  // must never show in the output
    };
    // One case for each root method: SudoPassword, SudoSame with a password, SudoSame without one,
    // and Su with the root password.
    const std::vector<Case> cases = {
        {"sudo with its own password",
         server("r", env("SUDO_USER"), password_auth(env("SUDO_PASSWORD")), root("SudoPassword", env("SUDO_PASSWORD"))),
         env("SUDO_PASSWORD")},
        {"sudo with the login password",
         server("r", env("SUDO_USER"), password_auth(env("SUDO_PASSWORD")), root("SudoSame")), env("SUDO_PASSWORD")},
        {"sudo without a password",
         server("r", env("NOPW_USER"), password_auth(env("NOPW_PASSWORD")), root("SudoSame")), env("NOPW_PASSWORD")},
        {"su with the root password",
         server("r", env("SU_USER"), password_auth(env("SU_PASSWORD")), root("Su", env("ROOT_PASSWORD"))),
         env("ROOT_PASSWORD")},
    };
    for (const auto& c : cases) {
        connect(c.config);
        Json result = run("r", kPipeline, true);
        // id -u writes 0 into a file under /root, stat prints the file's owner "root", then cat
        // prints the 0, giving "root\n0\n".
        EXPECT_EQ(result["stdout"], "root\n0\n") << c.label;
        EXPECT_EQ(result["exit_code"], 0) << c.label;
        // The password handed to sudo or su must not leak into the command's output.
        EXPECT_THAT(result["stdout"].get<std::string>(), Not(HasSubstr(c.password))) << c.label;

        // Quotes in the command reach the root shell unchanged.
        Json quoted = run("r", "printf '%s|' 'a b' \"c'd\" 'e\"f'; echo", true);
        // printf prints each argument followed by "|", so the three quoted words come back as a
        // b|c'd|e"f| and echo adds the newline.
        EXPECT_EQ(quoted["stdout"], "a b|c'd|e\"f|\n") << c.label;
    }
}

TEST_F(RootTest, AListingOfTheRunningCommandsIsNeverTakenForThePrompt) {
    // Both listings show sudo's (or su's) arguments, prompt and markers included.
    const std::string listings = "ps -eo args; ps -o args= -p $PPID; sleep 1; echo en$((1))d";
    const std::vector<std::pair<std::string, Json>> cases = {
        {"sudo with its own password", server("r", env("SUDO_USER"), password_auth(env("SUDO_PASSWORD")),
                                              root("SudoPassword", env("SUDO_PASSWORD")))},
        {"sudo with the login password",
         server("r", env("SUDO_USER"), password_auth(env("SUDO_PASSWORD")), root("SudoSame"))},
        {"sudo without a password",
         server("r", env("NOPW_USER"), password_auth(env("NOPW_PASSWORD")), root("SudoSame"))},
        {"su with the root password",
         server("r", env("SU_USER"), password_auth(env("SU_PASSWORD")), root("Su", env("ROOT_PASSWORD")))},
    };
    for (const auto& [label, config] : cases) {
        connect(config);
        // The login password comes from the config. Only SudoPassword and Su carry a root
        // password; the SudoSame cases leave it empty and skip that check.
        const std::string login_password = config["auth_method"]["password"].get<std::string>();
        const std::string root_password =
            config["root_method"].contains("password") ? config["root_method"]["password"].get<std::string>() : "";
        Json result = run("r", listings, true);
        const std::string out = result["stdout"].get<std::string>();
        // Proves the listings really contain the sudo or su command line, and with it the prompt
        // text, which still must not be taken for a prompt.
        EXPECT_THAT(out, AnyOf(HasSubstr("sudo -S -p"), HasSubstr("su -c"))) << label;
        // en$((1))d appears as "en1d" only in the printed output, so the command must have run to
        // its end.
        EXPECT_THAT(out, HasSubstr("\nen1d\n")) << label;
        EXPECT_EQ(result["exit_code"], 0) << label;
        EXPECT_THAT(out, Not(HasSubstr(login_password))) << label;
        if (!root_password.empty()) {
            EXPECT_THAT(out, Not(HasSubstr(root_password))) << label;
        }
    }
}

TEST_F(RootTest, NothingIsTypedWhenSudoDoesNotAsk) {
    connect(server("r", env("NOPW_USER"), password_auth(env("NOPW_PASSWORD")), root("SudoSame")));
    // Had the password been typed, the root command would read it here.
    Json result = run("r", "typed=$(timeout 3 cat); echo \"[$typed]\"", true);
    EXPECT_EQ(result["stdout"], "[]\n");
}

TEST_F(RootTest, ProfileOutputBeforeThePromptIsKept) {
    connect(server("r", env("SU_USER"), password_auth(env("SU_PASSWORD")), root("Su", env("ROOT_PASSWORD"))));
    Json result = run("r", "echo first; whoami", true);
    // The line printed before whoami must survive, in order, ahead of "root".
    EXPECT_EQ(result["stdout"], "first\nroot\n");
}

TEST_F(RootTest, RefusedPasswordsEndTheCommandInsteadOfWaiting) {
    struct Case {
        std::string label;
        Json config;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"wrong sudo password",
         server("r", env("SUDO_USER"), password_auth(env("SUDO_PASSWORD")), root("SudoPassword", "wrong")),
         "Sorry, try again."},
        {"wrong root password", server("r", env("SU_USER"), password_auth(env("SU_PASSWORD")), root("Su", "wrong")),
         "Authentication failure"},
        {"key login without sudo rights", server("r", env("KEY_USER"), key_auth(env("KEY_ED25519")), root("SudoSame")),
         "a password is required"},
    };
    for (const auto& c : cases) {
        connect(c.config);
        // The command must never start when the root method is refused, and the error text must
        // appear in stdout instead.
        Json result = run("r", "echo should-not-run", true);
        EXPECT_THAT(result["stdout"].get<std::string>(), HasSubstr(c.expected)) << c.label;
        EXPECT_THAT(result["stdout"].get<std::string>(), Not(HasSubstr("should-not-run"))) << c.label;
        EXPECT_NE(result["exit_code"], 0) << c.label;
    }
}

TEST_F(RootTest, RootDirectRunsTheTextUnchangedAndNoneIsRefused) {
    // RootDirect with an empty password runs the text as the login user, which whoami shows.
    connect(server("direct", env("PASS_USER"), password_auth(env("PASS_PASSWORD")), root("RootDirect", "")));
    EXPECT_EQ(run("direct", "whoami", true)["stdout"], env("PASS_USER") + "\n");

    connect(server("none", env("PASS_USER"), password_auth(env("PASS_PASSWORD")), root("None")));
    // With root method None, exec_sudo_command is refused with an error and the command is not
    // run.
    auto answer = call("exec_sudo_command", {{"serverId", "none"}, {"command", "whoami"}});
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error(), "Root 권한이 설정되지 않았습니다");
}

}  // namespace
}  // namespace kovrane::testing

// Secrets handed to remote commands in owner-only files, against the test sshd.
#include "manager/ssh_manager.hpp"
#include "ssh/secret_files.hpp"
#include "test_sshd.hpp"
#include "util/text.hpp"

namespace kovrane::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

class SecretFilesTest : public BridgeTest {
protected:
    bridge::Answer with_secrets(const std::string& id, const std::string& command, bool use_sudo, const Json& secrets) {
        return call("exec_with_secrets",
                    {{"serverId", id}, {"command", command}, {"useSudo", use_sudo}, {"secrets", secrets}});
    }
    Json ok_with_secrets(const std::string& id, const std::string& command, bool use_sudo, const Json& secrets) {
        auto answer = with_secrets(id, command, use_sudo, secrets);
        EXPECT_TRUE(answer.has_value()) << answer.error();
        return answer.value_or(Json());
    }
    // The run directories now in the login user's secret folder.
    std::string run_dirs(const std::string& id) {
        return run(id, "ls -A1 ~/.kovrane-secrets 2>/dev/null")["stdout"].get<std::string>();
    }
};

// A password with everything a shell or chpasswd line could trip on but a newline.
const std::string kNewPassword = "새 비번 'q\"$HOME `id` \\ 1";

TEST_F(SecretFilesTest, ChpasswdChangesAPasswordThatThenLogsIn) {
    connect(
        server("r", env("SUDO_USER"), password_auth(env("SUDO_PASSWORD")), root("SudoPassword", env("SUDO_PASSWORD"))));
    Json made =
        run("r", "userdel -r kvt_chpw >/dev/null 2>&1; useradd --create-home --shell /bin/bash kvt_chpw && echo made",
            true);
    ASSERT_EQ(made["stdout"], "made\n");

    Json changed = ok_with_secrets("r", "chpasswd < \"$ACCOUNT\" && echo changed", true,
                                   {{"ACCOUNT", "kvt_chpw:" + kNewPassword + "\n"}});
    EXPECT_EQ(changed["stdout"], "changed\n");
    EXPECT_EQ(changed["exit_code"], 0);

    connect(server("new", "kvt_chpw", password_auth(kNewPassword), root("None")));
    EXPECT_EQ(run("new", "whoami")["stdout"], "kvt_chpw\n");
    call("disconnect_server", {{"serverId", "new"}});

    // sudo logged the command it ran: paths, never the password.
    Json log = run("r", "cat " + text::shell_quote(env("SSHD_SUDO_LOG")), true);
    EXPECT_THAT(log["stdout"].get<std::string>(), HasSubstr("chpasswd"));
    EXPECT_THAT(log["stdout"].get<std::string>(), Not(HasSubstr("새 비번")));
    run("r", "userdel -r kvt_chpw", true);
}

TEST_F(SecretFilesTest, AnOptionFileIsReadableOnlyByWhoRunsTheCommand) {
    connect(server("r", env("SU_USER"), password_auth(env("SU_PASSWORD")), root("Su", env("ROOT_PASSWORD"))));
    const std::string option_file = "[client]\npassword=옵션 '비밀' \"pw\" $x\n";
    const std::string probe =
        "stat -c '%a %U' \"$MYCNF\" \"$(dirname \"$MYCNF\")\"; wc -c < \"$MYCNF\"; grep -c '^password=' \"$MYCNF\"; "
        "echo \"path=$MYCNF\"";
    struct Case {
        bool use_sudo;
        std::string owner;
    };
    for (const Case& c : {Case{true, "root"}, Case{false, env("SU_USER")}}) {
        std::string command = probe;
        // While the root command runs, the login user who wrote the file cannot read it.
        if (c.use_sudo) command += "; sudo -u " + env("SU_USER") + " cat \"$MYCNF\" >/dev/null 2>&1 || echo denied";
        Json result = ok_with_secrets("r", command, c.use_sudo, {{"MYCNF", option_file}});
        const std::string out = result["stdout"].get<std::string>();
        const std::string expected =
            "600 " + c.owner + "\n700 " + c.owner + "\n" + std::to_string(option_file.size()) + "\n1\npath=";
        EXPECT_THAT(out, StartsWith(expected)) << c.owner;
        if (c.use_sudo) {
            EXPECT_THAT(out, HasSubstr("\ndenied\n"));
        }
        EXPECT_THAT(out, Not(HasSubstr("옵션"))) << c.owner;
        EXPECT_EQ(result["exit_code"], 0);

        // Gone afterwards: the file, its directory, and the login user's copy.
        const std::string path =
            out.substr(out.find("path=") + 5, out.find('\n', out.find("path=")) - out.find("path=") - 5);
        Json after =
            run("r", "test -e '" + path + "' || test -e \"$(dirname '" + path + "')\" && echo left || echo gone", true);
        EXPECT_EQ(after["stdout"], "gone\n") << path;
        EXPECT_EQ(run_dirs("r"), "") << c.owner;
    }
}

TEST_F(SecretFilesTest, FilesAreRemovedWhenTheRunFails) {
    struct Case {
        std::string label;
        Json config;
        bool use_sudo;
        std::string command;
    };
    const Json nopw = server("f", env("NOPW_USER"), password_auth(env("NOPW_PASSWORD")), root("SudoSame"));
    const std::vector<Case> cases = {
        {"failing command", nopw, false, "echo \"at=$PW\"; exit 3"},
        // The wrapper shell itself is terminated: its traps still clean up.
        {"terminated root command", nopw, true, "echo \"at=$PW\"; kill -TERM $$"},
        {"sudo refuses", server("f", env("KEY_USER"), key_auth(env("KEY_ED25519")), root("SudoSame")), true,
         "echo should-not-run"},
    };
    for (const auto& c : cases) {
        connect(c.config);
        Json result = ok_with_secrets("f", c.command, c.use_sudo, {{"PW", "pw-that-must-go"}});
        const std::string out = result["stdout"].get<std::string>();
        EXPECT_NE(result["exit_code"], 0) << c.label;
        EXPECT_THAT(out, Not(HasSubstr("should-not-run"))) << c.label;
        EXPECT_EQ(run_dirs("f"), "") << c.label;
        // The file the command saw (a root-owned copy for root) is gone with its directory.
        if (const auto at = out.find("at="); at != std::string::npos) {
            const std::string path = out.substr(at + 3, out.find('\n', at) - at - 3);
            Json after = run("f", "test -e " + text::shell_quote(path) + " || test -e \"$(dirname " +
                                      text::shell_quote(path) + ")\" && echo left || echo gone");
            EXPECT_EQ(after["stdout"], "gone\n") << c.label << ": " << path;
        }
    }
}

// An interrupted run (the process or the connection died mid-run) leaves its
// directory behind; the next run removes it, but not the younger directory of
// a run that may still be going on another connection.
TEST_F(SecretFilesTest, LeftoversOfInterruptedRunsAreRemovedNextTime) {
    connect(server("p", env("PASS_USER"), password_auth(env("PASS_PASSWORD")), root("None")));
    const std::string stale = "~/.kovrane-secrets/0123456789abcdef0123456789abcdef";
    const std::string young = "~/.kovrane-secrets/fedcba9876543210fedcba9876543210";
    Json left = run("p", "mkdir -p -m 700 " + stale + " " + young + " && echo old > " + stale + "/PW && echo new > " +
                             young + "/PW && touch -d '2 hours ago' " + stale + " && echo ready");
    ASSERT_EQ(left["stdout"], "ready\n");

    // A root command without a root method fails before anything is written or removed.
    auto refused = with_secrets("p", "true", true, {{"PW", "x"}});
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), "Root 권한이 설정되지 않았습니다");
    EXPECT_EQ(run_dirs("p"), "0123456789abcdef0123456789abcdef\nfedcba9876543210fedcba9876543210\n");

    Json result = ok_with_secrets("p", "test -r \"$PW\" && echo ran", false, {{"PW", "x"}});
    EXPECT_EQ(result["stdout"], "ran\n");
    EXPECT_EQ(run_dirs("p"), "fedcba9876543210fedcba9876543210\n");
    run("p", "rm -rf " + young);
}

TEST_F(SecretFilesTest, BadArgumentsFailBeforeAnythingRuns) {
    struct Case {
        Json secrets;
        std::string error;
    };
    const std::vector<Case> cases = {
        {{{"A", 1}},
         "invalid args `secrets` for command `exec_with_secrets`: invalid type: integer `1`, expected a string"},
        {Json::array({"A"}),
         "invalid args `secrets` for command `exec_with_secrets`: invalid type: sequence, expected a map"},
        {{{"A-B", "x"}}, "유효하지 않은 비밀 변수 이름입니다"},
        {{{"1A", "x"}}, "유효하지 않은 비밀 변수 이름입니다"},
        {{{"PW", "x"}}, manager::kNotConnected},  // only a valid call gets as far as the lookup
    };
    for (const auto& c : cases) {
        auto answer = with_secrets("nope", "true", false, c.secrets);
        ASSERT_FALSE(answer.has_value()) << c.secrets.dump();
        EXPECT_THAT(answer.error(), StartsWith(c.error)) << c.secrets.dump();
    }
}

}  // namespace
}  // namespace kovrane::testing

// The execution path against a real server: cleaning, caps, limits, exit status.
#include "ssh/exec.hpp"
#include "test_sshd.hpp"

namespace kovrane::testing {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;

class ExecTest : public BridgeTest {
protected:
    // Each test starts with "s" connected as the password user.
    void SetUp() override { connect(server("s", env("PASS_USER"), password_auth(env("PASS_PASSWORD")), root("None"))); }
};

TEST_F(ExecTest, AnswersCleanedOutputAndExitStatus) {
    struct Case {
        std::string command;
        std::string stdout_text;
        int exit_code;
    };
    // Colour codes and the title sequence ended by BEL are removed. The invalid byte \377 becomes
    // U+FFFD (EF BF BD), and a NUL is kept, which is why that string is built with an explicit
    // length of 3. stderr is merged into stdout in order, leaving the stderr field empty. The
    // quoted here-document delimiter stops $HOME from being expanded.
    const std::vector<Case> cases = {
        {"echo hi", "hi\n", 0},
        {"exit 3", "", 3},
        {"printf '\\033[31mred\\033[0m\\n'", "red\n", 0},
        {"printf '\\033]0;window title\\007text\\n'", "text\n", 0},
        {"echo 한글 출력", "한글 출력\n", 0},
        {"printf 'a\\377b\\n'",
         "a\xEF\xBF\xBD"
         "b\n",
         0},
        {"printf 'x\\0y'", std::string("x\0y", 3), 0},
        {"echo out; echo err >&2; exit 7", "out\nerr\n", 7},
        {"cat <<'EOF'\nline one\n'quoted' $HOME\nEOF", "line one\n'quoted' $HOME\n", 0},
    };
    for (const auto& c : cases) {
        Json result = run("s", c.command);
        EXPECT_EQ(result["stdout"], c.stdout_text) << c.command;
        EXPECT_EQ(result["stderr"], "") << c.command;
        EXPECT_EQ(result["exit_code"], c.exit_code) << c.command;
    }
}

TEST_F(ExecTest, KeysAreWrittenInRecordOrder) {
    // The exact dump fixes the key order: stdout, stderr, exit_code.
    EXPECT_EQ(run("s", "true").dump(), R"({"stdout":"","stderr":"","exit_code":0})");
}

TEST_F(ExecTest, FailingProgramIsASuccessfulCall) {
    // The failing program's message appears in stdout, and its non-zero status still comes back as
    // a value, not as an error.
    Json result = run("s", "ls /nonexistent-dir");
    EXPECT_THAT(result["stdout"].get<std::string>(), HasSubstr("No such file or directory"));
    EXPECT_NE(result["exit_code"], 0);
}

TEST_F(ExecTest, EnvironmentPrefixReadsTheLoginProfile) {
    // The profile is read after the PATH export, so what it sets wins.
    run("s", "cp ~/.profile ~/.profile.saved; echo 'export KOVRANE_MARK=from-profile' >> ~/.profile");
    Json result = run("s", "echo \"$KOVRANE_MARK\"");
    // Restored before the assertion, so a failed check cannot leave the server's profile changed.
    run("s", "mv ~/.profile.saved ~/.profile");
    EXPECT_EQ(result["stdout"], "from-profile\n");
}

TEST_F(ExecTest, CutsOutputAboveTheCap) {
    // 3000000 bytes of 'a'.
    const std::string text = run("s", "head -c 3000000 /dev/zero | tr '\\0' 'a'")["stdout"];
    ASSERT_THAT(text, EndsWith(std::string(ssh::kTruncatedMark)));
    const std::size_t kept = text.size() - ssh::kTruncatedMark.size();
    // Reading stops only after the chunk that crosses the cap, so the kept text is above
    // kOutputCap by at most one kReadChunk.
    EXPECT_GT(kept, ssh::kOutputCap);
    EXPECT_LE(kept, ssh::kOutputCap + ssh::kReadChunk);
    // The session is still usable afterwards.
    EXPECT_EQ(run("s", "echo after")["stdout"], "after\n");
}

TEST_F(ExecTest, NulInTheCommandTextIsRefused) {
    // The length 8 keeps the embedded NUL in the command text.
    auto answer = call("exec_command", {{"serverId", "s"}, {"command", std::string("echo a\0b", 8)}});
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error(),
              "명령 실행 실패: [Session(-34)] provided data contained a nul byte and could not be used as as string");
    EXPECT_EQ(run("s", "echo still usable")["stdout"], "still usable\n");
}

// Slow: the silence limit is two minutes.
TEST_F(ExecTest, SilenceLimitEndsAQuietCommandButNotABusyOne) {
    // Keepalives every 30 s on "busy"; none on "quiet", so both ways of waiting are covered.
    connect(server("busy", env("PASS_USER"), password_auth(env("PASS_PASSWORD")), root("None")));
    Json quiet_server = server("quiet", env("PASS_USER"), password_auth(env("PASS_PASSWORD")), root("None"));
    // A keepalive of 0, so the quiet connection waits without keepalives.
    quiet_server["keepalive"] = 0;
    connect(quiet_server);
    // sleep 200 outlasts the two-minute silence limit.
    auto quiet = start("exec_command", {{"serverId", "quiet"}, {"command", "sleep 200"}});
    Json busy = run("busy", "sleep 70; echo a; sleep 70; echo b");  // 140 s in all, never 120 s silent
    EXPECT_EQ(busy["stdout"], "a\nb\n");
    // Once busy's 140 s have passed, the quiet command has had time to hit the 120 s limit, so
    // get() should not block for long.
    auto quiet_answer = quiet.get();
    ASSERT_TRUE(quiet_answer.has_value()) << quiet_answer.error();
    // A silent command answers with only the timed-out mark as its stdout.
    EXPECT_EQ((*quiet_answer)["stdout"], std::string(ssh::kTimedOutMark));
    EXPECT_EQ(run("quiet", "echo next")["stdout"], "next\n");
}

}  // namespace
}  // namespace kovrane::testing

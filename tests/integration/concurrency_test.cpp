// Many commands at once on one connection: each on a channel of its own, up to
// the connection's limit, the rest waiting their turn; long work never takes
// the channels kept for commands; streams; a server that allows one channel.
#include <condition_variable>
#include <mutex>
#include <random>

#include "test_sshd.hpp"
#include "util/text.hpp"

namespace kovrane::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace std::chrono_literals;

// Joins two draws from std::random_device into one decimal string, so the /tmp paths built from it
// differ between runs and between tests sharing one server.
std::string token() {
    std::random_device random;
    return std::to_string(random()) + std::to_string(random());
}

// Waits for `future` at most `limit`, so that a fault fails the test instead of hanging it.
bridge::Answer within(std::future<bridge::Answer>& future, std::chrono::seconds limit = 120s) {
    // wait_for reports ready, timeout or deferred, and anything but ready becomes an error Answer.
    // get() consumes the future, so each future can go through within only once.
    if (future.wait_for(limit) != std::future_status::ready) return std::unexpected(std::string("no answer in time"));
    return future.get();
}

// Gathers the text of stream_output events under their streamId. Streams whose chunks interleave
// therefore keep separate buffers, and tests can wait on or read one stream's text.
class ConcurrencyTest : public BridgeTest {
protected:
    void SetUp() override {
        // Every other event name is ignored. Appending under the lock and then calling notify_all
        // lets each waiting streamed() call recheck its own stream after every chunk.
        state().set_event_sink([this](const std::string& name, const Json& payload) {
            if (name != "stream_output") return;
            std::lock_guard lock(mutex_);
            // operator[] starts an empty buffer the first time an id is seen. The payload must
            // carry string streamId and text fields, or get<std::string>() throws inside the sink.
            streamed_[payload["streamId"].get<std::string>()] += payload["text"].get<std::string>();
            arrived_.notify_all();
        });
    }

    // A password login with root method "None". The port argument is passed on to server()
    // unchanged.
    Json pass_server(const std::string& id, int port = 0) {
        return server(id, env("PASS_USER"), password_auth(env("PASS_PASSWORD")), root("None"), {}, port);
    }

    // Waits until the stream's output holds `text`.
    bool streamed(const std::string& id, const std::string& text, std::chrono::seconds limit = 60s) {
        std::unique_lock lock(mutex_);
        // The predicate is checked before any wait, after each notify and after spurious wakeups.
        // The result is its last value, so a timeout returns false. Looking up an unknown id
        // inserts an empty buffer.
        return arrived_.wait_for(lock, limit, [&] { return streamed_[id].find(text) != std::string::npos; });
    }
    std::string streamed_text(const std::string& id) {
        std::lock_guard lock(mutex_);
        // Returns a copy taken under the lock, so callers compare a stable snapshot. An id that
        // never streamed yields "".
        return streamed_[id];
    }

    std::future<bridge::Answer> stream(const std::string& server_id, const std::string& stream_id,
                                       const std::string& command, bool as_root = false) {
        // The future resolves only when the stream ends or is stopped. Output arrives earlier
        // through the event sink, so tests read it with streamed() or streamed_text() rather than
        // from the answer.
        return start("exec_stream",
                     {{"serverId", server_id}, {"streamId", stream_id}, {"command", command}, {"useSudo", as_root}});
    }

    // Polls `command` on `server_id` until its output is `expected` (about 20 s at most).
    void eventually(const std::string& server_id, const std::string& command, const std::string& expected) {
        // Keeps the last output so that the failure message shows what the server said.
        std::string last;
        // 100 tries with a 200 ms sleep between them, plus the time each run takes, give the
        // roughly 20 s limit.
        for (int i = 0; i < 100; ++i) {
            last = run(server_id, command)["stdout"].get<std::string>();
            if (last == expected) return;
            std::this_thread::sleep_for(200ms);
        }
        // ADD_FAILURE is non-fatal, so the test goes on and reports its later checks as well.
        ADD_FAILURE() << command << " kept answering " << last;
    }

private:
    // Guards streamed_, which the event sink writes while the test thread reads it.
    std::mutex mutex_;
    // Notified after every appended chunk.
    std::condition_variable arrived_;
    // Output text per streamId, in arrival order.
    std::map<std::string, std::string> streamed_;
};

TEST_F(ConcurrencyTest, EightCommandsAtOnceKeepTheirOwnOutputAndStatus) {
    connect(pass_server("s"));
    // A fresh directory per run, so files left by an earlier run cannot fill the count of eight.
    const std::string dir = "/tmp/kvt-together-" + token();
    run("s", "mkdir " + dir);
    std::vector<std::future<bridge::Answer>> answers;
    for (int i = 0; i < 8; ++i) {
        // Each waits until all eight have started: one at a time, none would see the others.
        const std::string n = std::to_string(i);
        // Each command touches its own file and polls up to 300 × 0.1 s = 30 s for eight files. It
        // prints "together" only if all eight exist, then prints 1000·(i+1)² copies of letter
        // 'a'+i and exits with i. For example, i = 7 gives 64000 'h'. Different sizes and letters
        // expose output that crosses between channels.
        answers.push_back(
            start("exec_command", {{"serverId", "s"},
                                   {"command", "touch " + dir + "/" + n + "; for t in $(seq 300); do [ $(ls " + dir +
                                                   " | wc -l) -ge 8 ] && break; sleep 0.1; done; [ $(ls " + dir +
                                                   " | wc -l) -ge 8 ] && echo together; head -c " +
                                                   std::to_string(1000 * (i + 1) * (i + 1)) + " /dev/zero | tr '\\0' " +
                                                   std::string(1, static_cast<char>('a' + i)) + "; echo; exit " + n}}));
    }
    for (int i = 0; i < 8; ++i) {
        // The default 120 s limit covers the 30 s the commands may spend waiting for each other.
        auto answer = within(answers[i]);
        ASSERT_TRUE(answer.has_value()) << answer.error();
        EXPECT_EQ((*answer)["stdout"],
                  "together\n" + std::string(1000 * (i + 1) * (i + 1), static_cast<char>('a' + i)) + "\n")
            << i;
        // Each exit status matches its own command, so statuses are kept per channel as well.
        EXPECT_EQ((*answer)["exit_code"], i);
    }
    // Runs only after all eight have answered, so no command is still reading the directory.
    run("s", "rm -rf " + dir);
}

TEST_F(ConcurrencyTest, RootCommandsOfEveryMethodAtOnceNeverShowAPassword) {
    // Four root methods: sudo with its own password, sudo with the login password, sudo for a user
    // with no password, and su with the root password. Each is paired with the password that must
    // never reach the output.
    const std::vector<std::pair<Json, std::string>> servers = {
        {server("sudo-own", env("SUDO_USER"), password_auth(env("SUDO_PASSWORD")),
                root("SudoPassword", env("SUDO_PASSWORD"))),
         env("SUDO_PASSWORD")},
        {server("sudo-login", env("SUDO_USER"), password_auth(env("SUDO_PASSWORD")), root("SudoSame")),
         env("SUDO_PASSWORD")},
        {server("sudo-none", env("NOPW_USER"), password_auth(env("NOPW_PASSWORD")), root("SudoSame")),
         env("NOPW_PASSWORD")},
        {server("su", env("SU_USER"), password_auth(env("SU_PASSWORD")), root("Su", env("ROOT_PASSWORD"))),
         env("ROOT_PASSWORD")},
    };
    // All four connect before any command starts, so the twelve commands below overlap instead of
    // waiting on logins.
    for (const auto& [config, password] : servers) connect(config);
    std::vector<std::tuple<std::string, std::string, std::future<bridge::Answer>>> answers;
    for (const auto& [config, password] : servers) {
        // Three commands per server, twelve in all. The 0.5 s sleep keeps them running together.
        for (int i = 0; i < 3; ++i) {
            const std::string id = config["id"];
            answers.emplace_back(
                id, password, start("exec_sudo_command", {{"serverId", id}, {"command", "whoami; sleep 0.5; id -u"}}));
        }
    }
    for (auto& [id, password, future] : answers) {
        auto answer = within(future);
        ASSERT_TRUE(answer.has_value()) << id << ": " << answer.error();
        // The exact text "root\n0\n" also shows that no password prompt ended up in stdout.
        EXPECT_EQ((*answer)["stdout"], "root\n0\n") << id;
        EXPECT_THAT((*answer)["stdout"].get<std::string>(), Not(HasSubstr(password))) << id;
    }
}

TEST_F(ConcurrencyTest, CommandsBeyondTheChannelLimitWaitTheirTurn) {
    connect(pass_server("s"));
    // A second server id, so checking and releasing the blockers never queues behind the eight
    // commands that hold "s".
    connect(pass_server("helper"));
    const std::string dir = "/tmp/kvt-limit-" + token();
    run("helper", "mkdir " + dir);
    std::vector<std::future<bridge::Answer>> blockers;
    for (int i = 0; i < 8; ++i) {
        // Each blocker marks that it started, then waits up to 600 × 0.1 s = 60 s for the go file
        // before printing "released".
        blockers.push_back(start("exec_command", {{"serverId", "s"},
                                                  {"command", "touch " + dir + "/started-" + std::to_string(i) +
                                                                  "; for t in $(seq 600); do [ -f " + dir +
                                                                  "/go ] && break; sleep 0.1; done; echo released"}}));
    }
    // Waiting for all eight start marks shows that all eight channels are open before the late
    // command is sent. Otherwise it could take a channel ahead of a blocker and never wait.
    eventually("helper", "ls " + dir + " | wc -l", "8\n");
    // Every channel of the connection is taken: this one must wait for a free one.
    auto late =
        start("exec_command", {{"serverId", "s"}, {"command", "[ -f " + dir + "/go ] && echo after || echo before"}});
    std::this_thread::sleep_for(500ms);
    // wait_for(0s) only polls. Timeout means the late command is still pending after 500 ms.
    EXPECT_EQ(late.wait_for(0s), std::future_status::timeout);
    // Releasing the blockers frees channels, and the late command then runs and sees the go file.
    run("helper", "touch " + dir + "/go");
    auto answer = within(late);
    ASSERT_TRUE(answer.has_value()) << answer.error();
    EXPECT_EQ((*answer)["stdout"], "after\n");
    // value() throws if a blocker failed, which fails the test.
    for (auto& blocker : blockers) EXPECT_EQ(within(blocker).value()["stdout"], "released\n");
    run("helper", "rm -rf " + dir);
}

TEST_F(ConcurrencyTest, StreamsNeverTakeTheChannelsKeptForCommands) {
    connect(pass_server("s"));
    std::vector<std::future<bridge::Answer>> streams;
    for (int i = 0; i < 8; ++i)
        streams.push_back(stream("s", "held-" + std::to_string(i), "echo up; tail -f /dev/null"));
    // Only six are checked because only six may run. Their "up" shows that six channels are in use
    // before the command below is sent.
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(streamed("held-" + std::to_string(i), "up\n")) << i;
    // Six streams run, two wait; a command still gets a channel at once.
    auto answer = start("exec_command", {{"serverId", "s"}, {"command", "echo free"}});
    // A shorter 60 s limit, because this command is expected to get a channel at once.
    EXPECT_EQ(within(answer, 60s).value()["stdout"], "free\n");
    // No output for held-6 shows it is still waiting for a channel. streamed_text returns "" for
    // an id with no chunks.
    EXPECT_EQ(streamed_text("held-6"), "");
    // Stops all eight, including the two that never ran. Each future must then answer with stopped
    // true.
    for (int i = 0; i < 8; ++i) call("stream_stop", {{"streamId", "held-" + std::to_string(i)}});
    for (auto& finished : streams) {
        auto outcome = within(finished);
        ASSERT_TRUE(outcome.has_value()) << outcome.error();
        EXPECT_EQ((*outcome)["stopped"], true);
    }
}

TEST_F(ConcurrencyTest, AStreamHandsOnItsOutputAndEndsWithItsCommand) {
    connect(pass_server("s"));
    auto finished = stream("s", "lines", "for i in 1 2 3; do echo \"줄 $i\"; sleep 0.2; done; exit 3");
    auto answer = within(finished);
    ASSERT_TRUE(answer.has_value()) << answer.error();
    // A stream that ends by itself answers with its exit code and stopped false.
    EXPECT_EQ(*answer, (Json{{"exit_code", 3}, {"stopped", false}}));
    // The lines arrive in order and the multi-byte characters survive the chunking.
    EXPECT_EQ(streamed_text("lines"), "줄 1\n줄 2\n줄 3\n");
    // The id is free again once the stream has answered.
    auto again = stream("s", "lines", "echo again");
    EXPECT_TRUE(within(again).has_value());
}

TEST_F(ConcurrencyTest, AStoppedStreamLeavesNoProcessOnTheServer) {
    // Every case uses the id "s". connect() in each round sets it up again with a different login
    // and root method.
    const std::vector<std::pair<std::string, Json>> cases = {
        {"login user", pass_server("s")},
        {"root through sudo", server("s", env("SUDO_USER"), password_auth(env("SUDO_PASSWORD")),
                                     root("SudoPassword", env("SUDO_PASSWORD")))},
        {"root through su",
         server("s", env("SU_USER"), password_auth(env("SU_PASSWORD")), root("Su", env("ROOT_PASSWORD")))},
    };
    // A separate connection that lists processes while "s" is being torn down.
    connect(pass_server("helper"));
    for (const auto& [label, config] : cases) {
        SCOPED_TRACE(label);
        connect(config);
        // A random count from 100000 to 199999 seconds. It never finishes within the test, and the
        // grep below matches only this round's sleep.
        const std::string seconds = std::to_string(100000 + std::random_device()() % 100000);
        const std::string id = "follow-" + seconds;
        // Root is used in every case but "login user". The sleep runs in a nested sh, so the
        // process check also covers a child of the stopped command.
        auto finished = stream("s", id, "echo ready; sh -c 'sleep " + seconds + "; echo never'", label != "login user");
        // The stream must be running before it is stopped, or the stop would not be tested against
        // a live process.
        ASSERT_TRUE(streamed(id, "ready\n")) << label;
        // stream_stop answers null. The stream's own future then reports the stop.
        EXPECT_EQ(call("stream_stop", {{"streamId", id}}).value(), nullptr);
        auto answer = within(finished);
        ASSERT_TRUE(answer.has_value()) << label << ": " << answer.error();
        EXPECT_EQ((*answer)["stopped"], true) << label;
        EXPECT_THAT(streamed_text(id), Not(HasSubstr("never"))) << label;
        // The bracket in '[s]leep' keeps grep from matching its own command line. grep -c prints 0
        // when nothing is left, and eventually retries for about 20 s while the process goes away.
        eventually("helper", "ps -eo args | grep -c '[s]leep " + seconds + "'", "0\n");
    }
    // Stopping what has ended, or never was, is fine.
    EXPECT_EQ(call("stream_stop", {{"streamId", "never-started"}}).value(), nullptr);
}

TEST_F(ConcurrencyTest, ALargeDownloadLeavesRoomForCommandsAndKeepsEveryByte) {
    connect(pass_server("s"));
    const std::string remote = "/tmp/kvt-large-" + token();
    const std::string digest =
        run("s", "head -c 500M /dev/urandom > " + remote + " && sha256sum " + remote + " | cut -d' ' -f1")["stdout"];
    const auto local = data_dir() / "large";
    auto download =
        start("sftp_download_file",
              {{"serverId", "s"}, {"remotePath", remote}, {"localPath", local.string()}, {"transferId", "big"}});
    std::vector<std::future<bridge::Answer>> commands;
    // A hundred commands started while the download runs. Each must answer with its own number, so
    // commands were neither starved by the transfer nor mixed up.
    for (int i = 0; i < 100; ++i)
        commands.push_back(start("exec_command", {{"serverId", "s"}, {"command", "echo " + std::to_string(i)}}));
    for (int i = 0; i < 100; ++i) {
        auto answer = within(commands[i]);
        ASSERT_TRUE(answer.has_value()) << answer.error();
        EXPECT_EQ((*answer)["stdout"], std::to_string(i) + "\n");
    }
    // The transfer gets a longer 600 s limit.
    auto moved = within(download, 600s);
    ASSERT_TRUE(moved.has_value()) << moved.error();
    EXPECT_EQ((*moved)["size"], 500 * 1024 * 1024);
    // The digest from the server ends in a newline, so one is added to the downloaded file's hash
    // before comparing.
    EXPECT_EQ((*moved)["sha256"].get<std::string>() + "\n", digest);
    std::filesystem::remove(local);
    run("s", "rm -f " + remote);
}

TEST_F(ConcurrencyTest, AServerAllowingOneChannelStillRunsEverything) {
    // A server started with room for one channel. Its port comes from SSHD_PORT_ONE_CHANNEL.
    Json config = server("one", env("NOPW_USER"), password_auth(env("NOPW_PASSWORD")), root("SudoSame"), {},
                         std::atoi(env("SSHD_PORT_ONE_CHANNEL").c_str()));
    connect(config);
    const std::string path = "/tmp/kvt-one-" + token();
    // A here-document, so both the command text and its output are about 40000 bytes.
    const std::string long_text = "cat <<'EOF'\n" + std::string(40000, 'x') + "\nEOF";
    std::vector<std::pair<std::string, std::future<bridge::Answer>>> answers;
    for (int i = 0; i < 4; ++i)
        answers.emplace_back(std::to_string(i) + "\n",
                             start("exec_command", {{"serverId", "one"}, {"command", "echo " + std::to_string(i)}}));
    answers.emplace_back("root\n", start("exec_sudo_command", {{"serverId", "one"}, {"command", "whoami"}}));
    // The secret is read with cat "$S", so S holds a file path whose contents are the secret. The
    // trailing echo adds the newline.
    answers.emplace_back("secret\n", start("exec_with_secrets", {{"serverId", "one"},
                                                                 {"command", "cat \"$S\"; echo"},
                                                                 {"useSudo", true},
                                                                 {"secrets", {{"S", "secret"}}}}));
    answers.emplace_back(std::string(40000, 'x') + "\n",
                         start("exec_command", {{"serverId", "one"}, {"command", long_text}}));
    // The upload is keyed by "upload" because its answer has no stdout, and it is checked only for
    // success.
    answers.emplace_back("upload",
                         start("sftp_upload", {{"serverId", "one"}, {"remotePath", path}, {"dataB64", "aGk="}}));
    for (auto& [expected, future] : answers) {
        auto answer = within(future);
        ASSERT_TRUE(answer.has_value()) << expected << ": " << answer.error();
        if (expected == "upload") continue;
        EXPECT_EQ((*answer)["stdout"], expected);
    }
    // The uploaded base64 text comes back unchanged.
    EXPECT_EQ(call("sftp_download", {{"serverId", "one"}, {"remotePath", path}}).value(), "aGk=");
    run("one", "rm -f " + path);
}

}  // namespace
}  // namespace kovrane::testing

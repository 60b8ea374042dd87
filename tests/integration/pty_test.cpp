// Terminal sessions against the private test sshd: output events, input,
// resizing, closing, replacement, and every failure the loopback server can give.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "util/base64.hpp"
#include "test_sshd.hpp"

namespace kovrane::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using namespace std::chrono_literals;

// Output events as the UI would get them, decoded per event name. Shared with
// the sink so that it outlives any late event.
class Screen {
public:
    // Decodes one Base64 payload and appends its bytes to the text kept under the event name. A
    // payload that fails to decode is stored as its JSON dump instead, and it wakes no waiter. The
    // decode runs before the lock is taken, so only the shared state is touched under the mutex.
    void add(const std::string& name, const Json& payload) {
        auto bytes = base64::decode(payload.get<std::string>());
        std::lock_guard guard(mutex_);
        if (!bytes) {
            bad_payloads_.push_back(payload.dump());
            return;
        }
        // Tracks the biggest single decoded event, which the large-output test bounds.
        largest_ = std::max(largest_, bytes->size());
        text_[name] += *bytes;
        // This wakes every waiter on any event. Each waiter re-checks only its own id's text, so
        // output for other ids just causes one more predicate check.
        changed_.notify_all();
    }

    // Waits until the output of `id` holds `wanted`; the limit only keeps a
    // broken session from hanging the suite.
    bool wait_for(const std::string& id, const std::string& wanted, std::chrono::seconds limit = 20s) {
        // The predicate is checked under the lock before the first wait, so output that arrived
        // before this call already counts. It returns false only when the limit runs out and the
        // text still lacks `wanted`. Using operator[] may insert an empty entry for an id that has
        // had no output yet.
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit,
                                 [&] { return text_["pty-output-" + id].find(wanted) != std::string::npos; });
    }

    // Text is keyed by the full event name, so an id's output is read under "pty-output-" + id. An
    // id with no output yields an empty string.
    std::string text(const std::string& id) {
        std::lock_guard guard(mutex_);
        return text_["pty-output-" + id];
    }
    std::size_t largest_event() {
        std::lock_guard guard(mutex_);
        return largest_;
    }
    // Returns a copy taken under the lock, so the caller can inspect it while events keep
    // arriving.
    std::vector<std::string> bad_payloads() {
        std::lock_guard guard(mutex_);
        return bad_payloads_;
    }

private:
    // Guards every member below, because add and the readers can run on different threads.
    std::mutex mutex_;
    std::condition_variable changed_;
    // Holds the decoded bytes per event name in arrival order. Nothing is ever cleared, so a
    // replaced session's output keeps growing under its old id.
    std::map<std::string, std::string> text_;
    std::vector<std::string> bad_payloads_;
    std::size_t largest_ = 0;
};

// Fixture that routes every event of the bridge state into one shared Screen and wraps the pty_*
// commands. Tests open sessions by id, type lines with markers and read the output back through
// the Screen.
class PtyTest : public BridgeTest {
protected:
    // screen_ is initialised before this body runs, so the pointer copied into the sink is the
    // same Screen the tests read.
    PtyTest() {
        state().set_event_sink(
            [screen = screen_](const std::string& name, const Json& payload) { screen->add(name, payload); });
    }

    // Password login for the account in PASS_USER, with server id "t" and root method None. It is
    // the default config of open_ok.
    static Json pass_server() {
        return server("t", env("PASS_USER"), password_auth(env("PASS_PASSWORD")), root("None"));
    }

    // The default 80 columns by 24 rows is what the first test reads back from stty size as "24
    // 80".
    bridge::Answer open(const std::string& id, const Json& config, std::uint32_t cols = 80, std::uint32_t rows = 24) {
        return call("pty_open", {{"sessionId", id}, {"config", config}, {"cols", cols}, {"rows", rows}});
    }
    // A successful open answers JSON null. A failed ASSERT returns from this helper only, so the
    // calling test keeps running.
    void open_ok(const std::string& id, const Json& config = pass_server()) {
        auto answer = open(id, config);
        ASSERT_TRUE(answer.has_value()) << answer.error();
        EXPECT_EQ(*answer, Json(nullptr));
    }
    // Input travels Base64-encoded in "data". The bad-input cases show it is decoded before the id
    // is looked up.
    bridge::Answer write(const std::string& id, const std::string& bytes) {
        return call("pty_write", {{"sessionId", id}, {"data", base64::encode(bytes)}});
    }
    // Types a line and waits for `wanted` in the output. Markers are built with
    // shell arithmetic so that the echo of the typed line never matches them.
    void type(const std::string& id, const std::string& line, const std::string& wanted) {
        auto answer = write(id, line + "\n");
        ASSERT_TRUE(answer.has_value()) << answer.error();
        // This waits up to Screen's default limit of 20 seconds and prints the whole output on
        // failure.
        ASSERT_TRUE(screen_->wait_for(id, wanted)) << "no " << wanted << " in:\n" << screen_->text(id);
    }
    std::string shell_pid(const std::string& id) {
        // A marker of its own per call: a replaced session's output stays under the same id.
        const std::string marker = "pid" + std::to_string(++pid_queries_) + "=";
        // For the third call the typed text is "echo pid$((3))=$$=". The shell prints
        // "pid3=<pid>=", and only that printed line contains "pid3=", because the echoed input
        // shows "pid$((3))=".
        type(id, "echo pid$((" + std::to_string(pid_queries_) + "))=$$=", marker);
        const std::string text = screen_->text(id);
        // find returns the first "pidN=", which is the printed one. The pid runs from there up to
        // the next '='.
        const auto start = text.find(marker) + marker.size();
        return text.substr(start, text.find('=', start) - start);
    }
    // Asks a fresh terminal whether a shell process has gone (it may take a
    // moment after the close reaches the server).
    void expect_shell_gone(const std::string& pid) {
        // The watcher polls with kill -0 up to 100 times, sleeping 0.1 s between tries, so about
        // ten seconds in all, and stops early once the process is gone. A final kill -0 decides
        // which word is printed.
        open_ok("watcher");
        type("watcher",
             "for i in $(seq 100); do kill -0 " + pid +
                 " 2>/dev/null || break; sleep 0.1; done; "
                 "kill -0 " +
                 pid + " 2>/dev/null && echo sh$((0))=alive || echo sh$((0))=gone",
             "sh0=");
        EXPECT_THAT(screen_->text("watcher"), HasSubstr("sh0=gone"));
        // Closes the watcher so its own shell does not outlive the check.
        call("pty_close", {{"sessionId", "watcher"}});
    }

    // Held by shared_ptr because the event sink keeps its own reference to it.
    std::shared_ptr<Screen> screen_ = std::make_shared<Screen>();
    // Numbers the pid markers. It is never reset, so each marker stays unique across all shell_pid
    // calls in one test.
    int pid_queries_ = 0;
};

TEST_F(PtyTest, RunsAShellThatEchoesResizesAndEndsOnClose) {
    open_ok("main");
    // The line is echoed as typed, "h$((0))i", so only the shell's printed "h0i" ends the wait.
    type("main", "echo h$((0))i", "h0i");
    type("main", "stty size; echo s$((0))z", "s0z");
    // stty size prints rows before columns, so the 80 by 24 open shows as "24 80".
    EXPECT_THAT(screen_->text("main"), HasSubstr("24 80\r\n"));
    type("main", "echo $TERM-t$((0))", "-t0");
    EXPECT_THAT(screen_->text("main"), HasSubstr("xterm-256color-t0"));

    // Resize answers null. The next stty size must then show 43 rows and 132 columns.
    EXPECT_EQ(call("pty_resize", {{"sessionId", "main"}, {"cols", 132}, {"rows", 43}}).value(), Json(nullptr));
    type("main", "stty size; echo s$((1))z", "s1z");
    EXPECT_THAT(screen_->text("main"), HasSubstr("43 132\r\n"));

    // The pid is taken before closing, because after the close any write to this id answers
    // "session not found".
    const std::string pid = shell_pid("main");
    EXPECT_EQ(call("pty_close", {{"sessionId", "main"}}).value(), Json(nullptr));
    EXPECT_EQ(write("main", "echo again\n").error(), "session not found");
    expect_shell_gone(pid);
    // Every output event in this test must have decoded as Base64.
    EXPECT_THAT(screen_->bad_payloads(), ::testing::IsEmpty());
}

TEST_F(PtyTest, AnswersUnknownIdsAndBadInputWithTheirTexts) {
    struct Case {
        const char* what;
        std::string command;
        Json args;
        bridge::Answer expected;
    };
    // Argument errors come before the session lookup. Both bad Base64 cases use the unknown id
    // "nope" yet get the decode error. Resize and close of an unknown id answer null rather than
    // an error.
    const Case cases[] = {
        {"write to an unknown id",
         "pty_write",
         {{"sessionId", "nope"}, {"data", "aGk="}},
         std::unexpected(std::string("session not found"))},
        {"bad Base64 is reported before the id is looked up",
         "pty_write",
         {{"sessionId", "nope"}, {"data", "a!Gk"}},
         std::unexpected(std::string("base64 decode: Invalid symbol 33, offset 1."))},
        {"a line break is not Base64",
         "pty_write",
         {{"sessionId", "nope"}, {"data", "aGk=\n"}},
         std::unexpected("base64 decode: " + base64::decode("aGk=\n").error())},
        {"resize of an unknown id", "pty_resize", {{"sessionId", "nope"}, {"cols", 10}, {"rows", 10}}, Json(nullptr)},
        {"close of an unknown id", "pty_close", {{"sessionId", "nope"}}, Json(nullptr)},
        {"cols must be an unsigned integer",
         "pty_resize",
         {{"sessionId", "x"}, {"cols", "80"}, {"rows", 24}},
         std::unexpected(std::string("invalid args `cols` for command `pty_resize`: "
                                     "invalid type: string \"80\", expected u32"))},
        {"data is required",
         "pty_write",
         {{"sessionId", "x"}},
         std::unexpected(std::string("invalid args `data` for command `pty_write`: "
                                     "command pty_write missing required key data"))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(call(c.command, c.args), c.expected) << c.what;
    }
}

// Binds a socket to port 0 on loopback so the kernel picks a free port, reads the port back with
// getsockname, then closes the socket, leaving no listener on it.
int closed_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

TEST_F(PtyTest, ReportsEachFailedOpeningStepInItsOwnWords) {
    const std::string missing_key = (data_dir() / "no-such-key").string();
    // Returns a copy of config with one key replaced, so each case changes exactly one setting of
    // the password server.
    auto with = [](Json config, const std::string& key, Json value) {
        config[key] = std::move(value);
        return config;
    };
    // Shared by the wrong-password case and the Both case. In the Both case the missing key file
    // gives way to the password attempt, and that password is also wrong.
    const std::string bad_password = "[Session(-18)] Authentication failed (username/password)";
    struct Case {
        const char* what;
        Json config;
        std::string prefix;
    };
    // Each case fails at a different step: name lookup, connect, timeout setup, password and key
    // authentication. Only the start of each error is compared.
    const Case cases[] = {
        {"unresolvable host", with(pass_server(), "host", "no-such-host.invalid"), "DNS error: "},
        {"closed port", with(pass_server(), "port", closed_port()), "connect error: Connection refused"},
        {"zero connect timeout", with(pass_server(), "timeout", 0), "connect error: cannot set a 0 duration timeout"},
        {"wrong password", with(pass_server(), "auth_method", password_auth("wrong")), "auth error: " + bad_password},
        {"missing key file", server("t", env("KEY_USER"), key_auth(missing_key), root("None")),
         "key auth error: [Session("},
        {"Both, key and password wrong",
         server("t", env("KEY_USER"),
                {{"type", "Both"}, {"password", "wrong"}, {"path", missing_key}, {"passphrase", nullptr}},
                root("None")),
         "auth error: " + bad_password},
    };
    for (const Case& c : cases) {
        auto answer = open("fail", c.config);
        // The ASSERT stops the test at the first case whose open succeeds.
        ASSERT_FALSE(answer.has_value()) << c.what;
        EXPECT_THAT(answer.error(), StartsWith(c.prefix)) << c.what;
    }
    // None of the failed opens left a session under "fail".
    EXPECT_EQ(write("fail", "x").error(), "session not found");
}

TEST_F(PtyTest, ReportsAPeerThatIsNoSshServerAsAHandshakeError) {
    // A plain TCP listener on a kernel-chosen loopback port plays the peer. It sends an HTTP
    // status line where an SSH banner is expected.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    ASSERT_EQ(::listen(listener, 1), 0);
    // The peer accepts one connection, writes the text and closes it, so the open sees a non-SSH
    // greeting followed by end of stream.
    std::thread peer([listener] {
        const int accepted = ::accept(listener, nullptr, nullptr);
        const char banner[] = "HTTP/1.0 400 Bad Request\r\n\r\n";
        // sizeof banner - 1 leaves out the terminating NUL.
        [[maybe_unused]] auto sent = ::send(accepted, banner, sizeof banner - 1, 0);
        ::close(accepted);
    });
    Json config = pass_server();
    config["port"] = ntohs(address.sin_port);
    auto answer = open("fail", config);
    // Joined only after open has answered. By then the peer has accepted and closed its
    // connection.
    peer.join();
    ::close(listener);
    ASSERT_FALSE(answer.has_value());
    EXPECT_THAT(answer.error(), StartsWith("handshake error: [Session(-"));
}

TEST_F(PtyTest, KeyLoginAndBothFallingBackToThePasswordOpen) {
    open_ok("key", server("t", env("KEY_USER"), key_auth(env("KEY_ED25519")), root("None")));
    type("key", "echo k$((0))y", "k0y");
    // With Both, the missing key file does not stop the login: the password in KEY_PASSWORD
    // completes it.
    open_ok("both", server("t", env("KEY_USER"),
                           {{"type", "Both"},
                            {"password", env("KEY_PASSWORD")},
                            {"path", (data_dir() / "no-such-key").string()},
                            {"passphrase", nullptr}},
                           root("None")));
    type("both", "echo b$((0))h", "b0h");
}

// Reads the whole file as text. An unreadable or missing file yields an empty string.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

TEST_F(PtyTest, SharesTheKnownHostsStoreAndRefusesAChangedKey) {
    open_ok("first");
    // The first open recorded the server's host key in the store under data_dir.
    call("pty_close", {{"sessionId", "first"}});
    const auto store = data_dir() / "known_hosts";
    const std::string recorded = read_file(store);
    // Entries take the form [host]:port, then the key type and key, as OpenSSH writes them for a
    // port other than the default.
    ASSERT_THAT(recorded, StartsWith("[" + env("SSHD_HOST") + "]:" + std::to_string(sshd_port()) + " "));

    // The connection manager trusts what the terminal recorded, and the other way round.
    connect(pass_server());
    // The connection manager accepts the key the terminal recorded and writes nothing, so the file
    // stays byte-identical.
    EXPECT_EQ(read_file(store), recorded);

    std::istringstream fields(recorded);
    std::string host_field, key_type, key_text;
    // Splits the single recorded line into host pattern, key type and Base64 key.
    fields >> host_field >> key_type >> key_text;
    const auto other_key = data_dir() / "other";
    // ssh-keygen makes a fresh ed25519 pair with an empty passphrase, giving a valid key that
    // differs from the server's.
    ASSERT_EQ(std::system(("ssh-keygen -q -t ed25519 -N '' -f " + other_key.string() + " >/dev/null").c_str()), 0);
    std::istringstream other(read_file(other_key.string() + ".pub"));
    std::string other_type, other_text;
    other >> other_type >> other_text;
    // Rewrites the store so the same host pattern now carries the other key.
    std::ofstream(store) << host_field << " " << other_type << " " << other_text << "\n";

    // A wrong password shows that the key check answered before any credential.
    auto answer = open("changed", server("t", env("PASS_USER"), password_auth("wrong"), root("None")));
    ASSERT_FALSE(answer.has_value());
    // The message shows host:port without the brackets used in the store.
    EXPECT_THAT(answer.error(),
                StartsWith("호스트 키 불일치 (" + env("SSHD_HOST") + ":" + std::to_string(sshd_port()) + "): "));
}

TEST_F(PtyTest, RefusesAKeyOfATypeTheStoreHasNoLineFor) {
    // The store knows the server by another RSA key; the server also has an ed25519 key.
    const auto other_key = data_dir() / "other";
    // No session has been opened in this test, so the data directory is created before ssh-keygen
    // writes into it.
    std::filesystem::create_directories(data_dir());
    ASSERT_EQ(std::system(("ssh-keygen -q -t rsa -N '' -f " + other_key.string() + " >/dev/null").c_str()), 0);
    std::istringstream other(read_file(other_key.string() + ".pub"));
    std::string other_type, other_text;
    other >> other_type >> other_text;
    const auto store = data_dir() / "known_hosts";
    // The store holds only this one RSA line for the server's host and port.
    const std::string stored =
        "[" + env("SSHD_HOST") + "]:" + std::to_string(sshd_port()) + " " + other_type + " " + other_text + "\n";
    std::ofstream(store) << stored;

    auto answer = open("other-type", server("t", env("PASS_USER"), password_auth("wrong"), root("None")));
    ASSERT_FALSE(answer.has_value());
    EXPECT_THAT(answer.error(),
                StartsWith("호스트 키 불일치 (" + env("SSHD_HOST") + ":" + std::to_string(sshd_port()) + "): "));
    // The refused open must leave the store exactly as written, with no line added for the
    // server's ed25519 key.
    EXPECT_EQ(read_file(store), stored);
}

TEST_F(PtyTest, OpeningUnderATakenIdReplacesAndClosesTheFirstSession) {
    open_ok("dup");
    const std::string first_pid = shell_pid("dup");
    // Opening "dup" again while the first session is live replaces it. The shell_pid markers stay
    // distinct because pid_queries_ keeps counting.
    open_ok("dup");
    const std::string second_pid = shell_pid("dup");
    EXPECT_NE(first_pid, second_pid);
    expect_shell_gone(first_pid);
    // The replacing session under the same id still runs commands.
    type("dup", "echo s$((0))till", "s0till");
    call("pty_close", {{"sessionId", "dup"}});
}

TEST_F(PtyTest, CarriesKoreanTextAndInvalidUtf8AsRawBytes) {
    open_ok("utf");
    // The typed line holds $((6*7)), so only the shell's output contains "=42", with the multibyte
    // text before it intact.
    type("utf", "echo 한글=$((6*7))", "한글=42");
    // Bytes that are not UTF-8 arrive exactly as the server sent them.
    type("utf", "printf 'r%sw\\377\\376\\n' $((0))", "r0w");
    // The terminal turns the newline into \r\n. The two non-UTF-8 bytes must pass through the
    // Base64 events unchanged.
    EXPECT_THAT(screen_->text("utf"), HasSubstr("r0w\xff\xfe\r\n"));
    call("pty_close", {{"sessionId", "utf"}});
}

TEST_F(PtyTest, AWriteAProgramDoesNotReadHoldsUpNothingElse) {
    // Server "s" gives a plain command path that is checked while the stuck write is pending.
    connect(server("s", env("PASS_USER"), password_auth(env("PASS_PASSWORD")), root("None")));
    open_ok("stuck");
    open_ok("free");
    // The shell's program neither reads its input nor lets the terminal echo it.
    type("stuck", "stty -icanon -echo; echo sl$((0))eeps; sleep 600", "sl0eeps");
    // start sends the write without waiting for its answer. The write is 4 << 20, or 4194304,
    // bytes, and the test expects it to stay unanswered while nothing reads.
    auto stuck = start("pty_write", {{"sessionId", "stuck"}, {"data", base64::encode(std::string(4 << 20, 'x'))}});

    // Keys sent without waiting for each other arrive in the order they were sent.
    std::vector<std::future<bridge::Answer>> keys;
    // Every character is a separate pty_write, and all of them are started before any answer is
    // awaited.
    for (char key : std::string("echo or$((0))der-abcdefghij\n"))
        keys.push_back(start("pty_write", {{"sessionId", "free"}, {"data", base64::encode(std::string(1, key))}}));
    ASSERT_TRUE(screen_->wait_for("free", "or0der-abcdefghij")) << screen_->text("free");
    for (auto& key : keys) EXPECT_EQ(key.get().value(), Json(nullptr));
    // A command on server "s" still answers while the large write to "stuck" is pending.
    EXPECT_EQ(run("s", "echo o$((1))k")["stdout"], "o1k\n");
    // wait_for(0s) only polls: the stuck write must still be unanswered at this point.
    EXPECT_NE(stuck.wait_for(0s), std::future_status::ready);

    // Closing the session is what ends the pending write.
    EXPECT_EQ(call("pty_close", {{"sessionId", "stuck"}}).value(), Json(nullptr));
    // The limit only keeps a broken build from hanging the suite.
    ASSERT_EQ(stuck.wait_for(60s), std::future_status::ready);
    EXPECT_EQ(stuck.get().error(), "session closed");
    // The other session keeps working after the stuck one is closed.
    type("free", "echo st$((1))ill", "st1ill");
    call("pty_close", {{"sessionId", "free"}});
}

TEST_F(PtyTest, KoreanTypedKeyByKeyReachesTheLineEditorAsText) {
    // The test accounts log in with no locale at all, as on many servers.
    open_ok("keys");
    // Each key is one pty_write, and each Korean syllable goes as its full multibyte sequence in a
    // single write.
    for (const std::string key :
         {"e", "c", "h", "o", " ", "한", "글", "=", "$", "(", "(", "6", "*", "7", ")", ")", "\n"}) {
        auto answer = write("keys", key);
        ASSERT_TRUE(answer.has_value()) << answer.error();
    }
    ASSERT_TRUE(screen_->wait_for("keys", "한글=42")) << screen_->text("keys");
    // locale charmap prints the character set the shell runs under.
    type("keys", "locale charmap; echo c$((0))m", "c0m");
    EXPECT_THAT(screen_->text("keys"), HasSubstr("UTF-8\r\n"));
    call("pty_close", {{"sessionId", "keys"}});
}

TEST_F(PtyTest, DeliversLargeOutputCompleteAndInOrderInCappedBursts) {
    open_ok("big");
    type("big", "seq 1 200000; echo do$((0))ne", "do0ne");
    std::string expected;
    // Builds the exact expected stream: seq prints 1 to 200000, each line ending in \r\n after
    // terminal translation, then the marker.
    for (int i = 1; i <= 200000; ++i) expected += std::to_string(i) + "\r\n";
    expected += "do0ne";
    EXPECT_THAT(screen_->text("big"), HasSubstr(expected));
    // No single output event decoded to more than 73728 bytes, so this output of over a megabyte
    // arrived across many events.
    EXPECT_LE(screen_->largest_event(), 73728u);
    call("pty_close", {{"sessionId", "big"}});
}

TEST_F(PtyTest, WritingAfterTheShellExitedFails) {
    open_ok("gone");
    // exit ends the shell after it prints "by0e", after which the server closes the channel.
    type("gone", "echo by$((0))e; exit", "by0e");
    // The server's close of the channel arrives shortly after the shell's last output.
    bridge::Answer answer = Json(nullptr);
    for (int attempt = 0; attempt < 100 && answer.has_value(); ++attempt) {
        std::this_thread::sleep_for(50ms);
        answer = write("gone", "x");
    }
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error(), "write: [Session(-26)] The remote end has closed the channel");
    // Closing a session whose channel is already gone still answers null.
    EXPECT_EQ(call("pty_close", {{"sessionId", "gone"}}).value(), Json(nullptr));
}

}  // namespace
}  // namespace kovrane::testing

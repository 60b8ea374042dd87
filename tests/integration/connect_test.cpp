// Connecting to the test sshd: every step's message, key logins and the host-key store.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "test_sshd.hpp"

namespace kovrane::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// connect_with wraps a config in a connect_server request and returns the Answer as is, so tests
// can read the error text of a failed connect.
class ConnectTest : public BridgeTest {
protected:
    bridge::Answer connect_with(Json config) { return call("connect_server", {{"config", std::move(config)}}); }

    Json pass_server() { return server("s", env("PASS_USER"), password_auth(env("PASS_PASSWORD")), root("None")); }
    // Host and port in the form the error messages use.
    std::string endpoint() { return env("SSHD_HOST") + ":" + std::to_string(sshd_port()); }
};

// A listening socket on loopback that the test controls.
struct LocalListener {
    // The socket is created during member initialisation, before the constructor body binds it.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int port = 0;
    // Binding to port 0 lets the kernel pick a free loopback port, and getsockname reads that
    // choice back into port. backlog is passed to listen unchanged.
    explicit LocalListener(int backlog) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd, backlog);
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    // close(-1) only fails with EBADF, so a listener whose fd was set to -1 closes nothing here.
    ~LocalListener() { ::close(fd); }
};

TEST_F(ConnectTest, LogsInWithEveryKindOfCredential) {
    const std::string key_user = env("KEY_USER");
    const std::vector<std::pair<std::string, Json>> cases = {
        {"password with quotes, spaces and Korean", password_auth(env("PASS_PASSWORD"))},
        {"ed25519 key", key_auth(env("KEY_ED25519"))},
        {"ed25519 key with passphrase", key_auth(env("KEY_ED25519_PP"), env("KEY_ED25519_PASSPHRASE"))},
        {"rsa key", key_auth(env("KEY_RSA"))},
        {"rsa key with passphrase", key_auth(env("KEY_RSA_PP"), env("KEY_RSA_PASSPHRASE"))},
        {"ecdsa key", key_auth(env("KEY_ECDSA"))},
        {"ecdsa key with passphrase", key_auth(env("KEY_ECDSA_PP"), env("KEY_ECDSA_PASSPHRASE"))},
        {"wrong key file, right password",
         Json{{"type", "Both"}, {"password", env("KEY_PASSWORD")}, {"path", "/nonexistent/key"}}},
    };
    for (const auto& [label, auth] : cases) {
        // Only the first label starts with "password". Every key case, including the one that
        // falls back to KEY_PASSWORD, logs in as KEY_USER.
        const std::string user = label.starts_with("password") ? env("PASS_USER") : key_user;
        auto answer = connect_with(server("s", user, auth, root("None")));
        ASSERT_TRUE(answer.has_value()) << label << ": " << answer.error();
        EXPECT_EQ(*answer, "서버 'test s' 연결 성공") << label;
        // whoami shows that the session belongs to the user that logged in.
        EXPECT_EQ(run("s", "whoami")["stdout"], user + "\n") << label;
    }
}

TEST_F(ConnectTest, ReportsTheFailedStep) {
    const std::string port = std::to_string(sshd_port());
    const std::string pass_user = env("PASS_USER");
    const std::string key_user = env("KEY_USER");

    struct Case {
        std::string label;
        Json config;
        std::string expected_prefix;
    };
    // Each broken config differs from the working one in a single field, so each failure belongs
    // to one step.
    Json unresolvable = pass_server();
    unresolvable["host"] = "no-such-host.invalid";
    Json zero_timeout = pass_server();
    zero_timeout["timeout"] = 0;
    // Binding and closing at once yields a port that nothing listens on, so connecting to it is
    // refused.
    LocalListener closed(1);
    const int closed_port = closed.port;
    ::close(closed.fd);
    // The fd number is already closed. Setting -1 keeps the destructor from closing it again, when
    // it may by then belong to another descriptor.
    closed.fd = -1;
    Json refused = pass_server();
    refused["port"] = closed_port;

    // Both key cases are matched only up to "[Session(", leaving the following code unchecked.
    const std::vector<Case> cases = {
        {"unresolvable host", unresolvable, "호스트 확인 실패 (no-such-host.invalid): "},
        {"zero timeout", zero_timeout, "연결 실패 (" + endpoint() + "): cannot set a 0 duration timeout"},
        {"closed port", refused, "연결 실패 (127.0.0.1:" + std::to_string(closed_port) + "): Connection refused"},
        {"wrong password", server("s", pass_user, password_auth("wrong"), root("None")),
         "비밀번호 인증 실패: [Session(-18)] Authentication failed (username/password)"},
        {"missing key file", server("s", key_user, key_auth("/nonexistent/key"), root("None")),
         "키 인증 실패: [Session("},
        {"wrong key passphrase", server("s", key_user, key_auth(env("KEY_ED25519_PP"), "wrong"), root("None")),
         "키 인증 실패: [Session("},
        {"wrong key and wrong password",
         server("s", key_user, Json{{"type", "Both"}, {"password", "wrong"}, {"path", "/nonexistent/key"}},
                root("None")),
         "인증 실패: [Session(-18)] Authentication failed (username/password)"},
    };
    for (const auto& c : cases) {
        auto answer = connect_with(c.config);
        ASSERT_FALSE(answer.has_value()) << c.label;
        EXPECT_THAT(answer.error(), StartsWith(c.expected_prefix)) << c.label;
        // No failure may leave "s" in the connection table.
        EXPECT_EQ(call("is_connected", {{"serverId", "s"}}).value(), false) << c.label;
    }
}

TEST_F(ConnectTest, ConnectTimesOutWhenTheServerNeverAccepts) {
    // A listener with a full accept queue drops further SYNs, like a filtered port.
    LocalListener listener(0);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, so each connect returns at once instead of waiting for a slot in the full
        // queue.
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(listener.port));
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(fd);
    }
    Json config = pass_server();
    config["port"] = listener.port;
    // A 1 s timeout makes the expected failure quick.
    config["timeout"] = 1;
    auto answer = connect_with(config);
    // The fillers stay open until the answer arrives, since closing them would empty the queue and
    // let the connect through.
    for (int fd : fillers) ::close(fd);
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error(), "연결 실패 (127.0.0.1:" + std::to_string(listener.port) + "): connection timed out");
}

TEST_F(ConnectTest, SilentServersTimeOutAndNeverHoldUpCommandsForOthers) {
    connect(pass_server());
    // Accepts TCP (the kernel completes it) and never says a word.
    LocalListener silent(128);
    const std::string timed_out = "연결 실패 (127.0.0.1:" + std::to_string(silent.port) + "): connection timed out";
    Json config = pass_server();
    config["port"] = silent.port;
    // 6 s leaves time to run the echo check below while every connect is still pending.
    config["timeout"] = 6;

    struct Pending {
        std::string expected;
        std::future<bridge::Answer> answer;
    };
    std::vector<Pending> pending;
    for (int i = 0; i < 40; ++i) {
        // A distinct id for each of the 40 connects, so they do not share one table entry.
        config["id"] = "silent" + std::to_string(i);
        pending.push_back({timed_out, start("connect_server", {{"config", config}})});
    }
    pending.push_back({timed_out, start("test_connection", {{"config", config}})});
    // pty_open reports the same timeout with its own wording.
    pending.push_back({"connect error: connection timed out",
                       start("pty_open", {{"sessionId", "silent"}, {"config", config}, {"cols", 80}, {"rows", 24}})});

    // The connected server answers while every connect above still waits.
    EXPECT_EQ(run("s", "echo al$((1))ive")["stdout"], "al1ive\n");
    // wait_for(0s) only polls: none of the 42 requests may have finished yet.
    for (auto& p : pending) EXPECT_NE(p.answer.wait_for(std::chrono::seconds(0)), std::future_status::ready);

    for (auto& p : pending) {
        // The limit only keeps a broken build from hanging the suite.
        ASSERT_EQ(p.answer.wait_for(std::chrono::seconds(120)), std::future_status::ready);
        auto answer = p.answer.get();
        ASSERT_FALSE(answer.has_value());
        EXPECT_EQ(answer.error(), p.expected);
    }
}

TEST_F(ConnectTest, HandshakeFailsAgainstAServerThatDoesNotSpeakSsh) {
    LocalListener listener(4);
    std::thread server_side([&] {
        // Accepts the bridge's connection and answers with HTTP text before closing.
        int client = ::accept(listener.fd, nullptr, nullptr);
        const char reply[] = "HTTP/1.0 400 Bad Request\r\n\r\n";
        (void)!::write(client, reply, sizeof reply - 1);
        ::close(client);
    });
    Json config = pass_server();
    config["port"] = listener.port;
    auto answer = connect_with(config);
    // The thread is joined before the asserts, since a failed ASSERT returns and destroying a
    // joinable std::thread calls std::terminate.
    server_side.join();
    ASSERT_FALSE(answer.has_value());
    EXPECT_THAT(answer.error(), StartsWith("핸드셰이크 실패: [Session(-"));
}

// Reads the whole file into one string.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

TEST_F(ConnectTest, TrustsANewHostOnceAndRefusesAChangedKeyBeforeLoggingIn) {
    connect(pass_server());
    const auto store = data_dir() / "known_hosts";
    // The first connect has written the store, and its line starts with "[host]:port ".
    const std::string first = read_file(store);
    const std::string entry_name = "[" + env("SSHD_HOST") + "]:" + std::to_string(sshd_port()) + " ";
    ASSERT_THAT(first, StartsWith(entry_name));

    // The same key is accepted and not recorded twice.
    connect(pass_server());
    EXPECT_EQ(read_file(store), first);
    // Disconnects so the next connect starts a fresh handshake that checks the key.
    call("disconnect_server", {{"serverId", "s"}});

    // Replace the stored key with another key of the same type.
    std::istringstream fields(first);
    std::string host_field, key_type, key_text;
    // The first three fields of the stored line are the host name, the key type and the key text.
    fields >> host_field >> key_type >> key_text;
    const auto other_key = data_dir() / "other";
    // Maps the stored key type to an ssh-keygen type name. Anything other than ed25519 or rsa is
    // taken as ecdsa.
    const std::string keygen_type = key_type == "ssh-ed25519" ? "ed25519" : key_type == "ssh-rsa" ? "rsa" : "ecdsa";
    ASSERT_EQ(
        std::system(("ssh-keygen -q -t " + keygen_type + " -N '' -f " + other_key.string() + " >/dev/null").c_str()),
        0);
    std::istringstream other(read_file(other_key.string() + ".pub"));
    std::string other_type, other_text;
    other >> other_type >> other_text;
    std::ofstream(store) << "# kept as it is\n" << host_field << " " << other_type << " " << other_text << "\n";

    // A wrong password shows that no credential was tried: the key check answers first.
    auto answer = connect_with(server("s", env("PASS_USER"), password_auth("wrong"), root("None")));
    ASSERT_FALSE(answer.has_value());
    EXPECT_THAT(answer.error(), StartsWith("호스트 키 불일치 (" + endpoint() + "): "));
    EXPECT_THAT(answer.error(), HasSubstr(store.string() + " 파일의 2번째 줄을 삭제한 뒤"));
    EXPECT_EQ(call("is_connected", {{"serverId", "s"}}).value(), false);
}

// A store line for the test server with the public key in `pub_file`.
std::string store_line(const std::string& pub_file) {
    // Uses the first two fields of the .pub file, the type and the key, and puts the same
    // "[host]:port" form the store uses before them.
    std::istringstream fields(read_file(pub_file));
    std::string type, key;
    fields >> type >> key;
    return "[" + env("SSHD_HOST") + "]:" + std::to_string(sshd_port()) + " " + type + " " + key + "\n";
}

TEST_F(ConnectTest, AKeyOfATypeTheStoreHasNoLineForIsRefusedToo) {
    // The server has an ed25519 and an RSA host key, and no ECDSA key.
    const auto store = data_dir() / "known_hosts";
    // No connect has run yet in this test, so the data directory may not exist before the store is
    // written into it.
    std::filesystem::create_directories(data_dir());
    // Generates a fresh key pair of the given type, a key the server never had.
    const auto foreign = [&](const std::string& type) {
        const auto file = data_dir() / ("foreign_" + type);
        EXPECT_EQ(std::system(("ssh-keygen -q -t " + type + " -N '' -f " + file.string() + " >/dev/null").c_str()), 0);
        return store_line(file.string() + ".pub");
    };
    struct Case {
        std::string label;
        std::string stored;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"the server's own RSA key alone", store_line(env("SSHD_HOSTKEY_RSA_PUB")), true},
        {"another RSA key", foreign("rsa"), false},
        {"an ECDSA key, a type the server does not have", foreign("ecdsa"), false},
    };
    for (const auto& c : cases) {
        // Each case replaces the whole store with its single line.
        std::ofstream(store) << c.stored;
        // A wrong password for the refused cases shows that no credential was tried.
        auto answer = connect_with(
            server("s", env("PASS_USER"), password_auth(c.accepted ? env("PASS_PASSWORD") : "wrong"), root("None")));
        if (c.accepted) {
            EXPECT_TRUE(answer.has_value()) << c.label << ": " << answer.error();
        } else {
            ASSERT_FALSE(answer.has_value()) << c.label;
            EXPECT_THAT(answer.error(), StartsWith("호스트 키 불일치 (" + endpoint() + "): ")) << c.label;
            EXPECT_THAT(answer.error(), HasSubstr(" 파일의 1번째 줄을 삭제한 뒤")) << c.label;
        }
        // Nothing is added next to a stored key, whatever its type.
        EXPECT_EQ(read_file(store), c.stored) << c.label;
        // Disconnects so that each case starts a fresh handshake.
        call("disconnect_server", {{"serverId", "s"}});
    }
}

TEST_F(ConnectTest, TestConnectionPrintsTheTestCommandAndLeavesTheTableAlone) {
    auto answer = call("test_connection", {{"config", pass_server()}});
    ASSERT_TRUE(answer.has_value()) << answer.error();
    const std::string text = answer->get<std::string>();
    // The answer starts with "connected" and the test command's output, with the last newline
    // removed.
    EXPECT_THAT(text, StartsWith("connected\nLinux "));
    EXPECT_NE(text.back(), '\n');
    // test_connection leaves no entry for the id in the table.
    EXPECT_EQ(call("is_connected", {{"serverId", "s"}}).value(), false);

    Json wrong = pass_server();
    // Replaces only the credentials of the working config.
    wrong["auth_method"] = password_auth("wrong");
    auto failed = call("test_connection", {{"config", wrong}});
    ASSERT_FALSE(failed.has_value());
    EXPECT_THAT(failed.error(), StartsWith("비밀번호 인증 실패: "));
}

}  // namespace
}  // namespace kovrane::testing

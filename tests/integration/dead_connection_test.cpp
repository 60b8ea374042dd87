// A connection whose network path dies stays in the table; its next command
// fails with the library's error instead of hanging or being reported as done.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "test_sshd.hpp"

namespace kovrane::testing {
namespace {

using ::testing::StartsWith;

// Forwards one TCP connection to the test sshd until cut.
class CuttableProxy {
public:
    // Listens on a free loopback port and starts the forwarding thread at once, so the port is
    // ready to connect to before the constructor returns.
    explicit CuttableProxy(int target_port) : target_port_(target_port) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = loopback(0);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 1);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { forward(); });
    }
    // cut() makes the forwarding loop stop within one 50 ms poll, so join returns. The listener is
    // closed only after the thread is done with it.
    ~CuttableProxy() {
        cut();
        thread_.join();
        ::close(listener_);
    }
    int port() const { return port_; }
    // Both directions go silent and closed, as when a cable is pulled and the peer gives up.
    void cut() { cut_ = true; }

private:
    static sockaddr_in loopback(int port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        return address;
    }

    // Forwards a single connection: it accepts one client, then copies bytes both ways until cut_
    // is set.
    void forward() {
        pollfd accepting{listener_, POLLIN, 0};
        // Polls every 50 ms so that a cut made before any client arrives is still noticed.
        while (!cut_ && ::poll(&accepting, 1, 50) == 0) {}
        if (cut_) return;
        const int client = ::accept(listener_, nullptr, nullptr);
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in target = loopback(target_port_);
        ::connect(server, reinterpret_cast<sockaddr*>(&target), sizeof target);
        pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        char buffer[65536];
        while (!cut_) {
            // A timeout or poll error just loops back to check cut_.
            if (::poll(ends, 2, 50) <= 0) continue;
            for (int i = 0; i < 2; ++i) {
                // POLLHUP is included so a closed end is read. Its read returns 0 and stops
                // forwarding.
                if (!(ends[i].revents & (POLLIN | POLLHUP))) continue;
                const ssize_t n = ::read(ends[i].fd, buffer, sizeof buffer);
                // A closed end, a read error or a short write all set cut_ from this thread, which
                // ends both directions.
                if (n <= 0 || ::write(ends[1 - i].fd, buffer, static_cast<size_t>(n)) != n) cut_ = true;
            }
        }
        ::close(client);
        ::close(server);
    }

    int target_port_;
    int listener_ = -1;
    int port_ = 0;
    // Atomic because the test thread and the forwarding thread both read and write it.
    std::atomic<bool> cut_{false};
    std::thread thread_;
};

class DeadConnectionTest : public BridgeTest {};

TEST_F(DeadConnectionTest, StaysConnectedAndFailsItsNextCommand) {
    CuttableProxy proxy(sshd_port());
    Json config = server("s", env("PASS_USER"), password_auth(env("PASS_PASSWORD")), root("None"));
    // Sends the connection through the proxy, so the test can cut its path.
    config["port"] = proxy.port();
    connect(config);
    EXPECT_EQ(run("s", "echo alive")["stdout"], "alive\n");

    proxy.cut();
    // The cut is not noticed until traffic is needed, so the entry stays.
    EXPECT_EQ(call("is_connected", {{"serverId", "s"}}).value(), true);
    auto answer = call("exec_command", {{"serverId", "s"}, {"command", "echo never"}});
    ASSERT_FALSE(answer.has_value());
    EXPECT_THAT(answer.error(), StartsWith("채널 생성 실패: [Session(-"));
    // The failed command does not remove the connection from the table.
    EXPECT_EQ(call("is_connected", {{"serverId", "s"}}).value(), true);
}

}  // namespace
}  // namespace kovrane::testing

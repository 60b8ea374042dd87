// Every cipher the core may agree on moves bulk data intact both ways. The
// library hands whole runs of blocks to the cipher in one call; the block
// at either end of a packet (length, padding, tag or separate MAC) is where a
// wrong count would show, for integrated tags (GCM), separate MACs computed
// before or after encryption (CTR with and without encrypt-then-MAC) and
// chacha20-poly1305 alike.
#include <random>
#include <string>

#include "ssh/session.hpp"
#include "ssh/sftp.hpp"
#include "ssh/socket.hpp"
#include "drive.hpp"
#include "test_sshd.hpp"

namespace kovrane::testing {
namespace {

// One case: the cipher and the MAC, each offered for both directions.
struct CipherCase {
    const char* cipher;
    const char* mac;
};

class CipherTest : public ::testing::TestWithParam<CipherCase> {};

std::string random_bytes(std::size_t size) {
    // Seeding with the size makes each size always give the same bytes, so a failure repeats. Each
    // char keeps the low 8 bits of a 64-bit draw.
    std::mt19937_64 generator(size);
    std::string bytes(size, '\0');
    for (auto& byte : bytes) byte = static_cast<char>(generator());
    return bytes;
}

TEST_P(CipherTest, SftpRoundTripKeepsEveryByte) {
    const auto [cipher, mac] = GetParam();
    auto socket = ssh::connect_tcp(env("SSHD_HOST"), static_cast<std::uint16_t>(sshd_port()), 10);
    ASSERT_TRUE(socket);
    auto session = ssh::Session::create(std::move(*socket));
    ASSERT_TRUE(session) << session.error();
    LIBSSH2_SESSION* raw = (*session)->get();
    // Offering exactly one cipher in each direction means the handshake either agrees on it or
    // fails.
    for (int direction : {LIBSSH2_METHOD_CRYPT_CS, LIBSSH2_METHOD_CRYPT_SC})
        ASSERT_EQ(libssh2_session_method_pref(raw, direction, cipher), 0) << cipher;
    for (int direction : {LIBSSH2_METHOD_MAC_CS, LIBSSH2_METHOD_MAC_SC})
        ASSERT_EQ(libssh2_session_method_pref(raw, direction, mac), 0) << mac;
    ASSERT_TRUE((*session)->handshake()) << (*session)->last_error();
    // The preferences are the same both ways, so checking the server-to-client direction is
    // enough.
    ASSERT_STREQ(libssh2_session_methods(raw, LIBSSH2_METHOD_CRYPT_SC), cipher);
    // GCM and chacha20-poly1305 carry their own tag, so the negotiated MAC is compared only for
    // the CTR cases.
    if (std::string(cipher).ends_with("-ctr")) {
        ASSERT_STREQ(libssh2_session_methods(raw, LIBSSH2_METHOD_MAC_SC), mac);
    }

    const std::string user = env("PASS_USER");
    const std::string password = env("PASS_PASSWORD");
    // Authentication calls libssh2 directly with explicit lengths; nullptr gives no
    // password-change callback.
    ASSERT_EQ(libssh2_userauth_password_ex(raw, user.c_str(), static_cast<unsigned>(user.size()), password.c_str(),
                                           static_cast<unsigned>(password.size()), nullptr),
              0)
        << (*session)->last_error();

    // Not a multiple of any block or packet size, and larger than a window.
    const std::string bytes = random_bytes(5 * 1024 * 1024 + 4093);
    // A relative path with one file per cipher, so the cases do not share a file.
    const std::string path = std::string("kvt-cipher-") + cipher;
    std::string back;
    // drive_once runs the coroutine on the session and returns its string: empty on success,
    // otherwise the failing step's prefixed message.
    const std::string failed = drive_once(std::move(*session), [&](ssh::Io& io) -> ssh::Task<std::string> {
        auto sftp = co_await ssh::SftpSession::start(io, std::chrono::milliseconds(0));
        if (!sftp) co_return "start: " + sftp.error();
        {
            auto file = co_await sftp->open_write(path);
            if (!file) co_return "open for writing: " + file.error();
            if (auto written = co_await file->write_all(bytes); !written) co_return "write: " + written.error();
            if (auto closed = co_await file->close(); !closed) co_return "close: " + closed.error();
        }
        {
            auto file = co_await sftp->open_read(path);
            if (!file) co_return "open for reading: " + file.error();
            std::string buffer(ssh::kSftpChunk, '\0');
            for (;;) {
                auto n = co_await file->read(buffer);
                if (!n) co_return "read: " + n.error();
                // A read of 0 bytes marks end of file.
                if (*n == 0) break;
                back.append(buffer, 0, *n);
            }
            (void)co_await file->close();
        }
        // The file is removed only on the path where writing and reading both succeeded.
        if (auto removed = co_await sftp->remove(path); !removed) co_return "remove: " + removed.error();
        co_return std::string();
    });
    ASSERT_EQ(failed, "");
    // The size is checked first, so a short transfer reports two lengths instead of a content
    // mismatch.
    ASSERT_EQ(back.size(), bytes.size());
    // The comparison sits inside EXPECT_TRUE so a failure does not print megabytes of binary data.
    EXPECT_TRUE(back == bytes) << "content differs";
}

// aes256-ctr is paired with an encrypt-then-MAC MAC and aes128-ctr with a plain one, so both MAC
// orders are covered.
INSTANTIATE_TEST_SUITE_P(Ciphers, CipherTest,
                         ::testing::Values(CipherCase{"aes128-gcm@openssh.com", "hmac-sha2-256"},
                                           CipherCase{"aes256-gcm@openssh.com", "hmac-sha2-256"},
                                           CipherCase{"aes128-ctr", "hmac-sha2-256"},
                                           CipherCase{"aes256-ctr", "hmac-sha2-512-etm@openssh.com"},
                                           CipherCase{"chacha20-poly1305@openssh.com", "hmac-sha2-256"}),
                         [](const auto& info) {
                             std::string name = std::string(info.param.cipher) + "_" + info.param.mac;
                             for (auto& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
}  // namespace kovrane::testing

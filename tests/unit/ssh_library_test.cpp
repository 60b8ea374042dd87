// The core must run the libssh2 it was built for: 1.10 signs RSA user keys with
// SHA-1 only, which current OpenSSH servers refuse.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <libssh2.h>

namespace {

TEST(SshLibrary, RunsLibssh2OneEleven) {
    const char* version = libssh2_version(0);
    ASSERT_NE(version, nullptr);
    EXPECT_THAT(version, ::testing::StartsWith("1.11."));
    // 1.11.0 and later can sign with SHA-2 RSA signatures.
    EXPECT_NE(libssh2_version(0x010b00), nullptr);
}

}  // namespace

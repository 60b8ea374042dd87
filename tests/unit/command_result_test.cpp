/*
 * Checks that a command result becomes JSON with stdout, stderr and exit_code in that order,
 * keeping UTF-8 text and a negative code.
 */
#include "ssh/command_result.hpp"

#include <gtest/gtest.h>

namespace kovrane::ssh {
namespace {

TEST(CommandResultTest, WritesKeysInOrder) {
    const CommandResult result{"out\n", "err: 한\n", -1};
    EXPECT_EQ(to_json(result).dump(), R"({"stdout":"out\n","stderr":"err: 한\n","exit_code":-1})");
}

}  // namespace
}  // namespace kovrane::ssh

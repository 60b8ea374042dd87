// Input checks and command texts of the administrative commands.
#include <gtest/gtest.h>

#include "handlers/admin_texts.hpp"

namespace kovrane::handlers::admin {
namespace {

// The cases fix the order of checks in service_action_command: an unknown action wins over a bad
// name, as "bad;name" with "Start" shows, and only a name that passes its own check is joined
// after "systemctl <action> ". The action match is case-sensitive, and an empty service name
// passes and leaves a trailing space.
TEST(AdminTextsTest, ServiceActionChecksActionThenName) {
    struct Case {
        std::string service;
        std::string action;
        // Holds either the whole command text or the error text, because the loop compares
        // whichever side of the result is present.
        std::string expected;  // the command text, or the error
    };
    const std::vector<Case> cases = {
        {"nginx", "restart", "systemctl restart nginx"},
        {"php8.3-fpm", "status", "systemctl status php8.3-fpm"},
        {"getty@tty1", "start", "systemctl start getty@tty1"},
        {"my_app.service", "enable", "systemctl enable my_app.service"},
        {"", "status", "systemctl status "},
        {"서비스1", "stop", "systemctl stop 서비스1"},
        {"nginx", "Start", kInvalidAction},
        {"nginx", "kill", kInvalidAction},
        {"nginx", "", kInvalidAction},
        {"bad;name", "Start", kInvalidAction},  // the action is checked first
        {"nginx;reboot", "stop", kInvalidServiceName},
        {"nginx reboot", "stop", kInvalidServiceName},
        {"a/b", "stop", kInvalidServiceName},
        {"$(id)", "stop", kInvalidServiceName},
        {"nginx\n", "stop", kInvalidServiceName},
        // Would reach systemctl as an option rather than a unit.
        {"-Hroot@elsewhere", "stop", kInvalidServiceName},
        {"--all", "stop", kInvalidServiceName},
    };
    // The ternary folds success and failure into one string so each case is a single comparison,
    // and the streamed pair names the case that failed.
    for (const auto& c : cases) {
        auto command = service_action_command(c.service, c.action);
        EXPECT_EQ(command ? *command : command.error(), c.expected) << c.service << " / " << c.action;
    }
    // Each of these seven actions must be accepted; value() throws on a rejected one, which fails
    // the test.
    for (const char* action : {"start", "stop", "restart", "reload", "enable", "disable", "status"}) {
        EXPECT_EQ(service_action_command("cron", action).value(), std::string("systemctl ") + action + " cron");
    }
}

// Only ASCII digits pass as a signal. An empty signal still passes and gives "kill - 77", while a
// leading minus, letters, a space or an Arabic-Indic digit give kInvalidSignal. The pid is a
// uint32, so its largest value is printed in full.
TEST(AdminTextsTest, SignalsAreDigitsOnly) {
    struct Case {
        std::uint32_t pid;
        std::string signal;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {1234, "9", "kill -9 1234"},
        {1, "15", "kill -15 1"},
        {4294967295u, "0", "kill -0 4294967295"},
        {77, "", "kill - 77"},
        {77, "TERM", kInvalidSignal},
        {77, "-9", kInvalidSignal},
        {77, "9a", kInvalidSignal},
        {77, "9 1", kInvalidSignal},
        {77, "٩", kInvalidSignal},  // a digit, but not an ASCII one
    };
    for (const auto& c : cases) {
        auto command = kill_command(c.pid, c.signal);
        EXPECT_EQ(command ? *command : command.error(), c.expected) << c.signal;
    }
}

// Accepted names contain '+', an inner '-', ':', '.', '_', non-Latin letters or nothing at all.
// Rejected ones hold whitespace, shell characters, a slash, quotes or a leading dash that would
// read as an option.
TEST(AdminTextsTest, PackageNames) {
    for (const char* name : {"libstdc++6", "gcc-12", "libc6:amd64", "python3.11", "lib_x", "", "패키지"}) {
        EXPECT_TRUE(check_package_name(name).has_value()) << name;
    }
    for (const char* name : {"vim git", "vim&reboot", "a|b", "a/b", "$x", "'q'", "-f", "--reinstall", "a\tb"}) {
        auto checked = check_package_name(name);
        // ASSERT ends the test before error() could be called on an accepted result.
        ASSERT_FALSE(checked.has_value()) << name;
        EXPECT_EQ(checked.error(), kInvalidPackageName) << name;
    }
}

// Letters and digits are judged by Unicode rather than ASCII: Latin with ß, CJK, Hangul, Greek and
// Arabic-Indic digits pass. Any space, including the no-break one, a full-width semicolon and a
// byte that is not valid UTF-8 all fail, with an empty second argument.
TEST(AdminTextsTest, LettersAndDigitsOfAnyScript) {
    EXPECT_TRUE(only_alnum_or("Straße日本語한국어Ελληνικά١٢٣", ""));
    EXPECT_FALSE(only_alnum_or("a b", ""));
    EXPECT_FALSE(only_alnum_or("a\u00a0b", ""));  // no-break space
    EXPECT_FALSE(only_alnum_or("a\xff", ""));     // not UTF-8
    EXPECT_FALSE(only_alnum_or("a；b", ""));      // full-width semicolon
}

// Output of the detection command as this Debian host prints it through the
// execution path (pseudo-terminal output, cleaned), and as other hosts print it.
TEST(AdminTextsTest, PackageManagerIsTheLastLine) {
    // package_manager_from takes the last non-empty line, trimmed of trailing spaces and a
    // carriage return, so banner lines printed earlier and CRLF endings do not matter. Empty
    // output gives "unknown", and output without a newline is taken whole.
    struct Case {
        std::string output;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"/usr/bin/apt\napt\n", "apt"},
        {"/usr/bin/yum\nyum\n", "yum"},
        {"/usr/bin/dnf\ndnf\n", "dnf"},
        {"unknown\n", "unknown"},
        {"/usr/bin/apt\r\napt\r\n", "apt"},
        {"welcome from .bashrc\n/usr/bin/apt\napt  \n", "apt"},
        {"", "unknown"},
        {"apt", "apt"},
    };
    for (const auto& c : cases) EXPECT_EQ(package_manager_from(c.output), c.expected) << c.output;
}

// Only the lowercase names apt, yum and dnf map to an install command, and each of the three
// passes -y so no prompt waits; the apt form also sets DEBIAN_FRONTEND=noninteractive. Other
// names, case variants and the empty string give kUnsupportedPackageManager.
TEST(AdminTextsTest, InstallCommandByManager) {
    EXPECT_EQ(install_command("apt", "gcc-12").value(), "DEBIAN_FRONTEND=noninteractive apt-get install -y gcc-12");
    EXPECT_EQ(install_command("yum", "gcc").value(), "yum install -y gcc");
    EXPECT_EQ(install_command("dnf", "gcc").value(), "dnf install -y gcc");
    for (const char* manager : {"unknown", "", "APT", "pacman"}) {
        EXPECT_EQ(install_command(manager, "gcc").error(), kUnsupportedPackageManager) << manager;
    }
}

}  // namespace
}  // namespace kovrane::handlers::admin

// The secrets argument, its name check and the wrapper text around a command.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "records/secret_map.hpp"
#include "ssh/secret_files.hpp"

namespace kovrane::ssh {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Entries keep the order written in the JSON, so Z_PW comes before A and names are not sorted.
// Texts with quotes, $ and non-ASCII characters come back unchanged. An empty object gives an
// empty list, not an error.
TEST(SecretMapTest, ReadsNamesAndTextsInOrder) {
    auto secrets = records::read_secret_map(Json::parse(R"({"Z_PW": "z", "A": "비밀 '\"$x"})"));
    ASSERT_TRUE(secrets.has_value()) << secrets.error();
    ASSERT_EQ(secrets->size(), 2u);
    EXPECT_EQ((*secrets)[0].name, "Z_PW");
    EXPECT_EQ((*secrets)[1].text, "비밀 '\"$x");
    EXPECT_TRUE(records::read_secret_map(Json::object())->empty());
}

TEST(SecretMapTest, StrictTypes) {
    struct Case {
        std::string json;
        std::string error;
    };
    // Every value must be a string and the top level must be an object. One bad entry fails the
    // whole map even when others are valid, as with B being null. The messages use the json_read
    // wording.
    const std::vector<Case> cases = {
        {R"({"A": 1})", "invalid type: integer `1`, expected a string"},
        {R"({"A": "x", "B": null})", "invalid type: null, expected a string"},
        {R"({"A": ["x"]})", "invalid type: sequence, expected a string"},
        {R"([["A", "x"]])", "invalid type: sequence, expected a map"},
        {R"("A=x")", "invalid type: string \"A=x\", expected a map"},
        {"null", "invalid type: null, expected a map"},
    };
    for (const auto& c : cases) {
        auto secrets = records::read_secret_map(Json::parse(c.json));
        ASSERT_FALSE(secrets.has_value()) << c.json;
        EXPECT_EQ(secrets.error(), c.error) << c.json;
    }
}

TEST(SecretNamesTest, ShellVariableNamesOnly) {
    // A name is a letter or underscore followed by letters, digits or underscores.
    for (const char* name : {"A", "_", "MYSQL_CNF", "pw2", "_x9"}) {
        EXPECT_TRUE(check_secret_names({{name, "s"}}).has_value()) << name;
    }
    // A bad name fails the check even when it follows a valid one. The rejects cover empty, a
    // leading digit, a hyphen, a space, a semicolon, $, non-ASCII and =.
    for (const char* name : {"", "2PW", "A-B", "A B", "A;id", "$A", "비밀", "A=B"}) {
        auto checked = check_secret_names({{"OK", "s"}, {name, "s"}});
        ASSERT_FALSE(checked.has_value()) << name;
        EXPECT_THAT(checked.error(), HasSubstr("유효하지 않은 비밀 변수 이름입니다")) << name;
    }
}

// The wrapper exports each secret name as the single-quoted path of its file, never its content.
// The quote in o'neil is escaped, and again inside the trap argument, which is itself quoted. The
// command runs in a subshell, and an EXIT trap removes the directory. With root_copy set, it makes
// a mode-700 directory (exit 125 if that fails), copies each file under umask 077, deletes the
// originals, and exports paths inside the copy.
TEST(SecretWrapperTest, NamesPathsNeverContent) {
    const std::vector<records::NamedSecret> secrets = {{"PW", "hunter2-secret"}, {"CNF", "[client]\npassword=x"}};
    const std::string dir = "/home/o'neil/.kovrane-secrets/0123";
    struct Case {
        std::string label;
        std::string root_copy;
        std::vector<std::string> contains;
    };
    const std::vector<Case> cases = {
        {"login user",
         "",
         {"PW='/home/o'\\''neil/.kovrane-secrets/0123/PW'; export PW\n",
          "CNF='/home/o'\\''neil/.kovrane-secrets/0123/CNF'; export CNF\n", "(\nPW=", "\nchpasswd < \"$PW\"\n)\n",
          "trap 'rm -rf '\\''/home/o'\\''\\'\\'''\\''neil/.kovrane-secrets/0123'\\''' EXIT\n"}},
        {"root",
         "/tmp/.kovrane-secrets-0123",
         {"mkdir -m 700 '/tmp/.kovrane-secrets-0123' || exit 125\n",
          "(umask 077 && cat '/home/o'\\''neil/.kovrane-secrets/0123/PW' >'/tmp/.kovrane-secrets-0123/PW' && cat ",
          "rm -f '/home/o'\\''neil/.kovrane-secrets/0123/PW' '/home/o'\\''neil/.kovrane-secrets/0123/CNF'\n",
          "PW='/tmp/.kovrane-secrets-0123/PW'; export PW\n",
          "trap 'rm -rf '\\''/tmp/.kovrane-secrets-0123'\\''' EXIT\n"}},
    };
    for (const auto& c : cases) {
        const std::string text = secrets_wrapper("chpasswd < \"$PW\"", secrets, dir, c.root_copy);
        // The secret texts must never appear anywhere in the wrapper, even though their names do.
        for (const auto& part : c.contains) EXPECT_THAT(text, HasSubstr(part)) << c.label;
        EXPECT_THAT(text, Not(HasSubstr("hunter2"))) << c.label;
        EXPECT_THAT(text, Not(HasSubstr("password=x"))) << c.label;
    }
}

TEST(SecretWrapperTest, BlankCommandStillParses) {
    const std::string text = secrets_wrapper("  \n", {{"A", "x"}}, "/h/.kovrane-secrets/1", "");
    // A whitespace-only command is replaced by ":" so the subshell parentheses are not left empty,
    // which the shell would reject.
    EXPECT_THAT(text, HasSubstr("export A\n:\n)\n"));
}

}  // namespace
}  // namespace kovrane::ssh

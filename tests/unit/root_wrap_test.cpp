// How privileged commands are wrapped and how the password prompt is answered,
// fed with output as sudo and su really print it.
#include <gtest/gtest.h>

#include "ssh/root_wrap.hpp"

namespace kovrane::ssh {
namespace {

// Only the auth and root methods are set; every other ServerConfig field keeps its default.
records::ServerConfig with(records::AuthMethod auth, records::RootMethod root) {
    records::ServerConfig config;
    config.auth_method = std::move(auth);
    config.root_method = std::move(root);
    return config;
}

// Feeds output in pieces; returns what was typed and the output as kept.
std::pair<std::string, std::string> feed(PromptResponder& responder, const std::vector<std::string>& pieces) {
    std::string output, typed;
    for (const auto& piece : pieces) {
        // The responder receives the whole accumulated output on every call, not just the new
        // piece, and may strip prompts and markers from it. The expected kept text is this edited
        // buffer. The returned text is what would be typed to the remote side.
        output += piece;
        typed += responder.on_output(output);
    }
    return {typed, output};
}

// Password-based sudo uses -S with a prompt built from the nonce. The %% doubling becomes a single
// % when sudo prints the prompt, as the responder cases expect. The command runs under sh -c after
// printf emits a start marker. Marker format and nonce are passed as separate printf arguments, so
// the finished marker only appears once printf runs. Quotes inside are escaped as '\''. Key auth
// with SudoSame uses sudo -n and no marker. SuRoot prints an su marker first. RootDirect leaves
// the command unchanged.
TEST(RootWrapTest, TextsNeverContainThePassword) {
    const std::string command = "echo 'it''s' | tee /root/x";
    struct Case {
        records::ServerConfig config;
        std::string text;
    };
    const std::vector<Case> cases = {
        {with(records::PasswordAuth{"login pw"}, records::SudoPassword{"sudo pw"}),
         "sudo -S -p '[kovrane-sudo-%%N]' sh -c 'printf '\\''<kovrane-root-%s>'\\'' '\\''N'\\''\n"
         "echo '\\''it'\\'''\\''s'\\'' | tee /root/x'"},
        {with(records::PasswordAuth{"login pw"}, records::SudoSame{}),
         "sudo -S -p '[kovrane-sudo-%%N]' sh -c 'printf '\\''<kovrane-root-%s>'\\'' '\\''N'\\''\n"
         "echo '\\''it'\\'''\\''s'\\'' | tee /root/x'"},
        {with(records::KeyFileAuth{"/k", std::nullopt}, records::SudoSame{}),
         "sudo -n sh -c 'echo '\\''it'\\'''\\''s'\\'' | tee /root/x'"},
        {with(records::PasswordAuth{"login pw"}, records::SuRoot{"root pw"}),
         "printf '<kovrane-su-%s>' 'N'; su -c 'printf '\\''<kovrane-root-%s>'\\'' '\\''N'\\''\n"
         "echo '\\''it'\\'''\\''s'\\'' | tee /root/x'"},
        {with(records::PasswordAuth{"login pw"}, records::RootDirect{"root pw"}), command},
    };
    for (const auto& c : cases) {
        // The nonce "N" is what appears in every marker and prompt above.
        auto wrapped = wrap_for_root(c.config, command, "N");
        ASSERT_TRUE(wrapped.has_value());
        EXPECT_EQ(wrapped->text, c.text);
        // Every password in these configs ends in " pw", so this proves none is embedded in the
        // command text.
        EXPECT_EQ(wrapped->text.find(" pw"), std::string::npos);
    }
    // NoRoot gives an error instead of a wrapped command.
    EXPECT_EQ(wrap_for_root(with(records::PasswordAuth{"p"}, records::NoRoot{}), command, "N").error(),
              "Root 권한이 설정되지 않았습니다");
}

TEST(RootWrapTest, SudoPasswordIsTypedOnlyAtItsPrompt) {
    struct Case {
        std::string label;
        std::vector<std::string> pieces;
        std::string typed;
        std::string kept;
    };
    // The password is typed only when the nonce prompt appears before the root start marker. The
    // prompt and everything up to the marker are removed from the kept text. A second prompt means
    // refusal, so the responder answers with two interrupting control characters. A prompt with
    // another nonce, the prompt echoed inside sudo's own command line, or any prompt text after
    // the start marker is never answered and is kept as output.
    const std::vector<Case> cases = {
        {"no prompt: nothing typed", {"motd\r\n", "<kovrane-root-N>root\r\n"}, "", "motd\r\nroot\r\n"},
        {"prompt then output", {"[kovrane-sudo-%N]", "\r\n", "<kovrane-root-N>root\r\n"}, "pw\n", "root\r\n"},
        {"prompt and start marker split over reads",
         {"noise\r\n[kovrane-", "sudo-%N]", "\r", "\n<kovrane-r", "oot-N>root\r\n"},
         "pw\n",
         "noise\r\nroot\r\n"},
        {"refused: second prompt interrupts",
         {"[kovrane-sudo-%N]\r\n", "Sorry, try again.\r\n[kovrane-sudo-%N]"},
         "pw\n\x03\x04",
         "Sorry, try again.\r\n"},
        {"prompt text inside output is not a prompt", {"[kovrane-sudo-%X]\r\n"}, "", "[kovrane-sudo-%X]\r\n"},
        {"the prompt as sudo's argument is not the prompt",
         {"sudo -S -p [kovrane-sudo-%%N] sh\r\n"},
         "",
         "sudo -S -p [kovrane-sudo-%%N] sh\r\n"},
        {"sudo did not ask: the command's output is never answered",
         {"<kovrane-root-N>", "[kovrane-sudo-%N]\r\n", "<kovrane-root-N>\r\n"},
         "",
         "[kovrane-sudo-%N]\r\n<kovrane-root-N>\r\n"},
        {"after the answer the command's output is never answered",
         {"[kovrane-sudo-%N]\r\n<kovrane-root-N>", "[kovrane-sudo-%N]\r\n"},
         "pw\n",
         "[kovrane-sudo-%N]\r\n"},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh wrapped command, because the responder keeps state across calls.
        auto wrapped = wrap_for_root(with(records::PasswordAuth{"pw"}, records::SudoSame{}), "true", "N");
        auto [typed, kept] = feed(*wrapped->responder, c.pieces);
        EXPECT_EQ(typed, c.typed) << c.label;
        EXPECT_EQ(kept, c.kept) << c.label;
    }
}

// For su, a prompt counts only after the su marker. It can be an English or a non-English prompt
// ending in a colon, even when the trailing space arrives in a later read. Text before the su
// marker, including "Note: ", is kept and never answered. Adjacent su and root markers mean no
// prompt was shown, so nothing is typed. After a wrong password, the output following the stripped
// prompt is kept.
TEST(RootWrapTest, SuPasswordIsTypedAtThePromptBetweenItsMarkers) {
    struct Case {
        std::string label;
        std::vector<std::string> pieces;
        std::string typed;
        std::string kept;
    };
    const std::vector<Case> cases = {
        {"english prompt", {"<kovrane-su-N>Password: ", "\r\n<kovrane-root-N>root\r\n"}, "rootpw\n", "root\r\n"},
        {"korean prompt, markers split",
         {"profile\r\n<kovrane-su-N>", "암호:", " ", "\r\n<kovrane-ro", "ot-N>0\r\n"},
         "rootpw\n",
         "profile\r\n0\r\n"},
        {"already root: no prompt", {"<kovrane-su-N><kovrane-root-N>root\r\n"}, "", "root\r\n"},
        {"wrong password",
         {"<kovrane-su-N>Password: ", "\r\nsu: Authentication failure\r\n"},
         "rootpw\n",
         "\r\nsu: Authentication failure\r\n"},
        {"colon before su starts is not a prompt",
         {"Note: ", "x\r\n<kovrane-su-N>Password: "},
         "rootpw\n",
         "Note: x\r\n"},
    };
    for (const auto& c : cases) {
        auto wrapped = wrap_for_root(with(records::PasswordAuth{"pw"}, records::SuRoot{"rootpw"}), "true", "N");
        auto [typed, kept] = feed(*wrapped->responder, c.pieces);
        EXPECT_EQ(typed, c.typed) << c.label;
        EXPECT_EQ(kept, c.kept) << c.label;
    }
}

// The nonce is 16 characters long, and two calls give different values.
TEST(RootWrapTest, NoncesDiffer) {
    EXPECT_EQ(random_nonce().size(), 16u);
    EXPECT_NE(random_nonce(), random_nonce());
}

}  // namespace
}  // namespace kovrane::ssh

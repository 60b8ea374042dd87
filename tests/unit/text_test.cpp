/*
 * Unit tests for the text helpers: lossy UTF-8 decoding, stripping terminal escape sequences and
 * carriage returns, trimming Unicode white space, finding how much of a growing buffer can be
 * handled now, and single-quoting for a shell. Most suites are parameterised over TextCase rows,
 * and each row's name labels its test and any failure. The piecewise test ties complete_prefix to
 * the two cleaners: output cut wherever complete_prefix allows and decoded before cleaning must
 * match cleaning the whole output.
 */
#include "util/text.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

namespace kovrane::text {
namespace {

using namespace std::string_literals;

// The expectations below put exactly one of these three-byte sequences in place of each invalid
// stretch of input.
const std::string kFffd = "\xEF\xBF\xBD";

// Input and expected are std::string rather than const char* so rows built with the s suffix keep
// embedded NUL bytes instead of stopping at them.
struct TextCase {
    const char* name;
    std::string input;
    std::string expected;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

// Supplies the test name suffix, so every name must be unique and use only letters, digits or
// underscores, as gtest requires.
std::string case_name(const testing::TestParamInfo<TextCase>& info) { return info.param.name; }

// ---------------------------------------------------------------- decoding

class DecodeUtf8LossyTest : public testing::TestWithParam<TextCase> {};

TEST_P(DecodeUtf8LossyTest, ReplacesEachMaximalSubpart) {
    EXPECT_EQ(decode_utf8_lossy(GetParam().input), GetParam().expected);
}

// A truncated sequence yields one marker, while a byte that can never start or continue a valid
// sequence yields one each. For example, E2 82 E2 82 AC becomes one marker for the cut-off E2 82,
// followed by the complete three-byte sequence after it.
INSTANTIATE_TEST_SUITE_P(
    Text, DecodeUtf8LossyTest,
    testing::Values(
        TextCase{"Empty", "", ""}, TextCase{"Ascii", "ls -la\n", "ls -la\n"},
        TextCase{"ValidMultiByte", "안녕 \xC3\xA9 \xF0\x9F\x98\x80", "안녕 \xC3\xA9 \xF0\x9F\x98\x80"},
        TextCase{"HighestCodePoint", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        TextCase{"NulPassesThrough", "a\0b"s, "a\0b"s}, TextCase{"TruncatedAtEnd", "ok\xF0\x9F\x98", "ok" + kFffd},
        TextCase{"TruncatedBeforeAscii", "\xF0\x9F\x98x", kFffd + "x"},
        TextCase{"TruncatedBeforeNewLead", "\xE2\x82\xE2\x82\xAC", kFffd + "\xE2\x82\xAC"},
        TextCase{"LoneContinuation", "a\x80z", "a" + kFffd + "z"}, TextCase{"C0NeverValid", "\xC0\xAF", kFffd + kFffd},
        TextCase{"C1NeverValid", "\xC1\xBF", kFffd + kFffd},
        TextCase{"OverlongThreeByte", "\xE0\x80\xAF", kFffd + kFffd + kFffd},
        TextCase{"OverlongFourByte", "\xF0\x8F\xBF\xBF", kFffd + kFffd + kFffd + kFffd},
        TextCase{"Surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
        TextCase{"AboveUnicodeRange", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
        TextCase{"F5NeverValid", "\xF5\x80", kFffd + kFffd}, TextCase{"FFNeverValid", "x\xFF", "x" + kFffd}),
    case_name);

TEST(DecodeUtf8LossyLargeTest, LongValidOutputIsUnchanged) {
    std::string big;
    // Appends until the string is at least 2 MiB, so the last append may overshoot; every appended
    // line is valid UTF-8.
    while (big.size() < 2 * 1024 * 1024) {
        big += "log line 123 — 상태 정상 \xF0\x9F\x98\x80\n";
    }
    // A long valid input must come back byte for byte, with nothing altered at any internal
    // boundary.
    EXPECT_EQ(decode_utf8_lossy(big), big);
}

// ---------------------------------------------------------------- terminal output

class CleanTerminalOutputTest : public testing::TestWithParam<TextCase> {};

TEST_P(CleanTerminalOutputTest, DropsTerminalControls) {
    EXPECT_EQ(clean_terminal_output(GetParam().input), GetParam().expected);
}

// CSI runs through their final byte, and OSC runs through BEL or ESC backslash. An unterminated
// sequence is dropped to the end of input. A lone ESC before an ordinary character drops only the
// ESC, so "(B" survives.
INSTANTIATE_TEST_SUITE_P(Text, CleanTerminalOutputTest,
                         testing::Values(TextCase{"PlainText", "plain", "plain"},
                                         TextCase{"CarriageReturns", "hi\r\n", "hi\n"},
                                         TextCase{"Colour", "\x1b[31mred\x1b[0m", "red"},
                                         TextCase{"CsiWithParameters", "a\x1b[1;32;40mb\x1b[2Kc", "abc"},
                                         TextCase{"OscTitleEndedByBel", "\x1b]0;title\x07text", "text"},
                                         TextCase{"OscEndedByStringTerminator", "\x1b]0;title\x1b\\text", "text"},
                                         TextCase{"UnterminatedCsi", "keep\x1b[12;3", "keep"},
                                         TextCase{"UnterminatedOsc", "keep\x1b]0;title", "keep"},
                                         TextCase{"EscEscStartsNewSequence", "\x1b\x1b[1mx", "x"},
                                         TextCase{"EscThenCarriageReturn", "\x1b\rx", "x"},
                                         TextCase{"EscThenOtherCharacter", "\x1b(Bx", "(Bx"},
                                         TextCase{"EscThenMultiByte", "\x1b한", "한"},
                                         TextCase{"EscAtEnd", "done\x1b", "done"},
                                         TextCase{"MultiByteInsideCsiDroppedWhole", "\x1b[한mx", "x"},
                                         TextCase{"KoreanPreserved", "\x1b[1m안녕하세요\x1b[0m\r\n", "안녕하세요\n"},
                                         TextCase{"NulPreserved", "a\0b\r"s, "a\0b"s}),
                         case_name);

// ---------------------------------------------------------------- trimming

class TrimUnicodeSpaceTest : public testing::TestWithParam<TextCase> {};

TEST_P(TrimUnicodeSpaceTest, TrimsWhiteSpaceAtBothEnds) {
    EXPECT_EQ(trim_unicode_space(GetParam().input), GetParam().expected);
}

// ZeroWidthSpaceKept and ByteOrderMarkKept show those code points are not trimmed.
// NonSpaceSharingLeadBytes uses characters whose UTF-8 lead bytes match those of trimmed spaces
// (C2 for U+00A9 and U+00A0, E2 80 for U+2010 and U+2000), so matching must compare whole
// sequences.
INSTANTIATE_TEST_SUITE_P(Text, TrimUnicodeSpaceTest,
                         testing::Values(TextCase{"Empty", "", ""}, TextCase{"OnlySpace", " \t\n\u3000", ""},
                                         TextCase{"AsciiControls", "\t\n\v\f\r x \r\n", "x"},
                                         TextCase{"InnerSpaceKept", "  a b  ", "a b"},
                                         TextCase{"NextLineAndNoBreak", "\u0085\u00A0x\u00A0\u0085", "x"},
                                         TextCase{"Ogham", "\u1680x\u1680", "x"},
                                         TextCase{"EnQuadToHairSpace", "\u2000\u2005x\u200A", "x"},
                                         TextCase{"LineAndParagraphSeparators", "\u2028x\u2029", "x"},
                                         TextCase{"NarrowAndMathSpace", "\u202Fx\u205F", "x"},
                                         TextCase{"IdeographicSpace", "\u3000데이터\u3000", "데이터"},
                                         TextCase{"ZeroWidthSpaceKept", "\u200Bx\u200B", "\u200Bx\u200B"},
                                         TextCase{"ByteOrderMarkKept", "\uFEFFx", "\uFEFFx"},
                                         TextCase{"NonSpaceSharingLeadBytes", "\u2010x\u00A9", "\u2010x\u00A9"}),
                         case_name);

// ---------------------------------------------------------------- output in pieces

// Cleaning and decoding the output piece by piece, each piece cut where
// complete_prefix says, gives what cleaning the whole output gives.
TEST(CompletePrefixTest, PiecesCleanLikeTheWhole) {
    // Mixes CSI, a complete multi-byte run, CR LF, a BEL-ended OSC, an invalid byte and a trailing
    // ESC, so some chunk sizes cut through every kind of sequence.
    const std::string output = "a\x1b[1;31mred\x1b[0m \xed\x95\x9c\xea\xb8\x80\r\n\x1b]0;title\ab\xff\x1b";
    const std::string whole = clean_terminal_output(decode_utf8_lossy(output));
    // Tries each chunk size from 1 up to the whole length, which moves the cut points across every
    // position.
    for (std::size_t size = 1; size <= output.size(); ++size) {
        std::string pending, pieces;
        for (std::size_t at = 0; at < output.size(); at += size) {
            pending += output.substr(at, size);
            const std::size_t complete = complete_prefix(pending);
            // Only the complete prefix is decoded and cleaned now; decoding a cut-off sequence
            // early would wrongly turn it into markers.
            pieces += clean_terminal_output(decode_utf8_lossy(std::string_view(pending).substr(0, complete)));
            // The held-back tail stays in pending and is joined with the next chunk.
            pending.erase(0, complete);
        }
        // The final remainder is processed as end of input, so the trailing ESC is dropped, just
        // as it is when the whole output is cleaned.
        pieces += clean_terminal_output(decode_utf8_lossy(pending));
        EXPECT_EQ(pieces, whole) << "pieces of " << size;
    }
}

TEST(CompletePrefixTest, HoldsBackOnlyWhatMayStillGrow) {
    EXPECT_EQ(complete_prefix("abc"), 3u);
    // An ESC at the end could still start a sequence, so it is held back.
    EXPECT_EQ(complete_prefix("ab\x1b"), 2u);
    EXPECT_EQ(complete_prefix("ab\x1b[1;3"), 2u);
    EXPECT_EQ(complete_prefix("ab\x1b]0;t"), 2u);
    // The lead byte plus one continuation byte could still complete into one character, so those
    // two bytes are held back; once the third byte arrives, all 5 bytes count.
    EXPECT_EQ(complete_prefix("ab\xed\x95"), 2u);
    EXPECT_EQ(complete_prefix("ab\xed\x95\x9c"), 5u);
    EXPECT_EQ(complete_prefix("a\xffz"), 3u);  // an invalid byte inside never grows
}

// ---------------------------------------------------------------- quoting

class ShellQuoteTest : public testing::TestWithParam<TextCase> {};

TEST_P(ShellQuoteTest, MakesOneSingleQuotedWord) { EXPECT_EQ(shell_quote(GetParam().input), GetParam().expected); }

// Each apostrophe becomes close quote, backslash-escaped apostrophe, reopen quote. For example,
// "it's" becomes 'it' then \' then 's'. Everything else, including $, backticks, newlines and
// double quotes, stays literal inside the quotes.
INSTANTIATE_TEST_SUITE_P(
    Text, ShellQuoteTest,
    testing::Values(TextCase{"Empty", "", "''"}, TextCase{"Plain", "/var/log", "'/var/log'"},
                    TextCase{"Apostrophe", "it's", "'it'\\''s'"}, TextCase{"OnlyApostrophes", "''", "''\\'''\\'''"},
                    TextCase{"ShellSyntaxStaysLiteral", "$HOME; rm -rf `x` \"y\"", "'$HOME; rm -rf `x` \"y\"'"},
                    TextCase{"NewLineAndUnicode", "a\n한", "'a\n한'"}),
    case_name);

}  // namespace
}  // namespace kovrane::text

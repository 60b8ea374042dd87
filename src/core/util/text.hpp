#pragma once
// Text helpers for command output and command texts.
#include <string>
#include <string_view>

namespace kovrane::text {

// Decodes bytes as UTF-8; every invalid sequence becomes U+FFFD (encoded as UTF-8),
// following the "maximal subpart" rule (as WHATWG / Unicode recommend).
std::string decode_utf8_lossy(std::string_view bytes);

// Removes what a pseudo-terminal adds to output: carriage returns, CSI sequences
// (ESC [ ... up to the first ASCII letter), OSC sequences (ESC ] ... up to BEL or
// backslash), and stray ESC characters. Input and output are UTF-8.
std::string clean_terminal_output(std::string_view text);

// For output cleaned piece by piece as it arrives: the length of the longest
// prefix of `bytes` that ends neither inside a terminal sequence nor inside a
// UTF-8 character, so that cleaning and decoding it gives what cleaning and
// decoding the whole output would give for that part.
std::size_t complete_prefix(std::string_view bytes);

// Trims Unicode white space at both ends (UTF-8 input).
std::string trim_unicode_space(std::string_view text);

// Length in bytes of the Unicode white-space character that starts `text`, or 0.
std::size_t unicode_space_at(std::string_view text);

// Makes one single-quoted shell word: 'it'\''s'.
std::string shell_quote(std::string_view value);

}  // namespace kovrane::text

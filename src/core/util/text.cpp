#include "util/text.hpp"

#include <cstddef>

namespace kovrane::text {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr char kEsc = '\x1b';
constexpr char kBel = '\x07';

unsigned char byte_at(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

bool is_continuation(unsigned char b) { return b >= 0x80 && b <= 0xBF; }

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool is_ascii_space(unsigned char b) { return b == ' ' || (b >= '\t' && b <= '\r'); }

struct CharScan {
    std::size_t length;  // at least 1
    bool complete;
};

// Measures the character starting at `i` (a non-ASCII byte). When it is
// ill-formed, `length` is its maximal subpart: the longest prefix that could
// still begin a valid character, which becomes one U+FFFD.
CharScan scan_char(std::string_view bytes, std::size_t i) {
    const unsigned char lead = byte_at(bytes, i);
    std::size_t need = 0;
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        lo = lead == 0xE0 ? 0xA0 : 0x80;  // E0 80..9F would be overlong
        hi = lead == 0xED ? 0x9F : 0xBF;  // ED A0..BF would be surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        lo = lead == 0xF0 ? 0x90 : 0x80;  // F0 80..8F would be overlong
        hi = lead == 0xF4 ? 0x8F : 0xBF;  // F4 90.. would exceed U+10FFFF
    } else {
        return {1, false};  // stray continuation byte, C0, C1 or F5..FF
    }
    const std::size_t n = bytes.size();
    std::size_t j = i + 1;
    if (j >= n || byte_at(bytes, j) < lo || byte_at(bytes, j) > hi) {
        return {1, false};
    }
    ++j;
    while (j < i + 1 + need && j < n && is_continuation(byte_at(bytes, j))) {
        ++j;
    }
    return {j - i, j == i + 1 + need};
}

// The non-ASCII White_Space characters, as UTF-8. All are two or three bytes.
bool is_wide_space(std::string_view s) {
    if (s.size() == 2) {
        return s == "\xC2\x85" || s == "\xC2\xA0";
    }
    if (s.size() != 3) {
        return false;
    }
    if (s == "\xE1\x9A\x80" || s == "\xE2\x81\x9F" || s == "\xE3\x80\x80") {
        return true;
    }
    if (s[0] != '\xE2' || s[1] != '\x80') {
        return false;
    }
    const unsigned char last = byte_at(s, 2);
    return (last >= 0x80 && last <= 0x8A)                    // U+2000..U+200A
           || last == 0xA8 || last == 0xA9 || last == 0xAF;  // U+2028, U+2029, U+202F
}

// Length of the white-space character at the start of `s`, or 0.
std::size_t leading_space(std::string_view s) {
    if (s.empty()) {
        return 0;
    }
    if (is_ascii_space(byte_at(s, 0))) {
        return 1;
    }
    for (std::size_t len : {std::size_t{2}, std::size_t{3}}) {
        if (s.size() >= len && is_wide_space(s.substr(0, len))) {
            return len;
        }
    }
    return 0;
}

// Length of the white-space character at the end of `s`, or 0. Every candidate
// starts with a lead byte, so a match cannot be the tail of a longer character.
std::size_t trailing_space(std::string_view s) {
    if (s.empty()) {
        return 0;
    }
    if (is_ascii_space(byte_at(s, s.size() - 1))) {
        return 1;
    }
    for (std::size_t len : {std::size_t{2}, std::size_t{3}}) {
        if (s.size() >= len && is_wide_space(s.substr(s.size() - len))) {
            return len;
        }
    }
    return 0;
}

}  // namespace

std::string decode_utf8_lossy(std::string_view bytes) {
    std::string out;
    // Output is mostly valid text; a bad byte grows by at most two, which is rare.
    out.reserve(bytes.size());
    const std::size_t n = bytes.size();
    std::size_t run_start = 0;
    std::size_t i = 0;
    while (i < n) {
        if (byte_at(bytes, i) < 0x80) {
            ++i;
            continue;
        }
        const CharScan scan = scan_char(bytes, i);
        if (!scan.complete) {
            out.append(bytes.substr(run_start, i - run_start));
            out.append(kReplacement);
            run_start = i + scan.length;
        }
        i += scan.length;
    }
    out.append(bytes.substr(run_start));
    return out;
}

std::string clean_terminal_output(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const std::size_t n = text.size();
    std::size_t i = 0;
    // Every marker is ASCII and UTF-8 continuation bytes never are, so scanning
    // bytes drops or keeps multi-byte characters whole.
    while (i < n) {
        const std::size_t run_start = i;
        while (i < n && text[i] != '\r' && text[i] != kEsc) {
            ++i;
        }
        out.append(text.substr(run_start, i - run_start));
        if (i >= n) {
            break;
        }
        if (text[i] == '\r' || i + 1 >= n) {
            ++i;  // a carriage return, or an ESC with nothing after it
            continue;
        }
        const char next = text[i + 1];
        if (next == '[') {
            std::size_t j = i + 2;
            while (j < n && !is_ascii_letter(text[j])) {
                ++j;
            }
            i = j < n ? j + 1 : n;
        } else if (next == ']') {
            std::size_t j = i + 2;
            while (j < n && text[j] != kBel && text[j] != '\\') {
                ++j;
            }
            i = j < n ? j + 1 : n;
        } else {
            // A lone ESC: drop only it; what follows goes through the same rules.
            ++i;
        }
    }
    return out;
}

std::size_t complete_prefix(std::string_view bytes) {
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = byte_at(bytes, i);
        if (b == static_cast<unsigned char>(kEsc)) {
            if (i + 1 >= n) return i;
            const char next = bytes[i + 1];
            std::size_t j = i + 2;
            if (next == '[') {
                while (j < n && !is_ascii_letter(bytes[j])) ++j;
            } else if (next == ']') {
                while (j < n && bytes[j] != kBel && bytes[j] != '\\') ++j;
            } else {
                ++i;
                continue;
            }
            if (j >= n) return i;
            i = j + 1;
        } else if (b >= 0x80) {
            const CharScan scan = scan_char(bytes, i);
            // Cut short only by the end of what has arrived so far.
            if (!scan.complete && i + scan.length >= n) return i;
            i += scan.length;
        } else {
            ++i;
        }
    }
    return n;
}

std::string trim_unicode_space(std::string_view text) {
    while (const std::size_t len = leading_space(text)) {
        text.remove_prefix(len);
    }
    while (const std::size_t len = trailing_space(text)) {
        text.remove_suffix(len);
    }
    return std::string(text);
}

std::size_t unicode_space_at(std::string_view text) { return leading_space(text); }

std::string shell_quote(std::string_view value) {
    std::string out;
    out.reserve(value.size() + 2);
    out.push_back('\'');
    for (const char c : value) {
        if (c == '\'') {
            out.append("'\\''");
        } else {
            out.push_back(c);
        }
    }
    out.push_back('\'');
    return out;
}

}  // namespace kovrane::text

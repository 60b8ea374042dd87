/*
 * Builds the strict JSON readers and the error texts they return. Each reader checks the value's
 * kind and either converts it or fails through invalid_type or invalid_value, and both name the
 * offending value through describe. describe quotes strings with quote_debug, so control
 * characters stay visible, and prints floats with format_float, so a whole number still reads as a
 * float. The two integer readers share one template that accepts signed and unsigned JSON integers
 * alike and rejects anything outside the target type's range.
 */
#include "records/json_read.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "util/text.hpp"
#include "util/result.hpp"

namespace kovrane::records::json_read {

namespace {

// Lowercase hex with no prefix or padding, e.g. 0x1B gives "1b"; sixteen chars hold any 32-bit
// value.
void append_hex(std::string& out, std::uint32_t value) {
    char buf[16];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, 16);
    out.append(buf, end);
}

// Decodes one well-formed UTF-8 character starting at `i` and advances `i`.
std::uint32_t next_code_point(std::string_view s, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(s[i++]);
    if (lead < 0x80) {
        return lead;
    }
    // The lead byte sets the continuation count and how many of its own bits carry data: for "é"
    // (C3 A9) extra is 1, the mask 0x3F >> 1 keeps 0xC3 & 0x1F = 0x03, and one step gives (0x03 <<
    // 6) | 0x29 = 0xE9.
    const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    std::uint32_t cp = lead & (0x3F >> extra);
    // Stops at the end of the text, so a cut-off sequence yields only its leading bits instead of
    // reading past the end.
    for (int k = 0; k < extra && i < s.size(); ++k) {
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

// The text in double quotes with the escapes users know from Rust's `{:?}`, so
// control characters in a bad value stay visible in the message.
std::string quote_debug(std::string_view raw) {
    // Messages end up in JSON replies, which must be valid UTF-8.
    const std::string text = text::decode_utf8_lossy(raw);
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    std::size_t i = 0;
    while (i < text.size()) {
        // The start is kept so that a printable character is copied as its original bytes, not
        // re-encoded from cp.
        const std::size_t start = i;
        const std::uint32_t cp = next_code_point(text, i);
        switch (cp) {
            case '"':
                out.append("\\\"");
                break;
            case '\\':
                out.append("\\\\");
                break;
            case '\n':
                out.append("\\n");
                break;
            case '\r':
                out.append("\\r");
                break;
            case '\t':
                out.append("\\t");
                break;
            case '\0':
                out.append("\\0");
                break;
            default:
                if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) {
                    out.append("\\u{");
                    append_hex(out, cp);
                    out.push_back('}');
                } else {
                    out.append(text, start, i - start);
                }
        }
    }
    out.push_back('"');
    return out;
}

// Shortest digits that read back as the same double, always marked as a float:
// plain decimals for 1e-4 <= |x| < 1e16 ("22.0", "12.5"), otherwise an
// exponent without '+' or padding ("1e20", "1.5e-7").
std::string format_float(double value) {
    char buf[64];
    const double magnitude = std::fabs(value);
    if (!std::isfinite(value)) {
        return std::isnan(value) ? "NaN" : (value < 0 ? "-inf" : "inf");
    }
    // Fixed format without a precision gives the shortest round-trip digits, but whole numbers
    // come back with no point, so 22.0 prints as "22" and gets ".0"; zero of either sign also
    // lands here, as "0.0" or "-0.0".
    if (magnitude == 0.0 || (magnitude >= 1e-4 && magnitude < 1e16)) {
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
        std::string out(buf, end);
        if (out.find('.') == std::string::npos) {
            out.append(".0");
        }
        return out;
    }
    // Scientific output has a signed, zero-padded exponent: 1.5e-7 comes out as "1.5e-07" and is
    // rebuilt as "1.5e" + "-" + "7", and 1e20 comes out as "1e+20" and becomes "1e20".
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string_view sci(buf, static_cast<std::size_t>(end - buf));
    const std::size_t e = sci.find('e');
    std::string out(sci.substr(0, e + 1));
    std::string_view exponent = sci.substr(e + 1);
    if (exponent.front() == '-') {
        out.push_back('-');
    }
    exponent.remove_prefix(1);  // the sign
    // At least one digit is always kept, so an exponent of all zeros leaves "0".
    while (exponent.size() > 1 && exponent.front() == '0') {
        exponent.remove_prefix(1);
    }
    out.append(exponent);
    return out;
}

// Accepts any JSON integer from 0 to T's maximum: 70000 or -1 as u16 fails as "invalid value",
// while a float such as 22.0 or a string fails as "invalid type".
template <typename T>
Result<T> unsigned_integer(const Json& value, std::string_view name) {
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        if (n > std::numeric_limits<T>::max()) {
            return std::unexpected(invalid_value(value, name));
        }
        return static_cast<T>(n);
    }
    // Signed storage can still hold a non-negative number, so only a negative value or one past
    // T's maximum is rejected here.
    if (value.is_number_integer()) {
        const auto n = value.get<std::int64_t>();
        if (n < 0 || static_cast<std::uint64_t>(n) > std::numeric_limits<T>::max()) {
            return std::unexpected(invalid_value(value, name));
        }
        return static_cast<T>(n);
    }
    return std::unexpected(invalid_type(value, name));
}

}  // namespace

// Integers keep their stored sign class, so -1 reads as "integer `-1`"; null and discarded both
// end up as "null".
std::string describe(const Json& value) {
    switch (value.type()) {
        case Json::value_t::string:
            return "string " + quote_debug(value.get_ref<const std::string&>());
        case Json::value_t::number_unsigned:
            return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
        case Json::value_t::number_integer:
            return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
        case Json::value_t::number_float:
            return "floating point `" + format_float(value.get<double>()) + "`";
        case Json::value_t::boolean:
            return value.get<bool>() ? "boolean `true`" : "boolean `false`";
        case Json::value_t::object:
            return "map";
        case Json::value_t::array:
            return "sequence";
        case Json::value_t::binary:
            return "byte array";
        case Json::value_t::null:
        case Json::value_t::discarded:
            break;
    }
    return "null";
}

// invalid_type is for a value of the wrong kind and invalid_value for the right kind out of range;
// both append the expected text exactly as given.
std::string invalid_type(const Json& value, std::string_view expected) {
    return "invalid type: " + describe(value) + ", expected " + std::string(expected);
}

std::string invalid_value(const Json& value, std::string_view expected) {
    return "invalid value: " + describe(value) + ", expected " + std::string(expected);
}

std::string missing_field(std::string_view name) { return "missing field `" + std::string(name) + "`"; }

Result<std::string> string(const Json& value) {
    if (!value.is_string()) {
        return std::unexpected(invalid_type(value, "a string"));
    }
    return value.get<std::string>();
}

Result<bool> boolean(const Json& value) {
    if (!value.is_boolean()) {
        return std::unexpected(invalid_type(value, "a boolean"));
    }
    return value.get<bool>();
}

Result<std::uint16_t> u16(const Json& value) { return unsigned_integer<std::uint16_t>(value, "u16"); }

Result<std::uint32_t> u32(const Json& value) { return unsigned_integer<std::uint32_t>(value, "u32"); }

// Stops at the first element that is not a string and returns only that element's error, which
// does not say which position it held; an empty array gives an empty list.
Result<std::vector<std::string>> string_list(const Json& value) {
    if (!value.is_array()) {
        return std::unexpected(invalid_type(value, "a sequence"));
    }
    std::vector<std::string> out;
    out.reserve(value.size());
    for (const Json& element : value) {
        auto text = string(element);
        if (!text) {
            return std::unexpected(std::move(text.error()));
        }
        out.push_back(std::move(*text));
    }
    return out;
}

Result<std::optional<std::string>> optional_string(const Json& value) {
    if (value.is_null()) {
        return std::optional<std::string>{};
    }
    if (!value.is_string()) {
        return std::unexpected(invalid_type(value, "a string"));
    }
    return std::optional<std::string>{value.get<std::string>()};
}

}  // namespace kovrane::records::json_read

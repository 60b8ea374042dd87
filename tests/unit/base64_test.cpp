/*
 * Tests base64 encoding with padding through known vectors decoded back again, together with the
 * predicted encoded size. A round trip covers every byte value at each tail length. The decoding
 * error texts are pinned to name the fault and the offset where it lies.
 */
#include "util/base64.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kovrane {
namespace {

// The 256 byte values from 0 to 255 in order, so one string covers every byte.
std::string all_byte_values() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
    return bytes;
}

TEST(Base64, EncodesWithPadding) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xff\xfe", "//4="},
        {"\xfb\xff", "+/8="},
        {"한", "7ZWc"},
        {std::string("\0\0\0\0", 4), "AAAAAA=="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base64::encode(c.bytes), c.text) << c.text;
        // The predicted size is 4 symbols per started group of 3 bytes, so 4 zero bytes give 8.
        EXPECT_EQ(base64::encoded_size(c.bytes.size()), c.text.size()) << c.text;
        auto decoded = base64::decode(c.text);
        ASSERT_TRUE(decoded.has_value()) << c.text << ": " << decoded.error();
        EXPECT_EQ(*decoded, c.bytes) << c.text;
    }
}

TEST(Base64, RoundTripsEveryByteValueAtEveryTailLength) {
    const std::string bytes = all_byte_values();
    // Sizes 253 to 256 leave 1, 2, 0 and 1 bytes after the last full group of three, so every
    // padding form is exercised with all byte values.
    for (std::size_t size = bytes.size() - 3; size <= bytes.size(); ++size) {
        const std::string part = bytes.substr(0, size);
        auto decoded = base64::decode(base64::encode(part));
        ASSERT_TRUE(decoded.has_value()) << decoded.error();
        EXPECT_EQ(*decoded, part);
    }
}

// Offsets are zero-based and symbols are shown as unsigned byte values, so "한" after four valid
// symbols is reported as 237 at offset 4.
TEST(Base64, RejectsWithTheFaultAndItsPlace) {
    struct Case {
        std::string text;
        std::string error;
    };
    const std::vector<Case> cases = {
        // A character outside the alphabet, by byte value and offset.
        {"@m9v", "Invalid symbol 64, offset 0."},
        {"Zm 9v", "Invalid symbol 32, offset 2."},
        {"Zm9v\nYmFy", "Invalid symbol 10, offset 4."},
        {"Zm9vYmFy\r\n", "Invalid symbol 13, offset 8."},
        {"7ZWc한", "Invalid symbol 237, offset 4."},
        // A single stray character at the end is named before anything earlier.
        {"Zm9v\n", "Invalid symbol 10, offset 4."},
        {"@m9v\n", "Invalid symbol 10, offset 4."},
        // "=" where it cannot be padding is an invalid symbol too.
        {"====", "Invalid symbol 61, offset 0."},
        {"Z===", "Invalid symbol 61, offset 1."},
        {"Zm8==", "Invalid symbol 61, offset 3."},
        {"Zg=a", "Invalid symbol 61, offset 2."},
        {"Zg==Zg==", "Invalid symbol 61, offset 2."},
        {"Zm9vYg===", "Invalid symbol 61, offset 6."},
        // One symbol left over cannot encode a byte.
        {"Z", "Invalid input length: 1"},
        {"Zm9vY", "Invalid input length: 5"},
        // Padding missing or short.
        {"Zg", "Invalid padding"},
        {"Zm9vYg=", "Invalid padding"},
        {"Zm9vYmE", "Invalid padding"},
        // Bits beyond the data in the last symbol.
        {"Zh==", "Invalid last symbol 104, offset 1."},
        {"Zm9=", "Invalid last symbol 57, offset 2."},
        {"Zm9vZm9=", "Invalid last symbol 57, offset 6."},
    };
    // Each case must fail; ASSERT stops the test before error() would be read on a success.
    for (const auto& c : cases) {
        auto decoded = base64::decode(c.text);
        ASSERT_FALSE(decoded.has_value()) << c.text;
        EXPECT_EQ(decoded.error(), c.error) << c.text;
    }
}

}  // namespace
}  // namespace kovrane

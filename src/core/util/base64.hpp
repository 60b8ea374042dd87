#pragma once
// Base64 with the standard alphabet and "=" padding, the form the web view's
// own functions produce and accept. Decoding is strict: padding must be
// canonical and the last symbol may carry no bits beyond the data.
#include <cstdint>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace kovrane::base64 {

std::string encode(std::string_view bytes);

// The exact length encode() produces for `size` bytes.
constexpr std::size_t encoded_size(std::size_t size) { return (size + 2) / 3 * 4; }

// On failure the error is one of
//   "Invalid symbol {byte}, offset {offset}."       a byte outside the alphabet, or a misplaced "="
//   "Invalid input length: {length}"                a single symbol left over
//   "Invalid last symbol {byte}, offset {offset}."  the last symbol carries leftover bits
//   "Invalid padding"                               missing or superfluous "="
// with {byte} the byte value in decimal and {offset} its position.
Result<std::string> decode(std::string_view text);

}  // namespace kovrane::base64

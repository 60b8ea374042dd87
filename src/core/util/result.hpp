#pragma once
// The one way the core reports a failure: a value or a message for the user.
#include <expected>
#include <string>

namespace kovrane {

template <class T>
using Result = std::expected<T, std::string>;

}  // namespace kovrane

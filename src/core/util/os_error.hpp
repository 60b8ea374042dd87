#pragma once
#include <string>

namespace kovrane {

// The operating system's text for an errno value.
std::string os_error(int errnum);

}  // namespace kovrane

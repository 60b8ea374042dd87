#include "util/os_error.hpp"

#include <cstring>

namespace kovrane {

std::string os_error(int errnum) {
    char buffer[256];
    // GNU strerror_r returns the text, which may or may not live in buffer.
    return strerror_r(errnum, buffer, sizeof buffer);
}

}  // namespace kovrane

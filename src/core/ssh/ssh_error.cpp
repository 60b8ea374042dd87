#include "ssh/ssh_error.hpp"

#include <cstring>

namespace kovrane::ssh {

std::string session_error(int code, const std::string& message) {
    return "[Session(" + std::to_string(code) + ")] " + message;
}

std::string last_error(LIBSSH2_SESSION* session) {
    char* message = nullptr;
    int length = 0;
    const int code = libssh2_session_last_error(session, &message, &length, 0);
    return session_error(code, message ? std::string(message, static_cast<std::size_t>(length)) : std::string());
}

std::string os_error(int errnum) {
    char buffer[256];
    // GNU strerror_r returns the text, which may or may not live in buffer.
    return strerror_r(errnum, buffer, sizeof buffer);
}

}  // namespace kovrane::ssh

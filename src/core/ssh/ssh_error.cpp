/*
 * Builds the bracketed texts that core error messages end with. Library failures become the
 * session's code and message, and SFTP status replies become their number and a fixed English
 * phrase.
 */
#include "ssh/ssh_error.hpp"

#include <iterator>

namespace kovrane::ssh {

std::string session_error(int code, const std::string& message) {
    return "[Session(" + std::to_string(code) + ")] " + message;
}

std::string last_error(LIBSSH2_SESSION* session) {
    char* message = nullptr;
    int length = 0;
    const int code = libssh2_session_last_error(session, &message, &length, 0);
    // With want_buf 0 the message points into the session and is copied by its length. A null
    // message leaves only the bracketed code.
    return session_error(code, message ? std::string(message, static_cast<std::size_t>(length)) : std::string());
}

std::string sftp_status_error(unsigned long status) {
    static constexpr const char* kTexts[] = {
        "ok",
        "end of file",
        "no such file",
        "permission denied",
        "failure",
        "bad message",
        "no connection",
        "connection lost",
        "operation unsupported",
        "invalid handle",
        "no such path",
        "file already exists",
        "file is write protected",
        "no media available",
        "no space on filesystem",
        "quota exceeded",
        "unknown principal",
        "lock conflict",
        "directory not empty",
        "not a directory",
        "invalid filename",
        "link loop",
    };
    // The status indexes the table directly: 3 gives "[SFTP(3)] permission denied", and 22 or
    // above gives "unknown error".
    const char* text = status < std::size(kTexts) ? kTexts[status] : "unknown error";
    return "[SFTP(" + std::to_string(status) + ")] " + text;
}

}  // namespace kovrane::ssh

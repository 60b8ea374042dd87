#pragma once
#include <string>

#include <libssh2.h>

namespace kovrane::ssh {

// "[Session(-18)] Authentication failed (username/password)": the session's last
// library error, in the form every core message ends with.
std::string last_error(LIBSSH2_SESSION* session);
std::string session_error(int code, const std::string& message);

// "[SFTP(2)] no such file": an SFTP status the server answered, as messages show it.
std::string sftp_status_error(unsigned long status);

}  // namespace kovrane::ssh

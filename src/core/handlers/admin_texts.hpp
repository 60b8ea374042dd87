#pragma once
// The input checks and command texts of the administrative commands. Every
// value that reaches these shell texts is checked against a narrow character
// set first, because it is inserted without quoting.
#include <cstdint>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace kovrane::handlers::admin {

inline constexpr char kInvalidAction[] = "유효하지 않은 action입니다";
inline constexpr char kInvalidServiceName[] = "유효하지 않은 서비스 이름입니다";
inline constexpr char kInvalidSignal[] = "유효하지 않은 시그널입니다";
inline constexpr char kInvalidPackageName[] = "유효하지 않은 패키지 이름입니다";
inline constexpr char kUnsupportedPackageManager[] = "지원하지 않는 패키지 매니저입니다";

// Prints the path of the first manager found and then its name; yum wins over dnf.
inline constexpr char kDetectPackageManager[] =
    "which apt 2>/dev/null && echo 'apt' || (which yum 2>/dev/null && echo 'yum' || (which dnf 2>/dev/null && echo "
    "'dnf' || echo 'unknown'))";

// One "name version" line per package. On a host without dpkg the pipeline still
// succeeds (tail and awk do), so the rpm branch never runs there.
inline constexpr char kInstalledPackages[] =
    "dpkg --list 2>/dev/null | tail -n+6 | awk '{print $2,$3}' || rpm -qa --qf '%{NAME} %{VERSION}\\n' 2>/dev/null";

// True when every character (UTF-8) is a letter or digit of any script, or one of `extra`.
bool only_alnum_or(std::string_view text, std::string_view extra);

// "systemctl {action} {serviceName}", or the message of the first failed check.
Result<std::string> service_action_command(std::string_view service, std::string_view action);

// "kill -{signal} {pid}", or the signal check's message.
Result<std::string> kill_command(std::uint32_t pid, std::string_view signal);

Result<void> check_package_name(std::string_view name);

// The manager named by the detection's output: its last line, trimmed; "unknown"
// when there is no line.
std::string package_manager_from(std::string_view detect_output);

// The install command for that manager, or "지원하지 않는 패키지 매니저입니다".
Result<std::string> install_command(std::string_view manager, std::string_view package);

}  // namespace kovrane::handlers::admin

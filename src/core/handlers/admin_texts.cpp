#include "handlers/admin_texts.hpp"

#include <array>
#include <locale.h>
#include <wctype.h>

#include "util/text.hpp"
#include "util/result.hpp"

namespace kovrane::handlers::admin {

namespace {

// Whole Unicode classification without depending on the process locale.
// C.UTF-8 is built into glibc; should it be missing, only ASCII letters and
// digits pass, which is the narrower and so still safe set.
locale_t unicode_ctype() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

bool is_letter_or_digit(char32_t cp) {
    if (cp < 0x80) return (cp >= '0' && cp <= '9') || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
    const locale_t locale = unicode_ctype();
    return locale != static_cast<locale_t>(nullptr) && iswalnum_l(static_cast<wint_t>(cp), locale);
}

// Decodes one UTF-8 character; malformed input yields U+FFFD, which is no letter.
char32_t next_code_point(std::string_view s, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(s[i++]);
    if (lead < 0x80) return lead;
    const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    char32_t cp = lead & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

// A name that starts with "-" would reach systemctl or the package manager as an
// option instead of an operand; no unit or package name a caller can act on
// begins with one.
bool starts_like_option(std::string_view name) { return !name.empty() && name.front() == '-'; }

constexpr std::array<std::string_view, 7> kActions{"start", "stop", "restart", "reload", "enable", "disable", "status"};

}  // namespace

bool only_alnum_or(std::string_view text, std::string_view extra) {
    std::size_t i = 0;
    while (i < text.size()) {
        const char32_t cp = next_code_point(text, i);
        if (cp < 0x80 && extra.find(static_cast<char>(cp)) != std::string_view::npos) continue;
        if (!is_letter_or_digit(cp)) return false;
    }
    return true;
}

Result<std::string> service_action_command(std::string_view service, std::string_view action) {
    bool known = false;
    for (std::string_view candidate : kActions) known = known || candidate == action;
    if (!known) return std::unexpected(kInvalidAction);
    if (!only_alnum_or(service, "-.@_") || starts_like_option(service)) return std::unexpected(kInvalidServiceName);
    return "systemctl " + std::string(action) + " " + std::string(service);
}

Result<std::string> kill_command(std::uint32_t pid, std::string_view signal) {
    for (char c : signal) {
        if (c < '0' || c > '9') return std::unexpected(kInvalidSignal);
    }
    return "kill -" + std::string(signal) + " " + std::to_string(pid);
}

Result<void> check_package_name(std::string_view name) {
    if (!only_alnum_or(name, "+-.:_") || starts_like_option(name)) return std::unexpected(kInvalidPackageName);
    return {};
}

std::string package_manager_from(std::string_view detect_output) {
    if (detect_output.ends_with('\n')) detect_output.remove_suffix(1);
    if (detect_output.empty()) return "unknown";
    const std::size_t newline = detect_output.rfind('\n');
    std::string_view last = newline == std::string_view::npos ? detect_output : detect_output.substr(newline + 1);
    if (last.ends_with('\r')) last.remove_suffix(1);
    return text::trim_unicode_space(last);
}

Result<std::string> install_command(std::string_view manager, std::string_view package) {
    const std::string name(package);
    if (manager == "apt") return "DEBIAN_FRONTEND=noninteractive apt-get install -y " + name;
    if (manager == "yum") return "yum install -y " + name;
    if (manager == "dnf") return "dnf install -y " + name;
    return std::unexpected(kUnsupportedPackageManager);
}

}  // namespace kovrane::handlers::admin

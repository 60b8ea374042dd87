/*
 * Turns systemctl listing text into service records. Each non-empty line is split into tokens, and
 * a leading token made only of bullet marks is dropped. Lines left with fewer than four tokens are
 * skipped. The name loses its bullets and every ".service", the status is the third token, and the
 * description is the rest joined by single spaces.
 */
#include "inspect/service_parser.hpp"

#include "inspect/tokens.hpp"
#include "util/text.hpp"

namespace kovrane::inspect {

namespace {

constexpr std::string_view kBullet = "\xE2\x97\x8F";  // "●"
constexpr std::string_view kServiceSuffix = ".service";

// Strips repeated bullet marks, so true for "●" or "●●" but false for "●x.service".
bool only_bullets(std::string_view word) {
    while (word.starts_with(kBullet)) word.remove_prefix(kBullet.size());
    return word.empty();
}

// Handles a bullet glued to the name, which the token drop in parse_services does not catch.
std::string unit_name(std::string_view unit) {
    while (unit.starts_with(kBullet)) unit.remove_prefix(kBullet.size());
    std::string name = text::trim_unicode_space(unit);
    // Searching again from the same spot removes repeats: "a.service.service" becomes "a.service"
    // and then "a".
    for (std::size_t at = name.find(kServiceSuffix); at != std::string::npos; at = name.find(kServiceSuffix, at)) {
        name.erase(at, kServiceSuffix.size());
    }
    return name;
}

}  // namespace

std::vector<ServiceInfo> parse_services(std::string_view output) {
    std::vector<ServiceInfo> services;
    for (const std::string_view line : non_empty_lines(output)) {
        auto t = tokens(line);
        if (!t.empty() && only_bullets(t[0])) t.erase(t.begin());
        // With exactly four tokens the description is empty.
        if (t.size() < 4) continue;
        services.push_back({.name = unit_name(t[0]), .status = std::string(t[2]), .description = join_from(t, 4)});
    }
    return services;
}

}  // namespace kovrane::inspect

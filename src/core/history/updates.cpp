/*
 * Parses apt's list of upgradable packages into pending updates, stores each server's latest list
 * with the time and error of its last check, and reads both back. record_updates writes the check
 * row first. A check with an error returns there, which keeps the previous package list. A check
 * without an error replaces the list and carries over first_seen for each package and version pair
 * that was already waiting. pending_updates_json and last_checks only read the update_checks and
 * pending_updates tables.
 */
#include "history/updates.hpp"

#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <cctype>
#include <map>

#include "inspect/tokens.hpp"

namespace kovrane::history {

namespace {

// Lowercases first, so any suite naming "Security" in any case counts, e.g.
// "focal-Security,focal-updates".
bool names_security(std::string_view suites) {
    std::string lower(suites);
    std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("security") != std::string::npos;
}

}  // namespace

std::optional<std::vector<PendingUpdate>> parse_pending_updates(std::string_view output) {
    // The marker is what kPendingUpdatesCommand prints without apt; returning none keeps "no apt"
    // apart from an empty list.
    if (output.find("---UNSUPPORTED---") != std::string_view::npos) return std::nullopt;
    std::vector<PendingUpdate> updates;
    // "name/suite1,suite2 version arch [upgradable from: installed]"
    for (const std::string_view line : inspect::non_empty_lines(output)) {
        const auto words = inspect::tokens(line);
        // Headers, warnings and any line without the "[upgradable from:" marker give no update.
        if (words.size() < 3 || line.find("[upgradable from:") == std::string_view::npos) continue;
        // The first word must be package/suites; without a slash it is not a package line.
        const std::size_t slash = words[0].find('/');
        if (slash == std::string_view::npos) continue;
        PendingUpdate update;
        update.package = std::string(words[0].substr(0, slash));
        update.origin = std::string(words[0].substr(slash + 1));
        update.version = std::string(words[1]);
        const std::size_t from = line.find("[upgradable from:");
        // 17 is the length of "[upgradable from:", so the view starts just after its colon.
        std::string_view installed = line.substr(from + 17);
        // If there is no closing bracket, find yields npos and the whole rest is kept; leading
        // spaces are then stripped, e.g. " 1.2-3]" becomes "1.2-3".
        installed = installed.substr(0, installed.find(']'));
        while (installed.starts_with(' ')) installed.remove_prefix(1);
        update.installed = std::string(installed);
        update.security = names_security(update.origin);
        updates.push_back(std::move(update));
    }
    return updates;
}

UpdatesSeen record_updates(SQLite::Database& db, const std::string& server_id, std::int64_t now,
                           const std::vector<PendingUpdate>& updates, const std::string& error) {
    SQLite::Statement check(db,
                            "INSERT INTO update_checks (server_id, checked, error) VALUES (?, ?, ?) "
                            "ON CONFLICT (server_id) DO UPDATE SET checked = excluded.checked, error = excluded.error");
    check.bind(1, server_id);
    check.bind(2, now);
    check.bind(3, error);
    check.exec();
    // On a failed check the result keeps its zero counts and the stored list is left as it was.
    UpdatesSeen seen{server_id, now, 0, 0};
    if (!error.empty()) return seen;
    // Keep first_seen for the versions still waiting, drop the rest.
    SQLite::Statement keep(db, "SELECT package, version, first_seen FROM pending_updates WHERE server_id = ?");
    keep.bind(1, server_id);
    // Keyed by package and version, so a newer version of the same package starts a fresh
    // first_seen.
    std::map<std::pair<std::string, std::string>, std::int64_t> first_seen;
    while (keep.executeStep())
        first_seen[{keep.getColumn(0).getString(), keep.getColumn(1).getString()}] = keep.getColumn(2).getInt64();
    // Deleting and then re-inserting drops packages that are no longer listed; INSERT OR REPLACE
    // absorbs duplicate entries in `updates`.
    SQLite::Statement clear(db, "DELETE FROM pending_updates WHERE server_id = ?");
    clear.bind(1, server_id);
    clear.exec();
    SQLite::Statement add(db,
                          "INSERT OR REPLACE INTO pending_updates (server_id, package, version, installed, origin, "
                          "security, first_seen) VALUES (?, ?, ?, ?, ?, ?, ?)");
    // Starting at now makes the age 0 when there is no security update; one first seen 172800 s
    // ago gives 172800 / 86400 = 2.0 days.
    std::int64_t oldest = now;
    for (const PendingUpdate& update : updates) {
        const auto known = first_seen.find({update.package, update.version});
        const std::int64_t since = known == first_seen.end() ? now : known->second;
        // reset lets the one prepared statement be bound and run again for each update.
        add.reset();
        add.bind(1, server_id);
        add.bind(2, update.package);
        add.bind(3, update.version);
        add.bind(4, update.installed);
        add.bind(5, update.origin);
        add.bind(6, update.security ? 1 : 0);
        add.bind(7, since);
        add.exec();
        if (update.security) {
            ++seen.security;
            oldest = std::min(oldest, since);
        }
    }
    seen.oldest_security_days = static_cast<double>(now - oldest) / 86400.0;
    return seen;
}

Json pending_updates_json(SQLite::Database& db, const std::string& server_id) {
    SQLite::Statement check(db, "SELECT checked, error FROM update_checks WHERE server_id = ?");
    check.bind(1, server_id);
    // No check row means the server was never checked, hence null.
    if (!check.executeStep()) return nullptr;
    Json packages = Json::array();
    int security = 0;
    SQLite::Statement list(db,
                           "SELECT package, version, installed, origin, security, first_seen FROM pending_updates "
                           "WHERE server_id = ? ORDER BY security DESC, package");
    list.bind(1, server_id);
    while (list.executeStep()) {
        const bool is_security = list.getColumn(4).getInt() != 0;
        security += is_security ? 1 : 0;
        packages.push_back({{"package", list.getColumn(0).getString()},
                            {"version", list.getColumn(1).getString()},
                            {"installed", list.getColumn(2).getString()},
                            {"origin", list.getColumn(3).getString()},
                            {"security", is_security},
                            {"firstSeen", list.getColumn(5).getInt64()}});
    }
    const auto total = static_cast<std::int64_t>(packages.size());
    // check still stands on its only row, so checked and error are read from it after the listing.
    return Json{{"checked", check.getColumn(0).getInt64()},
                {"error", check.getColumn(1).getString()},
                {"total", total},
                {"security", security},
                {"packages", std::move(packages)}};
}

// One pair per server with a check row, in whatever order SQLite returns them.
std::vector<std::pair<std::string, std::int64_t>> last_checks(SQLite::Database& db) {
    std::vector<std::pair<std::string, std::int64_t>> checks;
    SQLite::Statement list(db, "SELECT server_id, checked FROM update_checks");
    while (list.executeStep()) checks.emplace_back(list.getColumn(0).getString(), list.getColumn(1).getInt64());
    return checks;
}

}  // namespace kovrane::history

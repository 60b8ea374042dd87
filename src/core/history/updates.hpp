#pragma once
// Pending package updates, read from apt's own lists without root: which
// installed packages have a newer version waiting, and which of those come
// from a security suite.
#include <SQLiteCpp/Database.h>

#include <string>
#include <string_view>
#include <vector>

#include "history/rules.hpp"
#include "util/json.hpp"

namespace kovrane::history {

struct PendingUpdate {
    std::string package;
    std::string version;
    std::string installed;
    std::string origin;  // the suites apt names, comma-separated
    bool security = false;

    bool operator==(const PendingUpdate&) const = default;
};

// Lists the waiting updates as apt's lists stand (no download).
inline constexpr std::string_view kPendingUpdatesCommand =
    "if command -v apt >/dev/null 2>&1; then LC_ALL=C apt list --upgradable 2>/dev/null; "
    "else echo '---UNSUPPORTED---'; fi";
// Run as root before the listing when the operator asks for fresh lists.
inline constexpr std::string_view kRefreshListsCommand = "LC_ALL=C apt-get update -qq 2>&1 && echo '---REFRESHED---'";

// None when the server has no apt.
std::optional<std::vector<PendingUpdate>> parse_pending_updates(std::string_view output);

// Replaces the server's list; a version already waiting keeps the day it was first seen.
UpdatesSeen record_updates(SQLite::Database& db, const std::string& server_id, std::int64_t now,
                           const std::vector<PendingUpdate>& updates, const std::string& error);
// {"checked", "error", "total", "security", "packages": […]}, or null before the first check.
Json pending_updates_json(SQLite::Database& db, const std::string& server_id);
// When each server was last checked.
std::vector<std::pair<std::string, std::int64_t>> last_checks(SQLite::Database& db);

}  // namespace kovrane::history

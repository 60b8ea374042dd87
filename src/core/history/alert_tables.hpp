#pragma once
// Alert rules and alerts in the database.
#include <SQLiteCpp/Database.h>

#include <vector>

#include "history/rules.hpp"
#include "util/json.hpp"

namespace kovrane::history {

std::vector<Rule> load_rules(SQLite::Database& db);
// Inserts a rule without an id, updates one with an id; answers the id.
Result<std::int64_t> save_rule(SQLite::Database& db, const Rule& rule);
// Removes a rule; its open alerts are closed at `now`.
bool delete_rule(SQLite::Database& db, std::int64_t rule_id, std::int64_t now);
bool mute_rule(SQLite::Database& db, std::int64_t rule_id, std::int64_t until);

// Writes raised alerts and closes cleared ones; answers each transition's alert as JSON.
std::vector<Json> record_transitions(SQLite::Database& db, const std::vector<Transition>& transitions);

struct OpenAlert {
    std::int64_t rule_id;
    std::string server_id;
    std::string subject;
};
std::vector<OpenAlert> open_alerts(SQLite::Database& db);

// Newest first: the open ones, then up to `limit` closed ones.
Json list_alerts(SQLite::Database& db, const std::string& server_id, int limit, std::int64_t now);
bool acknowledge(SQLite::Database& db, std::int64_t alert_id, std::int64_t now);
// Per server: open alerts not acknowledged and not muted (the sidebar's badge).
Json alert_counts(SQLite::Database& db, std::int64_t now);

}  // namespace kovrane::history

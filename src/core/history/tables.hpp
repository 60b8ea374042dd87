#pragma once
// Reading and writing the history's tables. Every function takes the open
// connection: the caller decides the transaction (one per sampling round).
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "history/sample.hpp"
#include "util/json.hpp"
#include "util/result.hpp"

namespace kovrane::history {

inline constexpr std::int64_t kBucketSeconds = 300;
inline constexpr std::int64_t kBucketsPerHour = 3600 / kBucketSeconds;

// Settings kept in the database, with their defaults.
struct Settings {
    std::int64_t interval = 60;  // seconds between rounds; 0: sampling off
    std::int64_t raw_days = 7;
    std::int64_t rollup_days = 90;
    std::int64_t updates_hours = 24;  // between pending-update checks; 0: off
};

Settings load_settings(SQLite::Database& db);
void save_settings(SQLite::Database& db, const Settings& settings);
Json to_json(const Settings& settings);
// Applies the keys `json` has to `settings`; an out-of-range value is an error.
Result<Settings> merge_settings(Settings settings, const Json& json);

void insert_samples(SQLite::Database& db, const std::vector<Sample>& samples);

// Rolls up the five-minute buckets of every whole hour before `until_bucket`
// that is not yet rolled up; remembers how far it got (an hour's start).
void roll_up(SQLite::Database& db, std::int64_t until_bucket);
std::int64_t rolled_until(SQLite::Database& db);

// Removes raw samples older than the settings keep, and older roll-ups.
void prune(SQLite::Database& db, std::int64_t now, const Settings& settings);

struct SeriesQuery {
    std::string server_id;
    std::string figure;  // a fixed figure's name, or "disk:" and a mount point
    std::int64_t from = 0;
    std::int64_t to = 0;
    // 0: every raw sample; otherwise the min, mean and max of each step.
    std::int64_t step = 0;
    // In raw mode, samples further apart than this are a gap.
    std::int64_t gap_after = 150;
};

// {"step", "points": [[t, low, mean, high], …]}; a point with nulls is a gap:
// the server was not connected or did not answer.
Result<Json> query_series(SQLite::Database& db, const SeriesQuery& query);

// The servers with history and the figures each has (disks by mount point).
Json list_servers(SQLite::Database& db);
// Removes a server's samples, roll-ups, alerts and pending updates.
void delete_server(SQLite::Database& db, const std::string& server_id);

}  // namespace kovrane::history

/*
 * Runs the history's SQL through SQLiteCpp. It covers settings kept as text and read back as
 * integers, sample inserts that number servers and mounts on first sight, the roll-up into
 * per-bucket stats grouped by hour, pruning by the retention settings, and series queries. A raw
 * sample stores each figure as Stats with low, mean and high equal, so one Accumulator folds raw
 * samples and roll-ups alike, weighting a roll-up bucket by its sample count. rolled_until, kept
 * in settings, is the first bucket not yet rolled up; it divides a query's reads between the
 * rollups and samples tables.
 */
#include "history/tables.hpp"

#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "history/packed.hpp"

namespace kovrane::history {

namespace {

constexpr std::int64_t kDay = 86400;

// Returns nullopt for a missing key or non-numeric text, so callers fall back to their default;
// std::stoll takes a leading number and ignores what follows it.
std::optional<std::int64_t> setting(SQLite::Database& db, const char* key) {
    SQLite::Statement query(db, "SELECT value FROM settings WHERE key = ?");
    query.bind(1, key);
    if (!query.executeStep()) return std::nullopt;
    try {
        return std::stoll(query.getColumn(0).getString());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Upsert: writes the key, or replaces its value if the key is already there.
void put_setting(SQLite::Database& db, const char* key, std::int64_t value) {
    SQLite::Statement update(db,
                             "INSERT INTO settings (key, value) VALUES (?, ?) "
                             "ON CONFLICT (key) DO UPDATE SET value = excluded.value");
    update.bind(1, key);
    update.bind(2, std::to_string(value));
    update.exec();
}

// nullopt for a server id the history has never stored.
std::optional<std::int64_t> server_number(SQLite::Database& db, const std::string& server_id) {
    SQLite::Statement query(db, "SELECT id FROM servers WHERE server_id = ?");
    query.bind(1, server_id);
    if (!query.executeStep()) return std::nullopt;
    return query.getColumn(0).getInt64();
}

// Numbers a server or mount on first sight; the statements are the caller's, prepared once a round.
std::int64_t number_of(SQLite::Statement& insert, SQLite::Statement& select, auto... keys) {
    // Both statements are reused across calls, so they are reset before rebinding.
    insert.reset();
    select.reset();
    int index = 1;
    ((insert.bind(index, keys), select.bind(index, keys), ++index), ...);
    // INSERT OR IGNORE leaves an existing row alone, so the select finds the id either way.
    insert.exec();
    select.executeStep();
    return select.getColumn(0).getInt64();
}

// Folds the values of many samples (or roll-ups) into one span's stats.
struct Accumulator {
    // Starts at ±infinity so that the first add sets both bounds.
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    double sum = 0;
    double weight = 0;

    void add(const Stats& stats, double count) {
        low = std::min(low, stats.low);
        high = std::max(high, stats.high);
        // Weighted mean; for example, a bucket with mean 40 over 3 samples plus one raw value of
        // 10 gives (120+10)/4 = 32.5.
        sum += stats.mean * count;
        weight += count;
    }
    std::optional<Stats> stats() const {
        // Zero weight means nothing was added, and the point is then absent.
        if (weight <= 0) return std::nullopt;
        return Stats{low, sum / weight, high};
    }
};

// query_series sets exactly one of the two: an index among the fixed figures or a mount number.
struct FigureSlot {
    std::optional<std::size_t> fixed;
    std::optional<std::int64_t> mount;
};

std::optional<Stats> pick(const PackedFigures& figures, const FigureSlot& slot) {
    // The fixed slot may itself be empty, for a figure that sample did not have.
    if (slot.fixed) return figures.fixed[*slot.fixed];
    for (const auto& [mount, stats] : figures.disks)
        if (mount == *slot.mount) return stats;
    return std::nullopt;
}

// Each point is [t, low, mean, high], rounded to two decimals (33.456 becomes 33.46); an absent
// value gives nulls.
Json point(std::int64_t t, const std::optional<Stats>& stats) {
    if (!stats) return Json::array({t, nullptr, nullptr, nullptr});
    const auto round2 = [](double v) { return std::round(v * 100) / 100; };
    return Json::array({t, round2(stats->low), round2(stats->mean), round2(stats->high)});
}

}  // namespace

Settings load_settings(SQLite::Database& db) {
    Settings settings;
    settings.interval = setting(db, "interval").value_or(settings.interval);
    settings.raw_days = setting(db, "raw_days").value_or(settings.raw_days);
    settings.rollup_days = setting(db, "rollup_days").value_or(settings.rollup_days);
    settings.updates_hours = setting(db, "updates_hours").value_or(settings.updates_hours);
    return settings;
}

void save_settings(SQLite::Database& db, const Settings& settings) {
    put_setting(db, "interval", settings.interval);
    put_setting(db, "raw_days", settings.raw_days);
    put_setting(db, "rollup_days", settings.rollup_days);
    put_setting(db, "updates_hours", settings.updates_hours);
}

Json to_json(const Settings& settings) {
    return Json{{"interval", settings.interval},
                {"rawDays", settings.raw_days},
                {"rollupDays", settings.rollup_days},
                {"updatesHours", settings.updates_hours}};
}

// Only keys present in the JSON change. The first invalid value rejects the whole merge, and the
// caller's settings are untouched because they were taken by value. Bounds are inclusive, and a
// non-integer such as 30.5 is rejected.
Result<Settings> merge_settings(Settings settings, const Json& json) {
    if (!json.is_object()) return std::unexpected("설정은 객체여야 합니다");
    struct Field {
        const char* key;
        std::int64_t Settings::*value;
        std::int64_t min;
        std::int64_t max;
        const char* error;
    };
    const Field fields[] = {
        {"interval", &Settings::interval, 0, 86400, "수집 간격은 0(끔)에서 86400초 사이여야 합니다"},
        {"rawDays", &Settings::raw_days, 1, 365, "원본 보관 기간은 1일에서 365일 사이여야 합니다"},
        {"rollupDays", &Settings::rollup_days, 1, 3650, "요약 보관 기간은 1일에서 3650일 사이여야 합니다"},
        {"updatesHours", &Settings::updates_hours, 0, 24 * 30,
         "업데이트 확인 간격은 0(끔)에서 720시간 사이여야 합니다"},
    };
    for (const Field& field : fields) {
        if (!json.contains(field.key)) continue;
        const Json& value = json[field.key];
        if (!value.is_number_integer() || value.get<std::int64_t>() < field.min ||
            value.get<std::int64_t>() > field.max)
            return std::unexpected(field.error);
        settings.*field.value = value.get<std::int64_t>();
    }
    return settings;
}

void insert_samples(SQLite::Database& db, const std::vector<Sample>& samples) {
    // Prepared once for the whole batch and reset per use.
    SQLite::Statement add_server(db, "INSERT OR IGNORE INTO servers (server_id) VALUES (?)");
    SQLite::Statement find_server(db, "SELECT id FROM servers WHERE server_id = ?");
    SQLite::Statement add_mount(db, "INSERT OR IGNORE INTO mounts (server, path) VALUES (?, ?)");
    SQLite::Statement find_mount(db, "SELECT id FROM mounts WHERE server = ? AND path = ?");
    // OR REPLACE: a second sample of the same server in the same second overwrites the first.
    SQLite::Statement insert(db, "INSERT OR REPLACE INTO samples (server, ts, connected, figures) VALUES (?, ?, ?, ?)");
    for (const Sample& sample : samples) {
        const std::int64_t server = number_of(add_server, find_server, sample.server_id);
        PackedFigures figures;
        for (std::size_t i = 0; i < kFigureCount; ++i)
            if (sample.figures[i]) figures.fixed[i] = Stats{*sample.figures[i], *sample.figures[i], *sample.figures[i]};
        for (const DiskUse& disk : sample.disks) {
            const std::int64_t mount = number_of(add_mount, find_mount, server, disk.mount);
            // The packed form names a disk in two bytes: a later mount is not kept rather than read as another.
            if (mount <= kMountNumberMax)
                figures.disks.emplace_back(mount, Stats{disk.percent, disk.percent, disk.percent});
        }
        insert.reset();
        insert.bind(1, server);
        insert.bind(2, sample.ts);
        insert.bind(3, sample.connected ? 1 : 0);
        // A disconnected row stores NULL figures, and both roll_up and query_series read figures
        // only where connected = 1.
        if (sample.connected) {
            const std::string packed = pack_sample(figures);
            insert.bind(4, packed.data(), static_cast<int>(packed.size()));
        } else {
            insert.bind(4);
        }
        insert.exec();
    }
}

std::int64_t rolled_until(SQLite::Database& db) { return setting(db, "rolled_until").value_or(0); }

void roll_up(SQLite::Database& db, std::int64_t until_bucket) {
    // Whole hours only, each once: its row is appended whole, so pages stay
    // full; queries read the hour in progress from the raw samples.
    until_bucket -= until_bucket % kBucketsPerHour;
    std::int64_t from_bucket = rolled_until(db);
    if (from_bucket >= until_bucket) return;
    // 0 means nothing has been rolled up yet, so the roll-up starts at the first sample's bucket.
    // With no samples at all it only records until_bucket, and the next call starts there.
    if (from_bucket == 0) {
        const SQLite::Column first = db.execAndGet("SELECT min(ts) FROM samples");
        if (first.isNull()) {
            put_setting(db, "rolled_until", until_bucket);
            return;
        }
        from_bucket = first.getInt64() / kBucketSeconds;
    }
    std::vector<std::int64_t> servers;
    // Includes servers removed from the UI, whose samples are kept.
    for (SQLite::Statement list(db, "SELECT id FROM servers"); list.executeStep();)
        servers.push_back(list.getColumn(0).getInt64());
    SQLite::Statement read(db,
                           "SELECT ts, figures FROM samples WHERE server = ? AND ts >= ? AND ts < ? "
                           "AND connected = 1 ORDER BY ts");
    // Hours in time order, then servers: rows are appended at the table's end.
    std::map<std::pair<std::int64_t, std::int64_t>, std::vector<RolledBucket>> rows;
    for (const std::int64_t server : servers) {
        read.reset();
        read.bind(1, server);
        read.bind(2, from_bucket * kBucketSeconds);
        read.bind(3, until_bucket * kBucketSeconds);
        // -1 means no bucket is open; the flush in the first iteration then finds count 0 and does
        // nothing.
        std::int64_t bucket = -1;
        int count = 0;
        std::array<Accumulator, kFigureCount> fixed{};
        std::map<std::int64_t, Accumulator> disks;
        const auto flush = [&] {
            if (count == 0) return;
            PackedFigures figures;
            for (std::size_t i = 0; i < kFigureCount; ++i) figures.fixed[i] = fixed[i].stats();
            for (const auto& [mount, accumulator] : disks)
                if (auto stats = accumulator.stats()) figures.disks.emplace_back(mount, *stats);
            // The hour is the bucket divided by the buckets per hour and the slot is the
            // remainder; with twelve buckets an hour, bucket 25 goes to hour 2, slot 1.
            rows[{bucket / kBucketsPerHour, server}].push_back(
                {static_cast<int>(bucket % kBucketsPerHour), count, std::move(figures)});
            count = 0;
            fixed = {};
            disks.clear();
        };
        while (read.executeStep()) {
            // With 300-second buckets, ts 1000100 falls in bucket 3333.
            const std::int64_t sample_bucket = read.getColumn(0).getInt64() / kBucketSeconds;
            if (sample_bucket != bucket) {
                flush();
                bucket = sample_bucket;
            }
            const SQLite::Column blob = read.getColumn(1);
            const PackedFigures figures = unpack_sample(blob.getBlob(), static_cast<std::size_t>(blob.getBytes()));
            for (std::size_t i = 0; i < kFigureCount; ++i)
                if (figures.fixed[i]) fixed[i].add(*figures.fixed[i], 1);
            for (const auto& [mount, stats] : figures.disks) disks[mount].add(stats, 1);
            ++count;
        }
        flush();
    }
    // OR REPLACE lets a rewritten hour overwrite its row instead of failing on the key.
    SQLite::Statement write(db, "INSERT OR REPLACE INTO rollups (hour, server, buckets) VALUES (?, ?, ?)");
    for (const auto& [key, buckets] : rows) {
        const std::string packed = pack_hour(buckets);
        write.reset();
        write.bind(1, key.first);
        write.bind(2, key.second);
        write.bind(3, packed.data(), static_cast<int>(packed.size()));
        write.exec();
    }
    // The next call starts from here, so a finished hour is not rolled up again.
    put_setting(db, "rolled_until", until_bucket);
}

void prune(SQLite::Database& db, std::int64_t now, const Settings& settings) {
    // The raw cutoff is now minus raw_days in seconds; for example, 7 days before now is now −
    // 604800.
    const std::int64_t raw_cutoff = now - settings.raw_days * kDay;
    // Deleting one server at a time lets each DELETE use the (server, ts) key.
    SQLite::Statement raw(db, "DELETE FROM samples WHERE server = ? AND ts < ?");
    for (SQLite::Statement list(db, "SELECT id FROM servers"); list.executeStep();) {
        raw.reset();
        raw.bind(1, list.getColumn(0).getInt64());
        raw.bind(2, raw_cutoff);
        raw.exec();
    }
    const std::int64_t rollup_cutoff = now - settings.rollup_days * kDay;
    SQLite::Statement rollups(db, "DELETE FROM rollups WHERE hour < ?");
    // Converts the cutoff from seconds to hours, the rollups table's key.
    rollups.bind(1, rollup_cutoff / kBucketSeconds / kBucketsPerHour);
    rollups.exec();
    // Only cleared alerts are deleted; open ones stay whatever their age.
    SQLite::Statement alerts(db, "DELETE FROM alerts WHERE cleared IS NOT NULL AND cleared < ?");
    alerts.bind(1, rollup_cutoff);
    alerts.exec();
}

Result<Json> query_series(SQLite::Database& db, const SeriesQuery& query) {
    // A query from 0 to 3600000 with step 300 would have 12000 points and is refused by the limit
    // below.
    if (query.to < query.from) return std::unexpected("기간의 끝이 시작보다 앞섭니다");
    if (query.step < 0) return std::unexpected("간격은 0 이상이어야 합니다");
    if (query.step > 0 && (query.to - query.from) / query.step > 10000)
        return std::unexpected("한 번에 10000개가 넘는 점은 조회할 수 없습니다");
    Json points = Json::array();
    const auto server = server_number(db, query.server_id);
    // An unknown server gives an empty series, not an error.
    if (!server) return Json{{"step", query.step}, {"points", points}};
    FigureSlot slot;
    for (std::size_t i = 0; i < kFigureCount; ++i)
        if (kFigureNames[i] == query.figure) slot.fixed = i;
    if (!slot.fixed) {
        if (!query.figure.starts_with(kDiskPrefix)) return std::unexpected("알 수 없는 지표입니다: " + query.figure);
        SQLite::Statement mount(db, "SELECT id FROM mounts WHERE server = ? AND path = ?");
        mount.bind(1, *server);
        mount.bind(2, query.figure.substr(kDiskPrefix.size()));
        // An unknown mount also gives an empty series.
        if (!mount.executeStep()) return Json{{"step", query.step}, {"points", points}};
        slot.mount = mount.getColumn(0).getInt64();
    }

    SQLite::Statement raw(db,
                          "SELECT ts, connected, figures FROM samples WHERE server = ? AND ts >= ? AND ts <= ? "
                          "ORDER BY ts");
    const auto read_raw = [&](std::int64_t from, std::int64_t to, auto&& each) {
        raw.reset();
        raw.bind(1, *server);
        raw.bind(2, from);
        raw.bind(3, to);
        while (raw.executeStep()) {
            std::optional<Stats> stats;
            // Rows of unanswered rounds yield no stats, so they appear as null points.
            if (raw.getColumn(1).getInt() == 1) {
                const SQLite::Column blob = raw.getColumn(2);
                stats = pick(unpack_sample(blob.getBlob(), static_cast<std::size_t>(blob.getBytes())), slot);
            }
            each(raw.getColumn(0).getInt64(), stats);
        }
    };

    if (query.step == 0) {
        std::optional<std::int64_t> last;
        read_raw(query.from, query.to, [&](std::int64_t t, const std::optional<Stats>& stats) {
            // A null point just after a gap breaks the chart's line; with gap_after 120, samples
            // at 1000 and 1300 get a null at 1001 between them.
            if (last && t - *last > query.gap_after) points.push_back(point(*last + 1, std::nullopt));
            points.push_back(point(t, stats));
            last = t;
        });
        return Json{{"step", 0}, {"points", std::move(points)}};
    }

    // Aligned down to the step: from 1000 with step 300 starts at 900, and to 1900 gives
    // (1900−900)/300+1 = 4 spans, at 900, 1200, 1500 and 1800.
    const std::int64_t first = query.from / query.step * query.step;
    std::vector<Accumulator> spans(static_cast<std::size_t>((query.to - first) / query.step + 1));
    // A time outside the spans returns nullptr, and its value is dropped.
    const auto span_of = [&](std::int64_t t) -> Accumulator* {
        if (t < first) return nullptr;
        const auto index = static_cast<std::size_t>((t - first) / query.step);
        return index < spans.size() ? &spans[index] : nullptr;
    };
    // Roll-ups where they exist and the step is no finer than theirs; raw samples for the rest.
    std::int64_t raw_from = query.from;
    // Roll-ups are used only when the step is at least one bucket long; a finer step reads raw
    // samples throughout.
    if (query.step >= kBucketSeconds) {
        const std::int64_t rolled = rolled_until(db);
        // The last bucket both rolled up and not after query.to; for example, rolled 100 with to
        // in bucket 120 gives 99.
        const std::int64_t last_bucket = std::min(rolled, query.to / kBucketSeconds + 1) - 1;
        const std::int64_t first_bucket = query.from / kBucketSeconds;
        // The recursive CTE lists the hours, so each rollups row is found by a point look-up on
        // (hour, server).
        SQLite::Statement rollups(db,
                                  "WITH RECURSIVE h(x) AS (SELECT ?1 UNION ALL SELECT x + 1 FROM h WHERE x < ?2) "
                                  "SELECT r.hour, r.buckets FROM h JOIN rollups r ON r.hour = h.x AND r.server = ?3");
        rollups.bind(1, first_bucket / kBucketsPerHour);
        rollups.bind(2, last_bucket / kBucketsPerHour);
        rollups.bind(3, *server);
        while (rollups.executeStep()) {
            const SQLite::Column blob = rollups.getColumn(1);
            for (const RolledBucket& rolled : unpack_hour(blob.getBlob(), static_cast<std::size_t>(blob.getBytes()))) {
                const std::int64_t bucket = rollups.getColumn(0).getInt64() * kBucketsPerHour + rolled.slot;
                // An hour's row may hold buckets outside the range at either end.
                if (bucket < first_bucket || bucket > last_bucket) continue;
                auto stats = pick(rolled.figures, slot);
                Accumulator* span = span_of(bucket * kBucketSeconds);
                // Weighted by the bucket's sample count, so a bucket counts as much as its raw
                // samples would.
                if (stats && span) span->add(*stats, rolled.samples);
            }
        }
        // Raw samples cover what roll-ups do not: from the first unrolled bucket, or from
        // query.from if that is later.
        raw_from = std::max(query.from, rolled * kBucketSeconds);
    }
    if (raw_from <= query.to) {
        read_raw(raw_from, query.to, [&](std::int64_t t, const std::optional<Stats>& stats) {
            Accumulator* span = span_of(t);
            if (stats && span) span->add(*stats, 1);
        });
    }
    for (std::size_t i = 0; i < spans.size(); ++i)
        points.push_back(point(first + static_cast<std::int64_t>(i) * query.step, spans[i].stats()));
    return Json{{"step", query.step}, {"points", std::move(points)}};
}

Json list_servers(SQLite::Database& db) {
    Json servers = Json::array();
    // lastSample is null for a server with no samples left.
    SQLite::Statement list(db,
                           "SELECT s.id, s.server_id, (SELECT max(ts) FROM samples WHERE server = s.id) "
                           "FROM servers s ORDER BY s.server_id");
    SQLite::Statement mounts(db, "SELECT path FROM mounts WHERE server = ? ORDER BY path");
    while (list.executeStep()) {
        Json figures = Json::array();
        // Every server lists all six fixed figures, whatever it has sampled, followed by one
        // "disk:" entry per mount.
        for (const std::string_view name : kFigureNames) figures.push_back(name);
        mounts.reset();
        mounts.bind(1, list.getColumn(0).getInt64());
        while (mounts.executeStep()) figures.push_back(std::string(kDiskPrefix) + mounts.getColumn(0).getString());
        const SQLite::Column last = list.getColumn(2);
        servers.push_back({{"serverId", list.getColumn(1).getString()},
                           {"lastSample", last.isNull() ? Json(nullptr) : Json(last.getInt64())},
                           {"figures", std::move(figures)}});
    }
    return servers;
}

void delete_server(SQLite::Database& db, const std::string& server_id) {
    // Samples and rollups are keyed by the server number, which exists only if the server was ever
    // stored.
    if (auto server = server_number(db, server_id)) {
        for (const char* sql : {"DELETE FROM samples WHERE server = ?", "DELETE FROM rollups WHERE server = ?",
                                "DELETE FROM servers WHERE id = ?"}) {
            SQLite::Statement remove(db, sql);
            remove.bind(1, *server);
            remove.exec();
        }
    }
    // These tables use the text id and are cleared even without a number. A rule whose server_id
    // is NULL does not match "= ?", so it survives.
    for (const char* sql :
         {"DELETE FROM alerts WHERE server_id = ?", "DELETE FROM pending_updates WHERE server_id = ?",
          "DELETE FROM update_checks WHERE server_id = ?", "DELETE FROM alert_rules WHERE server_id = ?"}) {
        SQLite::Statement remove(db, sql);
        remove.bind(1, server_id);
        remove.exec();
    }
}

}  // namespace kovrane::history

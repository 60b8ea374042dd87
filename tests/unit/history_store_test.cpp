// The local database and the history's tables on a simulated clock: schema
// steps, a damaged file set aside, roll-ups, retention and series with gaps.
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "history/history.hpp"
#include "history/packed.hpp"
#include "history/tables.hpp"
#include "store/database.hpp"
#include "store/migrations.hpp"

namespace {

namespace fs = std::filesystem;
using namespace kovrane;
using namespace kovrane::history;

class TempDir {
public:
    TempDir()
        : path_(fs::temp_directory_path() /
                ("kovrane-store-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++))) {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    static inline int counter_ = 0;
    fs::path path_;
};

std::unique_ptr<store::Database> open_or_fail(const fs::path& file) {
    auto [db, report] = store::Database::open(file, store::migrations());
    EXPECT_TRUE(db) << report.error;
    return std::move(db);
}

TEST(StoreDatabase, AppliesOnlyTheMissingStepsInOrder) {
    TempDir dir;
    const fs::path file = dir.path() / "k.db";
    const std::array first{store::Migration{"one", "CREATE TABLE a (x INTEGER);"}};
    const std::array both{
        store::Migration{"one", "CREATE TABLE a (x INTEGER);"},
        store::Migration{"two", "ALTER TABLE a ADD COLUMN y TEXT; INSERT INTO a VALUES (1, 'kept');"}};
    {
        auto [db, report] = store::Database::open(file, first);
        ASSERT_TRUE(db) << report.error;
        EXPECT_EQ(db->schema_version(), 1);
    }
    {
        // Reopening with a step more applies that step alone (step one would fail: the table exists).
        auto [db, report] = store::Database::open(file, both);
        ASSERT_TRUE(db) << report.error;
        EXPECT_EQ(db->schema_version(), 2);
        std::string mode;
        ASSERT_TRUE(db->read([&](SQLite::Database& sql) { mode = sql.execAndGet("PRAGMA journal_mode").getString(); }));
        EXPECT_EQ(mode, "wal");
    }
    {
        // A file written by a newer program is left as it is and nothing opens.
        auto [db, report] = store::Database::open(file, first);
        EXPECT_FALSE(db);
        EXPECT_NE(report.error.find("더 새로운"), std::string::npos) << report.error;
        EXPECT_FALSE(report.set_aside);
        EXPECT_TRUE(fs::exists(file));
    }
}

TEST(StoreDatabase, DamagedFileIsSetAsideAndReported) {
    TempDir dir;
    const fs::path file = dir.path() / "k.db";
    {
        std::ofstream garbage(file, std::ios::binary);
        for (int i = 0; i < 4096; ++i) garbage << "not a database ";
    }
    auto [db, report] = store::Database::open(file, store::migrations());
    ASSERT_TRUE(db) << report.error;
    ASSERT_TRUE(report.set_aside);
    EXPECT_TRUE(fs::exists(*report.set_aside));
    EXPECT_EQ(fs::file_size(*report.set_aside), 4096u * 15);  // kept whole, not emptied
    EXPECT_EQ(db->schema_version(), static_cast<int>(store::migrations().size()));
}

TEST(StoreDatabase, UnopenableFolderLeavesHistoryOff) {
    TempDir dir;
    const fs::path blocker = dir.path() / "file";
    std::ofstream(blocker) << "x";
    std::int64_t now = 0;
    History history(
        blocker / "k.db", [&] { return now; }, nullptr);
    EXPECT_FALSE(history.available());
    EXPECT_FALSE(history.status()["error"].get<std::string>().empty());
    EXPECT_EQ(history.rules().error(), kHistoryOff);
    EXPECT_TRUE(history.flush());  // recording without a store is a no-op, not a failure
}

TEST(PackedValues, KeepChartPrecision) {
    for (const double value : {0.0, 0.01, 12.34, 20.47, 99.99, 100.0, 3.5e6, 1.25e9}) {
        const double back = *decode_value(encode_value(value));
        EXPECT_NEAR(back, value, std::max(0.006, value * 0.001)) << value;
    }
    EXPECT_EQ(*decode_value(encode_value(-5)), 0);
    // A roll-up's range within 3 % of its own values, bursts and near-zero means included.
    PackedFigures figures;
    const std::array<Stats, 5> ranges = {Stats{1, 2, 3}, Stats{0, 0.004, 1}, Stats{10, 1000, 1e7},
                                         Stats{37.5, 37.5, 37.5}, Stats{0, 3.2, 100}};
    for (std::size_t i = 0; i < ranges.size(); ++i) figures.fixed[i] = ranges[i];
    figures.disks.emplace_back(7, Stats{50, 60, 70});
    const std::string packed = pack_rollup(figures);
    EXPECT_EQ(packed.size(), kFigureCount * 4 + 6);
    const PackedFigures back = unpack_rollup(packed.data(), packed.size());
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        ASSERT_TRUE(back.fixed[i]) << i;
        EXPECT_NEAR(back.fixed[i]->mean, ranges[i].mean, std::max(0.006, ranges[i].mean * 0.001)) << i;
        EXPECT_NEAR(back.fixed[i]->low, ranges[i].low, std::max(0.006, ranges[i].low * 0.03)) << i;
        EXPECT_NEAR(back.fixed[i]->high, ranges[i].high, std::max(0.006, ranges[i].high * 0.03)) << i;
        EXPECT_LE(back.fixed[i]->low, back.fixed[i]->mean);
        EXPECT_GE(back.fixed[i]->high, back.fixed[i]->mean);
    }
    EXPECT_FALSE(back.fixed[5]);
    ASSERT_EQ(back.disks.size(), 1u);
    EXPECT_EQ(back.disks[0].first, 7);
    EXPECT_EQ(back.disks[0].second.mean, 60);
}

Sample sample_at(std::int64_t ts, double cpu, bool connected = true) {
    Sample sample;
    sample.server_id = "web1";
    sample.ts = ts;
    sample.connected = connected;
    if (connected) {
        sample[Figure::Cpu] = cpu;
        sample.disks = {{"/", 40 + cpu / 10}};
    }
    return sample;
}

constexpr std::int64_t kStart = 1'700'000'100;  // a bucket boundary + 100 s

TEST(HistoryTables, RollUpsKeepMinMeanMaxAndRetentionRemovesOldRows) {
    TempDir dir;
    auto db = open_or_fail(dir.path() / "k.db");
    const Settings settings{.interval = 60, .raw_days = 7, .rollup_days = 90};
    // Ten days of one sample a minute; the CPU cycles 0, 10, 20, 30, 40 within each five minutes.
    std::int64_t ts = kStart - kStart % kBucketSeconds;
    const std::int64_t end = ts + 10 * 86400;
    std::vector<Sample> day;
    ASSERT_TRUE(db->write([&](SQLite::Database& sql) {
        for (; ts < end; ts += 60) {
            day.push_back(sample_at(ts, static_cast<double>((ts / 60) % 5) * 10));
            if (day.size() == 1440) {
                insert_samples(sql, day);
                day.clear();
                roll_up(sql, ts / kBucketSeconds);
            }
        }
        insert_samples(sql, day);
        roll_up(sql, end / kBucketSeconds);
        prune(sql, end, settings);
    }));
    ASSERT_TRUE(db->read([&](SQLite::Database& sql) {
        const std::int64_t oldest_raw = sql.execAndGet("SELECT min(ts) FROM samples").getInt64();
        EXPECT_GE(oldest_raw, end - 7 * 86400);
        // Ten days of five-minute buckets, an hour to a row; the hour in progress is not rolled up yet.
        const std::int64_t first_hour = (kStart - kStart % kBucketSeconds) / 3600;
        EXPECT_EQ(sql.execAndGet("SELECT count(*) FROM rollups").getInt64(), end / 3600 - first_hour);
        // A 30-day chart in steps of an hour: the first hours have their roll-ups, the rest are empty.
        SeriesQuery query{"web1", "cpu", end - 30 * 86400, end - 1, 3600};
        const Json series = *query_series(sql, query);
        const Json& points = series["points"];
        ASSERT_EQ(points.size(), 30u * 24 + 1);  // the first hour is a partial one
        EXPECT_TRUE(points[0][2].is_null());
        const Json& hour = points[points.size() - 5];
        EXPECT_EQ(hour[1], 0);
        EXPECT_EQ(hour[2], 20);
        EXPECT_EQ(hour[3], 40);
        // Disks are figures of their own.
        query.figure = "disk:/";
        const Json disk = *query_series(sql, query);
        EXPECT_NEAR(disk["points"][points.size() - 5][3].get<double>(), 44, 44 * 0.03);  // ranges within 3 %
        query.figure = "nonsense";
        EXPECT_FALSE(query_series(sql, query));
    }));
    // Later, the roll-ups too age out.
    ASSERT_TRUE(db->write([&](SQLite::Database& sql) { prune(sql, end + 85 * 86400, settings); }));
    ASSERT_TRUE(db->read([&](SQLite::Database& sql) {
        EXPECT_EQ(sql.execAndGet("SELECT count(*) FROM samples").getInt64(), 0);
        const std::int64_t cutoff_hour = (end - 5 * 86400) / 3600;
        EXPECT_EQ(sql.execAndGet("SELECT count(*) FROM rollups").getInt64(), end / 3600 - cutoff_hour);
    }));
}

TEST(HistoryTables, RawSeriesDrawsDisconnectedTimeAsGaps) {
    TempDir dir;
    auto db = open_or_fail(dir.path() / "k.db");
    ASSERT_TRUE(db->write([&](SQLite::Database& sql) {
        insert_samples(sql,
                       {sample_at(kStart, 5), sample_at(kStart + 60, 6),
                        // not connected for ten minutes: no samples at all
                        sample_at(kStart + 660, 7), sample_at(kStart + 720, 0, false), sample_at(kStart + 780, 8)});
    }));
    ASSERT_TRUE(db->read([&](SQLite::Database& sql) {
        const Json series = *query_series(sql, {"web1", "cpu", kStart, kStart + 3600, 0, 150});
        std::vector<std::string> shape;
        for (const Json& point : series["points"]) shape.push_back(point[2].is_null() ? "gap" : point[2].dump());
        EXPECT_EQ(shape, (std::vector<std::string>{"5.0", "6.0", "gap", "7.0", "gap", "8.0"}));
        // In steps, a step without a connected sample is a gap too (not a zero).
        const Json stepped = *query_series(sql, {"web1", "cpu", kStart, kStart + 899, 60, 150});
        EXPECT_EQ(stepped["points"][0][2], 5);
        EXPECT_TRUE(stepped["points"][5][2].is_null());
    }));
}

TEST(HistoryService, PagePollsWithinTheFloorAreNotKeptAndRoundsEvaluateRules) {
    TempDir dir;
    std::int64_t now_ms = kStart * 1000;
    std::vector<Json> events;
    History history(
        dir.path() / "k.db", [&] { return now_ms; },
        [&](const std::string& name, const Json& payload) {
            if (name == kAlertEvent) events.push_back(payload);
        });
    ASSERT_TRUE(history.available());
    ASSERT_TRUE(history.save_rule({{"kind", "cpu"}, {"threshold", 80}, {"duration", 120}}));
    inspect::ServerStatus busy;
    busy.cpu_percent = 95;
    busy.memory_total = 100;
    busy.memory_used = 50;
    const std::string output = "---DISKS---\n10 90 /\n---FAILED---\n";
    for (int i = 0; i < 4; ++i) {
        history.record_status("web1", busy, output, true, "Web one");
        history.record_status("web1", busy, output, true, "Web one");  // within the floor: dropped
        ASSERT_TRUE(history.flush());
        now_ms += 60'000;
    }
    const Json series = *history.query({"web1", "cpu", kStart, kStart + 600, 0});
    EXPECT_EQ(series["points"].size(), 4u);
    ASSERT_EQ(events.size(), 1u);  // raised once, at 120 s, and not again
    EXPECT_EQ(events[0]["change"], "raised");
    EXPECT_EQ(events[0]["alert"]["kind"], "cpu");
    EXPECT_EQ(events[0]["alert"]["serverName"], "Web one");  // for notices outside the page
    const Json counts = *history.alert_counts();
    EXPECT_EQ(counts["web1"], 1);
    const std::int64_t id = events[0]["alert"]["id"];
    ASSERT_TRUE(history.acknowledge(id));
    EXPECT_TRUE(history.alert_counts()->empty());
    EXPECT_FALSE(history.acknowledge(id + 100));
}

}  // namespace

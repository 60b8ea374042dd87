#pragma once
// The core's one local database: a SQLite file in the data folder, in WAL
// mode, brought to the newest schema by an ordered list of migrations. Every
// feature that keeps records (history, alerts, the audit log) uses this one
// connection; the mutex makes each read or write whole with respect to the
// others, and writes go in one transaction each so that a caller batches by
// handing over a whole round at once.
#include <SQLiteCpp/Database.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace kovrane::store {

// One step of the schema. Steps are applied in order, each in a transaction of
// its own, and never changed once released: a change to a table is a new step
// appended at the end. The file's `user_version` counts the steps applied.
struct Migration {
    std::string_view name;
    std::string_view sql;
};

// What opening found, for the operator: empty `error` when the store is in use.
struct OpenReport {
    std::filesystem::path path;
    std::string error;
    // Where an unreadable file was moved before a fresh one took its place.
    std::optional<std::filesystem::path> set_aside;
};

class Database {
public:
    // Opens (or creates) the file and applies the missing migrations.
    // A file that is not a database, or is damaged, is renamed to
    // "<name>.corrupt-<unix time>" (its WAL and shared-memory files with it)
    // and a new file is started; a file another process keeps locked, or one
    // written by a newer Kovrane, is left alone and nothing is opened.
    static std::pair<std::unique_ptr<Database>, OpenReport> open(const std::filesystem::path& path,
                                                                 std::span<const Migration> migrations);

    // Runs `work` in one transaction, committed when it returns and rolled back
    // when it throws; SQLite's errors come back as the message.
    Result<void> write(const std::function<void(SQLite::Database&)>& work);
    // Runs `work` with the connection, outside a transaction.
    Result<void> read(const std::function<void(SQLite::Database&)>& work);

    int schema_version();

private:
    explicit Database(std::unique_ptr<SQLite::Database> db) : db_(std::move(db)) {}

    std::mutex mutex_;
    std::unique_ptr<SQLite::Database> db_;
};

}  // namespace kovrane::store

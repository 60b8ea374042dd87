/*
 * Opens the local SQLite store and brings it to the newest schema. A file found damaged is renamed
 * aside once and a fresh file created, while locked or newer files stop the open with a message in
 * OpenReport. After opening, one mutex makes write, read and schema_version take turns on the
 * single connection, and write wraps each call in its own transaction.
 */
#include "store/database.hpp"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

#include <chrono>
#include <system_error>

namespace kovrane::store {

namespace {

namespace fs = std::filesystem;

// Whether an error code says the file itself is unusable (as opposed to
// locked, read-only or out of space, which a later run may not meet).
bool is_damaged(int code) {
    // Extended codes keep the primary code in the low eight bits, so a corruption variant still
    // matches SQLITE_CORRUPT.
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Still busy after the 5-second timeout means another holder; open reports it and never renames
// the file.
bool is_locked(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

std::unique_ptr<SQLite::Database> open_file(const fs::path& path) {
    auto db = std::make_unique<SQLite::Database>(path.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // Another Kovrane process (the headless host beside the desktop program)
    // may be writing a round: wait for it rather than fail.
    db->setBusyTimeout(5000);
    // The first statements read the header: a file that is not a database fails here.
    db->exec("PRAGMA journal_mode=WAL");
    db->exec("PRAGMA synchronous=NORMAL");
    // Foreign-key enforcement is a per-connection setting, so it is set on every open.
    db->exec("PRAGMA foreign_keys=ON");
    // Throwing with SQLITE_CORRUPT sends a failed check down the same set-aside path as a file
    // that will not open.
    const std::string check = db->execAndGet("PRAGMA quick_check").getString();
    if (check != "ok") throw SQLite::Exception("database disk image is malformed: " + check, SQLITE_CORRUPT);
    return db;
}

void migrate(SQLite::Database& db, std::span<const Migration> migrations) {
    // A new file reads 0.
    const int version = db.execAndGet("PRAGMA user_version").getInt();
    // A plain runtime_error, not a SQLite one, so open reports it and leaves the file in place.
    if (version > static_cast<int>(migrations.size()))
        throw std::runtime_error("이 파일은 더 새로운 Kovrane가 만든 것입니다 (스키마 " + std::to_string(version) +
                                 ")");
    // Resumes at the first missing step: version 1 with three migrations runs indexes 1 and 2. A
    // step and its version bump commit together, so a failing step leaves user_version at the last
    // one that completed.
    for (int step = version; step < static_cast<int>(migrations.size()); ++step) {
        SQLite::Transaction transaction(db);
        db.exec(std::string(migrations[step].sql));
        db.exec("PRAGMA user_version=" + std::to_string(step + 1));
        transaction.commit();
    }
}

// Moves the file and its WAL and shared-memory companions out of the way.
Result<fs::path> set_aside(const fs::path& path) {
    const auto stamp =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const fs::path target = path.string() + ".corrupt-" + std::to_string(stamp);
    std::error_code error;
    fs::rename(path, target, error);
    if (error) return std::unexpected(error.message());
    // The WAL and shared-memory files follow under the same suffixes,
    // "<name>.corrupt-<stamp>-wal", so the fresh file cannot pick up the old log.
    for (const char* suffix : {"-wal", "-shm"}) {
        const fs::path companion = path.string() + suffix;
        if (fs::exists(companion, error)) fs::rename(companion, target.string() + suffix, error);
    }
    return target;
}

}  // namespace

std::pair<std::unique_ptr<Database>, OpenReport> Database::open(const fs::path& path,
                                                                std::span<const Migration> migrations) {
    OpenReport report{path, {}, std::nullopt};
    std::error_code dir_error;
    // A failure here is not reported itself; it shows up as the open's own error.
    fs::create_directories(path.parent_path(), dir_error);
    // At most two tries: the first may move a damaged file aside, and the second opens a fresh
    // one. Damage on the second try ends in an error.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            auto db = open_file(path);
            migrate(*db, migrations);
            return {std::unique_ptr<Database>(new Database(std::move(db))), report};
        } catch (const SQLite::Exception& error) {
            const int code = error.getExtendedErrorCode();
            // Tested before damage so that a busy file is never moved.
            if (is_locked(code)) {
                report.error = "기록 저장소가 다른 프로그램에 잠겨 있습니다: " + path.string();
                return {nullptr, report};
            }
            if (!is_damaged(code) || attempt > 0) {
                report.error = "기록 저장소를 열 수 없습니다: " + std::string(error.what());
                return {nullptr, report};
            }
            auto moved = set_aside(path);
            if (!moved) {
                report.error = "손상된 기록 저장소를 옮길 수 없습니다: " + moved.error();
                return {nullptr, report};
            }
            // The report keeps the moved path even if the second try then fails.
            report.set_aside = *moved;
        } catch (const std::exception& error) {
            report.error = "기록 저장소를 열 수 없습니다: " + std::string(error.what());
            return {nullptr, report};
        }
    }
    return {nullptr, report};
}

Result<void> Database::write(const std::function<void(SQLite::Database&)>& work) {
    // The same lock guards read and schema_version, so no two pieces of work overlap on the
    // connection.
    std::lock_guard guard(mutex_);
    try {
        // If work throws, the transaction is rolled back when it is destroyed uncommitted, and the
        // exception's text is returned.
        SQLite::Transaction transaction(*db_);
        work(*db_);
        transaction.commit();
        return {};
    } catch (const std::exception& error) {
        return std::unexpected(std::string(error.what()));
    }
}

Result<void> Database::read(const std::function<void(SQLite::Database&)>& work) {
    std::lock_guard guard(mutex_);
    try {
        work(*db_);
        return {};
    } catch (const std::exception& error) {
        return std::unexpected(std::string(error.what()));
    }
}

int Database::schema_version() {
    std::lock_guard guard(mutex_);
    return db_->execAndGet("PRAGMA user_version").getInt();
}

}  // namespace kovrane::store
